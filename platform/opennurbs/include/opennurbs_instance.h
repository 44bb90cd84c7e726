#pragma once
// Block definitions and their placed references, and text entities, as
// the conversions hand them over: a definition named and identified by its
// uuid, a reference naming a definition by that uuid with its placement.
#include <string>

#include "opennurbs_object.h"

class ON_CLASS ON_InstanceDefinition : public ON_Geometry {
  public:
    // The nil uuid until one is given.
    ON_UUID m_uuid{};

    const wchar_t* Name() const { return m_name.c_str(); }
    void SetName(const wchar_t* name) { m_name = name ? name : L""; }
    ON_UUID Uuid() const { return m_uuid; }
    void SetUuid(const ON_UUID& uuid) { m_uuid = uuid; }

    bool IsValid(ON_TextLog* text_log = nullptr) const override;
    ON::object_type ObjectType() const override { return ON::instance_definition; }
    ON_UUID ClassId() const override;
    int Dimension() const override { return 3; }
    bool Transform(const ON_Xform& xform) override { return false; }
    ON_BoundingBox BoundingBox() const override { return ON_BoundingBox(); }

  private:
    std::wstring m_name;
};

class ON_CLASS ON_InstanceRef : public ON_Geometry {
  public:
    // The definition placed; the nil uuid names none.
    ON_UUID m_instance_definition_uuid{};
    // From the definition's coordinates to the world's; the identity at first.
    ON_Xform m_xform = ON_Xform::IdentityTransformation;

    bool IsValid(ON_TextLog* text_log = nullptr) const override;
    ON::object_type ObjectType() const override { return ON::instance_reference; }
    ON_UUID ClassId() const override;
    int Dimension() const override { return 3; }
    bool Transform(const ON_Xform& xform) override;
    ON_BoundingBox BoundingBox() const override { return ON_BoundingBox(); }
};

// A text entity; a new one holds no text and is not valid.
class ON_CLASS ON_TextEntity2 : public ON_Geometry {
  public:
    const wchar_t* TextValue() const { return m_text.c_str(); }
    void SetTextValue(const wchar_t* text) { m_text = text ? text : L""; }

    bool IsValid(ON_TextLog* text_log = nullptr) const override { return !m_text.empty(); }
    ON::object_type ObjectType() const override { return ON::annotation_object; }
    ON_UUID ClassId() const override;
    int Dimension() const override { return 3; }
    bool Transform(const ON_Xform& xform) override { return true; }
    ON_BoundingBox BoundingBox() const override { return ON_BoundingBox(); }

  private:
    std::wstring m_text;
};
