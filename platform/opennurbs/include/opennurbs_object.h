#pragma once

#include "opennurbs_bounding_box.h"
#include "opennurbs_textlog.h"
#include "opennurbs_xform.h"

// The identifier openNURBS gives each class (the UUID written before an
// object's data in a 3DM archive).
struct ON_UUID {
    ON__UINT32 Data1;
    ON__UINT16 Data2;
    ON__UINT16 Data3;
    unsigned char Data4[8];
};

class ON_CLASS ON_Object {
  public:
    ON_Object() = default;
    ON_Object(const ON_Object&) = default;
    ON_Object& operator=(const ON_Object&) = default;
    virtual ~ON_Object();

    virtual bool IsValid(ON_TextLog* text_log = nullptr) const = 0;
    virtual ON::object_type ObjectType() const;
    // The class's openNURBS identifier; the archive writer looks it up.
    virtual ON_UUID ClassId() const = 0;
};

class ON_CLASS ON_Geometry : public ON_Object {
  public:
    ON_Geometry() = default;
    ON_Geometry(const ON_Geometry&) = default;
    ON_Geometry& operator=(const ON_Geometry&) = default;
    ~ON_Geometry() override;

    virtual int Dimension() const = 0;
    virtual bool Transform(const ON_Xform& xform) = 0;
    virtual bool Translate(const ON_3dVector& delta);
    // The empty box when the object has nothing to bound.
    virtual ON_BoundingBox BoundingBox() const = 0;
};
