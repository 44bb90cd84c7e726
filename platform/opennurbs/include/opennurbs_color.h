#pragma once

#include "opennurbs_system.h"

// A colour packed as openNURBS packs it: red in the low byte, then green,
// blue and alpha (0 is opaque).
class ON_CLASS ON_Color {
  public:
    ON_Color() = default;
    explicit ON_Color(unsigned int packed) : m_color(packed) {}
    ON_Color(int red, int green, int blue, int alpha = 0) { SetRGBA(red, green, blue, alpha); }

    operator unsigned int() const { return m_color; }
    bool operator==(const ON_Color& c) const { return m_color == c.m_color; }
    bool operator!=(const ON_Color& c) const { return m_color != c.m_color; }

    int Red() const { return m_color & 0xFF; }
    int Green() const { return (m_color >> 8) & 0xFF; }
    int Blue() const { return (m_color >> 16) & 0xFF; }
    int Alpha() const { return (m_color >> 24) & 0xFF; }

    // Components are clamped to 0..255.
    void SetRGBA(int red, int green, int blue, int alpha) {
        m_color = Clamp(red) | (Clamp(green) << 8) | (Clamp(blue) << 16) | (Clamp(alpha) << 24);
    }
    void SetRGB(int red, int green, int blue) { SetRGBA(red, green, blue, 0); }

  private:
    static unsigned int Clamp(int c) { return static_cast<unsigned int>(c < 0 ? 0 : (c > 255 ? 255 : c)); }
    unsigned int m_color = 0;
};
