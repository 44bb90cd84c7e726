#pragma once

#include "opennurbs_color.h"
#include "opennurbs_object.h"

// What an object of a 3DM model carries besides its geometry; this subset
// holds its display colour and where that colour comes from.
class ON_CLASS ON_3dmObjectAttributes : public ON_Object {
  public:
    ON_Color m_color;

    bool IsValid(ON_TextLog* text_log = nullptr) const override { return true; }
    ON_UUID ClassId() const override;

    ON::object_color_source ColorSource() const { return m_color_source; }
    void SetColorSource(ON::object_color_source source) { m_color_source = source; }

  private:
    ON::object_color_source m_color_source = ON::color_from_layer;
};
