#pragma once
// The drawing utilities: host error texts and the module's last-error text,
// message boxes and system variables, entity queries and colours, layers and
// appending to model space, vertex-list builders, picking and selection.
#include "acedads.h"
#include "afxwin.h"
#include "dbapserv.h"
#include "dbents.h"
#include "dbsymtb.h"

// ---- Host error-status texts and the utility last-error text

CString ErrorStatusText(int status);
CString LastUtilityErrorText();
void SetLastUtilityErrorText(const CString& text);
// The module's last-error text; written by the utility functions that fail.
extern CString UtilityErrorText;

// ---- Message box and host system variables

void ShowMessage(CString caption, UINT type, const wchar_t* format, ...);
int GetSysVar(const CString& name, double& value);
int GetSysVar(const CString& name, int& value);
int GetSysVar(const CString& name, CString& value);
int SetSysVar(const CString& name, double value);
int SetSysVar(const CString& name, int value);
int SetSysVar(const CString& name, const CString& value);

// ---- Entity queries and colours (packed RGB: red in bits 0-7, green 8-15, blue 16-23)

// Entry k - 1 holds colour index k, for the indices 1 to 258.
extern const int AciPalette[258][3];

void GetEntityLayer(const AcDbObjectId& id, CString& layer);
CString GetEntityLayer(const AcDbObjectId& id);
void GetEntityLinetype(const AcDbObjectId& id, CString& linetype);
CString GetEntityLinetype(const AcDbObjectId& id);
void GetEntityColor(const AcDbObjectId& id, AcCmColor& color);
AcCmColor GetEntityColor(const AcDbObjectId& id);
void GetEntityLayerAndColor(const AcDbObjectId& id, CString& layer, AcCmColor& color);
void GetEntityLayerId(const AcDbObjectId& id, AcDbObjectId& layerId);
AcDbObjectId GetEntityLayerId(const AcDbObjectId& id);
void GetEntityLinetypeId(const AcDbObjectId& id, AcDbObjectId& linetypeId);
AcDbObjectId GetEntityLinetypeId(const AcDbObjectId& id);
void GetEntityOwnerId(const AcDbObjectId& id, AcDbObjectId& ownerId);
AcDbObjectId GetEntityOwnerId(const AcDbObjectId& id);
CString GetEntityClassName(const AcDbObjectId& id);
Acad::ErrorStatus GetEntityRgb(const AcDbObjectId& id, int& rgb);
int GetEntityRgb(const AcDbObjectId& id);
Acad::ErrorStatus GetEntityBlockName(const AcDbObjectId& id, CString& name);
CString GetEntityBlockName(const AcDbObjectId& id);
// Indices outside 1 to 258 give the fallback colour 0xFFFFFF.
int AciToRgb(int index);
AcCmColor RgbToColor(int rgb);
Acad::ErrorStatus SetEntityRgb(AcDbEntity* entity, const int& rgb);
int DeleteEntity(const AcDbObjectId& id);
void HighlightEntity(const AcDbObjectId& id);

// ---- Layers and appending entities to model space

Acad::ErrorStatus GetLayerId(const CString& name, int create, AcDbObjectId& id);
AcDbObjectId GetLayerId(const CString& name, int create);
Acad::ErrorStatus GetLayerColorIndex(const CString& name, int& index);
// A layer that does not exist gives 7, the colour of a new layer.
int GetLayerColorIndex(const CString& name);
Acad::ErrorStatus GetLayerRgb(const CString& name, int& rgb);
// A layer that does not exist gives the fallback colour 0xFFFFFF.
int GetLayerRgb(const CString& name);
Acad::ErrorStatus GetBlockName(const AcDbObjectId& id, CString& name);
CString GetBlockName(const AcDbObjectId& id);
Acad::ErrorStatus CreateLayer(const CString& name, AcDbObjectId& id, int rgb, int frozen, int locked,
                              int off);
