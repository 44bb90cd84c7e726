#pragma once
// Entity and mesh conversion: the mesh entity readers and writers and the
// module's last-error text.
#include "afxwin.h"
#include "dbcolor.h"
#include "dbents.h"
#include "dbsubd.h"
#include "opennurbs.h"

// ---- The conversion last-error text

CString LastConversionErrorText();
void SetLastConversionErrorText(const CString& text);
// The module's last-error text; written by the conversion functions that fail.
extern CString ConversionErrorText;

// ---- Mesh entity readers: each replaces the caller's mesh on success only

int EntityToMesh(AcDbEntity* entity, ON_Mesh& mesh);
int FaceToMesh(AcDbFace* face, ON_Mesh& mesh);
int Solid2dToMesh(AcDbSolid* solid, ON_Mesh& mesh);
int PolyFaceMeshToMesh(AcDbPolyFaceMesh* polyFaceMesh, ON_Mesh& mesh);
int PolygonMeshToMesh(AcDbPolygonMesh* polygonMesh, ON_Mesh& mesh);

// ---- Mesh entity writers

// Fills a polyface mesh the caller owns (open for write, not yet appended);
// stops at the first status other than eOk, which status receives.
int MeshToPolyFaceMesh(const ON_Mesh& mesh, AcDbPolyFaceMesh* polyFaceMesh, Acad::ErrorStatus& status);
int MeshToPolyFaceMesh(const ON_Mesh& mesh, AcDbPolyFaceMesh* polyFaceMesh);
int MeshToFaces(const ON_Mesh& mesh, const CString& layer, const AcCmColor& color);
int MeshesToFaces(const ON_ClassArray<ON_Mesh>& meshes, const CString& layer, const AcCmColor& color);
int MeshEdgesToLines(const ON_Mesh& mesh, const CString& layer, const AcCmColor& color);
int MeshesEdgesToLines(const ON_ClassArray<ON_Mesh>& meshes, const CString& layer, const AcCmColor& color);
int MeshVerticesToPoints(const ON_Mesh& mesh, const CString& layer, const AcCmColor& color);
int MeshesVerticesToPoints(const ON_ClassArray<ON_Mesh>& meshes, const CString& layer,
                           const AcCmColor& color);
int MeshToSubDMesh(const ON_Mesh& mesh, AcDbSubDMesh* subDMesh);
int AddSubDMesh(const ON_Mesh& mesh, const CString& layer, const AcCmColor& color);
int AddSubDMeshes(const ON_ClassArray<ON_Mesh>& meshes, const CString& layer, const AcCmColor& color);
