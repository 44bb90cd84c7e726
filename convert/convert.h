#pragma once
// Entity and mesh conversion: the mesh entity readers and writers, the
// value conversions between openNURBS and the host, the point and curve
// readers, the geometry writers and the module's last-error text.
#include "afxwin.h"
#include "dbcolor.h"
#include "dbelipse.h"
#include "dbents.h"
#include "dbpl.h"
#include "dbray.h"
#include "dbspline.h"
#include "dbsubd.h"
#include "dbxline.h"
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

// ---- Entity-to-geometry dispatcher: new objects appended to the caller's
// list, which owns them; the entity is open for read and stays so.

class AcDb3dSolid;
class AcDbBody;
class AcDbRegion;

int EntityToGeometry(AcDbEntity* entity, ON_SimpleArray<ON_Geometry*>& geometry,
                     ON_ClassArray<ON_InstanceDefinition>& definitions);
// The host's explode, each piece through the dispatcher; 0 when the explode fails.
int Solid3dToGeometry(AcDb3dSolid* solid, ON_SimpleArray<ON_Geometry*>& geometry);
int BodyToGeometry(AcDbBody* body, ON_SimpleArray<ON_Geometry*>& geometry);
int RegionToGeometry(AcDbRegion* region, ON_SimpleArray<ON_Geometry*>& geometry);
int Solid2dToSurface(AcDbSolid* solid, ON_NurbsSurface& surface);
// 1 when a definition of the block's exact name was found: the reference
// takes its uuid. The transformation is set in any case once the block's
// name was read.
class AcDbHatch;
// The host's explode, each line piece appended to the list as a line curve;
// 0 when the explode fails.
int MlineToLineCurves(AcDbMline* mline, ON_ClassArray<ON_LineCurve>& lines);
int HatchToLineCurves(AcDbHatch* hatch, ON_ClassArray<ON_LineCurve>& lines);
int BlockReferenceToInstanceRef(AcDbBlockReference* reference, ON_InstanceRef& instance,
                                const ON_ClassArray<ON_InstanceDefinition>& definitions);

// ---- Mesh picking and mesh selection: 3D faces, polyface and polygon meshes

int PickMesh(CString& prompt, int highlight, ON_Mesh& mesh, AcDbObjectId& id);
int PickMesh(CString& prompt, int highlight, ON_Mesh& mesh);
// Empties the list once the selection succeeded, then appends one mesh per
// entity read, in selection order.
int SelectMeshes(CString& prompt, int highlight, ON_ClassArray<ON_Mesh>& meshes, AcArray<AcDbObjectId>& ids);
int SelectMeshes(CString& prompt, int highlight, ON_ClassArray<ON_Mesh>& meshes);

// ---- Value conversions: the same doubles, in the same order (matrices row by row)

AcGePoint3d ToGePoint(const ON_3dPoint& point);
AcGeVector3d ToGeVector(const ON_3dVector& vector);
AcGeMatrix3d XformToMatrix(const ON_Xform& xform);
ON_3dPoint ToOnPoint(const AcGePoint3d& point);
ON_3dVector ToOnVector(const AcGeVector3d& vector);
ON_Xform MatrixToXform(const AcGeMatrix3d& matrix);
ON_3dPointArray ToOnPointArray(const AcGePoint3dArray& points);
AcCmColor AttributesColorToColor(const ON_3dmObjectAttributes& attributes);

// ---- Entity setters: the shape's geometry on an entity the caller created
// (or opened for write); they neither append nor close it.

int SetPointData(const ON_Point& point, AcDbPoint* entity);
int SetLineData(const ON_Line& line, AcDbLine* entity);
int SetArcData(const ON_Arc& arc, AcDbArc* entity);
int SetCircleData(const ON_Circle& circle, AcDbCircle* entity);

// ---- Point and curve readers: the entity is open for read and stays so

int PointEntityToPoint(AcDbPoint* entity, ON_Point& point);
int LineToCurve(AcDbLine* line, ON_LineCurve& curve);
int RayToCurve(AcDbRay* ray, ON_LineCurve& curve);
int XlineToCurve(AcDbXline* xline, ON_LineCurve& curve);
int CircleToCurve(AcDbCircle* circle, ON_ArcCurve& curve);
int ArcToCurve(AcDbArc* arc, ON_ArcCurve& curve);
int EllipseToCurve(AcDbEllipse* ellipse, ON_NurbsCurve& curve);
// Appends the segments to those the composite curve holds already.
int LwPolylineToPolyCurve(AcDbPolyline* polyline, ON_PolyCurve& curve);
int LwPolylineToCurve(AcDbPolyline* polyline, ON_PolylineCurve& curve);
int Polyline2dToCurve(AcDb2dPolyline* polyline, ON_PolylineCurve& curve);
int Polyline3dToCurve(AcDb3dPolyline* polyline, ON_PolylineCurve& curve);
int SplineToCurve(AcDbSpline* spline, ON_NurbsCurve& curve);

// ---- Geometry entity writers: new entities in model space with the layer
// and colour. An entity the drawing refuses is deleted, and the writer
// returns 0 with the refusal in the last-error text; the array forms write
// every element and return 0 when one of them failed.

int AddPoint(const ON_3dPoint& point, const CString& layer, const AcCmColor& color);
int AddPoints(const ON_3dPointArray& points, const CString& layer, const AcCmColor& color);
int AddLine(const ON_Line& line, const CString& layer, const AcCmColor& color);
int AddLine(const ON_3dPoint& from, const ON_3dPoint& to, const CString& layer, const AcCmColor& color);
int AddLines(const ON_SimpleArray<ON_Line>& lines, const CString& layer, const AcCmColor& color);
int AddCircle(const ON_Circle& circle, const CString& layer, const AcCmColor& color);
int AddCircles(const ON_SimpleArray<ON_Circle>& circles, const CString& layer, const AcCmColor& color);
// A full circle (ON_Arc::IsCircle) becomes an AcDbCircle.
int AddArc(const ON_Arc& arc, const CString& layer, const AcCmColor& color);
int AddArcs(const ON_SimpleArray<ON_Arc>& arcs, const CString& layer, const AcCmColor& color);
int AddPolyline(const ON_Polyline& polyline, const CString& layer, const AcCmColor& color);
int AddPolylines(const ON_ClassArray<ON_Polyline>& polylines, const CString& layer, const AcCmColor& color);
// The simplest entity for the curve: a line, circle, arc or 3D polyline
// where the geometry library recognises one, else a spline; a spline the
// host leaves null is not added (0, "Enable to create Spline").
int AddCurve(const ON_NurbsCurve& curve, const CString& layer, const AcCmColor& color);
int AddCurves(const ON_ClassArray<ON_NurbsCurve>& curves, const CString& layer, const AcCmColor& color);
// The host's cubic through the points; one it cannot make (fewer than two
// points, two consecutive ones alike) is not added (0, "Enable to create Spline").
int AddFitSpline(const ON_3dPointArray& points, const CString& layer, const AcCmColor& color);

// Fill an entity the caller created; neither append nor close it.
int PolylineTo3dPolyline(const ON_Polyline& polyline, AcDb3dPolyline* entity);
// 0, with "Enable to create Spline", when the spline is still null afterwards.
int CurveToSpline(const ON_NurbsCurve& curve, AcDbSpline* spline);
