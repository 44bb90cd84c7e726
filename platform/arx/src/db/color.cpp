#include <cmath>

#include "dbcolor.h"

// The standard RGB of a colour index: the host's HSV rule for 10 to 249.
static void standardRgb(int index, Adesk::UInt8 rgb[3]) {
    static const Adesk::UInt8 basic[10][3] = {{0, 0, 0},       {255, 0, 0},    {255, 255, 0}, {0, 255, 0},
                                              {0, 255, 255},   {0, 0, 255},    {255, 0, 255}, {255, 255, 255},
                                              {128, 128, 128}, {192, 192, 192}};
    if (index >= 0 && index < 10) {
        for (int i = 0; i < 3; ++i)
            rgb[i] = basic[index][i];
        return;
    }
    if (index >= 250 && index <= 255) {
        const double level = 255.0 * (0.33 + 0.134 * (index - 250));
        rgb[0] = rgb[1] = rgb[2] = static_cast<Adesk::UInt8>(std::floor(level + 0.5));
        return;
    }
    if (index < 10 || index > 255) {
        rgb[0] = rgb[1] = rgb[2] = 255;
        return;
    }
    const int group = (index - 10) / 10, place = (index - 10) % 10;
    static const double values[5] = {1.0, 0.65, 0.5, 0.3, 0.15};
    const double v = values[place / 2], s = place % 2 ? 0.5 : 1.0, h = 15.0 * group / 60.0;
    const int sector = static_cast<int>(h) % 6;
    const double f = h - std::floor(h), p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    double r = v, g = t, b = p;
    switch (sector) {
    case 1:
        r = q, g = v, b = p;
        break;
    case 2:
        r = p, g = v, b = t;
        break;
    case 3:
        r = p, g = q, b = v;
        break;
    case 4:
        r = t, g = p, b = v;
        break;
    case 5:
        r = v, g = p, b = q;
        break;
    default:
        break;
    }
    const double channels[3] = {r, g, b};
    for (int i = 0; i < 3; ++i)
        rgb[i] = static_cast<Adesk::UInt8>(std::floor(channels[i] * 255.0 + 0.5));
}

Acad::ErrorStatus AcCmColor::setColorMethod(AcCmEntityColor::ColorMethod method) {
    if (method < AcCmEntityColor::kByLayer || method > AcCmEntityColor::kNone) return Acad::eInvalidInput;
    m_method = method;
    switch (method) {
    case AcCmEntityColor::kByLayer:
        m_index = 256;
        break;
    case AcCmEntityColor::kByBlock:
        m_index = 0;
        break;
    case AcCmEntityColor::kForeground:
        m_index = 7;
        break;
    case AcCmEntityColor::kNone:
        m_index = 257;
        break;
    default:
        break;
    }
    return Acad::eOk;
}

Adesk::UInt8 AcCmColor::red() const {
    if (isByColor()) return m_red;
    Adesk::UInt8 rgb[3];
    standardRgb(m_index, rgb);
    return rgb[0];
}
Adesk::UInt8 AcCmColor::green() const {
    if (isByColor()) return m_green;
    Adesk::UInt8 rgb[3];
    standardRgb(m_index, rgb);
    return rgb[1];
}
Adesk::UInt8 AcCmColor::blue() const {
    if (isByColor()) return m_blue;
    Adesk::UInt8 rgb[3];
    standardRgb(m_index, rgb);
    return rgb[2];
}

Acad::ErrorStatus AcCmColor::setRGB(Adesk::UInt8 red, Adesk::UInt8 green, Adesk::UInt8 blue) {
    m_method = AcCmEntityColor::kByColor;
    m_red = red, m_green = green, m_blue = blue;
    return Acad::eOk;
}

Adesk::UInt16 AcCmColor::colorIndex() const {
    if (!isByColor()) return m_index;
    // The nearest index colour stands in for a true colour.
    int best = 7, bestDistance = 1 << 30;
    for (int i = 1; i < 256; ++i) {
        Adesk::UInt8 rgb[3];
        standardRgb(i, rgb);
        const int dr = rgb[0] - m_red, dg = rgb[1] - m_green, db = rgb[2] - m_blue;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) bestDistance = d, best = i;
    }
    return static_cast<Adesk::UInt16>(best);
}

Acad::ErrorStatus AcCmColor::setColorIndex(Adesk::UInt16 index) {
    if (index > 257) return Acad::eOutOfRange;
    m_index = index;
    m_method = index == 256   ? AcCmEntityColor::kByLayer
               : index == 0   ? AcCmEntityColor::kByBlock
               : index == 257 ? AcCmEntityColor::kNone
                              : AcCmEntityColor::kByACI;
    return Acad::eOk;
}

bool AcCmColor::operator==(const AcCmColor& other) const {
    if (m_method != other.m_method) return false;
    if (isByColor()) return m_red == other.m_red && m_green == other.m_green && m_blue == other.m_blue;
    return m_index == other.m_index;
}
