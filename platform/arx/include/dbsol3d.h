#pragma once
#include "dbacis.h"

// A 3DSOLID entity: a closed body of the host's solid modeller, with the ACIS
// data a drawing stores for it. The modeller body is a polyhedral B-rep
// (planar faces); a solid read from a drawing or a SAT file with curved faces
// keeps its SAT text, and so does every copy of its body, but modeller
// operations on it fail with eNotYetImplemented.
class ACAD_API AcDb3dSolid : public AcDbEntity {
  public:
    ACRX_DECLARE_MEMBERS(AcDb3dSolid);
    AcDb3dSolid();
    ~AcDb3dSolid() override;

    // True when the entity holds no body.
    bool isNull() const { return m_acis.isNull(); }
    const std::string& satText() const { return m_acis.satText(); }
    Acad::ErrorStatus setSatText(std::string sat);

    // The modeller body, owned by the solid; null for the null solid only.
    void* body() const;
    // Replaces the body by a copy of one that body() of a solid, body or
    // region gave (null empties the solid).
    Acad::ErrorStatus setBody(const void* modelerBody);
    // Combines the other solid into this one; the other solid is left null.
    // An empty result (a disjoint intersection, a subtraction that removes
    // everything) leaves this solid null. Operands that are not closed, do
    // not bound a volume or intersect themselves, and results that cannot
    // be made valid, give eGeneralModelingFailure; a body the modeller
    // cannot hold gives the status its reading gave. Neither solid changes
    // on failure.
    Acad::ErrorStatus booleanOper(AcDb::BoolOperType operation, AcDb3dSolid* solid);
    // The follow-up to reading a body: makes one face of neighbouring faces
    // that lie exactly in one plane, then checks that the body is a valid
    // solid (eGeneralModelingFailure when it is not, the null solid included).
    Acad::ErrorStatus cleanBody();
    // The faces, triangulated, as binary or ASCII STL.
    Acad::ErrorStatus stlOut(const ACHAR* fileName, bool asciiFormat) const;

    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    // One region per face.
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
    AcRxObject* clone() const override;

    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

  private:
    friend struct AcDbAcisAccess;
    AcDbAcisData m_acis;
};