Acad::ErrorStatus CreateLayer(const CString& name, int rgb, int frozen, int locked, int off);
Acad::ErrorStatus SetEntityLayer(AcDbEntity* entity, const CString& name);
Acad::ErrorStatus SetEntityLayerAndColor(AcDbEntity* entity, const CString& name, const int& rgb);
Acad::ErrorStatus SetEntityLayerAndColor(AcDbEntity* entity, const CString& name, const AcCmColor& color);
Acad::ErrorStatus AddToModelSpace(AcDbEntity* entity, AcDbObjectId& id, AcDbBlockTableRecord* record);
Acad::ErrorStatus AddToModelSpace(AcDbEntity* entity, AcDbBlockTableRecord* record);
Acad::ErrorStatus AppendEntity(AcDbEntity* entity, const CString& layer, const int& rgb, AcDbObjectId& id,
                               AcDbBlockTableRecord* record);
Acad::ErrorStatus AppendEntity(AcDbEntity* entity, const CString& layer, const int& rgb,
                               AcDbBlockTableRecord* record = nullptr);
Acad::ErrorStatus AppendEntity(AcDbEntity* entity, const CString& layer, const AcCmColor& color,
                               AcDbBlockTableRecord* record = nullptr);
Acad::ErrorStatus AppendEntity(AcDbEntity* entity, const CString& layer, const AcCmColor& color,
                               AcDbObjectId& id, AcDbBlockTableRecord* record);

// ---- Polyline, polyface and polygon-mesh builders

Acad::ErrorStatus AppendPolylineVertex(AcDb3dPolyline* polyline, const AcGePoint3d& position);
Acad::ErrorStatus AppendFaceVertex(AcDbPolyFaceMesh* mesh, const AcGePoint3d& position);
Acad::ErrorStatus AppendFaceRecord(AcDbPolyFaceMesh* mesh, int v0, int v1, int v2, int v3);
int DeleteEntities(const AcArray<AcDbObjectId>& ids);
int PolygonMeshToPolyFaceMesh(AcDbPolygonMesh* source, AcDbPolyFaceMesh* destination);

// ---- Keyword prompts: 1 when a keyword was chosen or the default taken

int GetYesNo(const CString& prompt, int& value);
int GetKeyword(const CString& prompt, const CString& keywords, CString& answer,
               const CString& defaultKeyword);

// ---- Picking and class-filtered selection

// Exact run-time class names; an entity passes when its class name equals
// an element whole and case-sensitively. An empty filter admits nothing.
typedef CStringArray ClassNameFilter;

int FindString(CStringArray* strings, CString text);
int SelectEntitiesOfClass(CString& prompt, int highlight, ClassNameFilter* filter,
                          AcArray<AcDbObjectId>* ids);
int SelectEntities(CString& prompt, int highlight, AcArray<AcDbObjectId>* ids);
int SelectAll(AcArray<AcDbObjectId>* ids);
int SelectPoints(AcArray<AcGePoint3d>* points);
int PickEntity(CString& prompt, int highlight, AcDbObjectId& id, AcGePoint3d& point);
int PickEntity(CString& prompt, int highlight, AcDbObjectId& id);
int PickEntityOfClass(CString& prompt, int highlight, ClassNameFilter* filter, AcDbObjectId& id,
                      AcGePoint3d& point);
int PickEntityOfClass(CString& prompt, int highlight, ClassNameFilter* filter, AcDbObjectId& id);
int PickEntityOfClass(CString& prompt, int highlight, CString className, AcDbObjectId& id,
                      AcGePoint3d& point);
int PickEntityOfClass(CString& prompt, int highlight, CString className, AcDbObjectId& id);

// ---- DXF and SAT import, SAT export and curve sampling

int ImportDxf(const CString& path, int zoom);
int Import2dData(const CString& path, int& count);
int ImportSat(const CString& path, const AcGeMatrix3d& transform, int zoom);
int ExportSat(const AcArray<AcDbObjectId>& ids, const CString& path);
// Appends the points at even parameter steps from the start, then the end
// point; 0 with the reason for a spacing that is not above zero.
int SampleCurve(AcDbCurve* curve, double spacing, AcArray<AcGePoint3d>& points);
