#pragma once
// The solid bridge and the Boolean commands: meshes and solids of the
// drawing turned into host 3D solids through temporary SAT files, combined
// by the host's solid modeller, and turned back into meshes through a
// temporary STL file; the policy for results too large for a polyface mesh.
#include "afxwin.h"
#include "dbbody.h"
#include "dbents.h"
#include "dbsol3d.h"
#include "opennurbs.h"

// ---- The bridge's last-error text

CString LastBooleanErrorText();
void SetLastBooleanErrorText(const CString& text);
// The module's last-error text; written by the bridge functions that fail.
extern CString BooleanErrorText;

// ---- Meshes and objects to solids, and their Boolean combination

int MeshToSolid(const ON_Mesh& mesh, AcDb3dSolid* target);
int PolyFaceMeshToSolid(AcDbPolyFaceMesh* polyFaceMesh, AcDb3dSolid* target);
int PolygonMeshToSolid(AcDbPolygonMesh* polygonMesh, AcDb3dSolid* target);
int ObjectToSolid(const AcDbObjectId& id, AcDb3dSolid* target);
int UnionObjects(const AcArray<AcDbObjectId>& ids, AcDb3dSolid* target);
int IntersectObjects(const AcArray<AcDbObjectId>& ids, AcDb3dSolid* target);
int SubtractObjects(const AcArray<AcDbObjectId>& from, const AcArray<AcDbObjectId>& subtracted,
                    AcDb3dSolid* target);

// ---- Solids to meshes and the other bridge conversions

// facetres: the FACETRES value for the write, or null to leave it alone.
int Solid3dToMesh(AcDb3dSolid* solid, ON_Mesh& mesh, const double* facetres);
int Solid3dToPolyFaceMesh(AcDb3dSolid* solid, AcDbPolyFaceMesh* polyFaceMesh, const double* facetres);
int BodyToSolid3d(AcDbBody* body, AcDb3dSolid* target);
int BodyToMesh(AcDbBody* body, ON_Mesh& mesh, const double* facetres);
int BodyToPolyFaceMesh(AcDbBody* body, AcDbPolyFaceMesh* polyFaceMesh, const double* facetres);
int ObjectToMesh(AcDbEntity* entity, ON_Mesh& mesh, const double* facetres);
int ObjectToMeshAndColor(const AcDbObjectId& id, ON_Mesh& mesh, const double* facetres);
// The caller owns the solids put into the list.
int ObjectsToSolids(const AcArray<AcDbObjectId>& ids, AcArray<AcDb3dSolid*>& solids);
int ObjectsToMeshes(const AcArray<AcDbObjectId>& ids, ON_ClassArray<ON_Mesh>& meshes, const double* facetres);
// The caller owns the entities read; they belong to no database.
int MeshToAcisEntities(const ON_Mesh& mesh, AcDbVoidPtrArray& entities, int bodyType);
int MeshesToAcisEntities(const ON_ClassArray<ON_Mesh>& meshes, AcDbVoidPtrArray& entities, int bodyType,
                         int bodies);
int PolyFaceMeshToAcisEntities(AcDbPolyFaceMesh* polyFaceMesh, AcDbVoidPtrArray& entities);
int PolygonMeshToAcisEntities(AcDbPolygonMesh* polygonMesh, AcDbVoidPtrArray& entities);

// ---- Oversized result policy

int WriteOversizedMesh(const ON_Mesh& mesh);
