#pragma once
// A subdivision mesh (DXF MESH): vertices and a face list of groups
// "count, index, index, ..." with 0-based vertex indices.
#include "dbmain.h"

class ACAD_API AcDbSubDMesh : public AcDbEntity {
  public:
    ACRX_DECLARE_MEMBERS(AcDbSubDMesh);
    AcDbSubDMesh();
    ~AcDbSubDMesh() override;

    // eInvalidInput for a face list that names a missing vertex or has a
    // face of fewer than three corners; the mesh then stays as it was.
    Acad::ErrorStatus setSubDMesh(const AcGePoint3dArray& vertices, const AcArray<Adesk::Int32>& faces,
                                  int level);
    Acad::ErrorStatus getVertices(AcGePoint3dArray& vertices) const;
    Acad::ErrorStatus getFaceArray(AcArray<Adesk::Int32>& faces) const;
    Acad::ErrorStatus numOfVertices(int& count) const;
    Acad::ErrorStatus numOfFaces(int& count) const;
    Acad::ErrorStatus subdLevel(int& level) const;

    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

  private:
    AcGePoint3dArray m_vertices;
    AcArray<Adesk::Int32> m_faces;
    int m_level = 0;
};
