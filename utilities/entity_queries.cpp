// Entity queries: properties read from one entity opened for read, colours
// between indices, packed RGB and host colours, erasing and highlighting.
#include "object_guards.h"

const int AciPalette[258][3] = {
    {255, 0, 0},     {255, 255, 0},   {0, 255, 0},     {0, 255, 255},   {0, 0, 255},     {255, 0, 255},
    {255, 255, 255}, {128, 128, 128}, {192, 192, 192}, {255, 0, 0},     {255, 128, 128}, {166, 0, 0},
    {166, 83, 83},   {128, 0, 0},     {128, 64, 64},   {77, 0, 0},      {77, 38, 38},    {38, 0, 0},
    {38, 19, 19},    {255, 64, 0},    {255, 159, 128}, {166, 41, 0},    {166, 104, 83},  {128, 32, 0},
    {128, 80, 64},   {77, 19, 0},     {77, 48, 38},    {38, 10, 0},     {38, 24, 19},    {255, 128, 0},
    {255, 191, 128}, {166, 83, 0},    {166, 124, 83},  {128, 64, 0},    {128, 96, 64},   {77, 38, 0},
    {77, 57, 38},    {38, 19, 0},     {38, 29, 19},    {255, 191, 0},   {255, 223, 128}, {166, 124, 0},
    {166, 145, 83},  {128, 96, 0},    {128, 112, 64},  {77, 57, 0},     {77, 67, 38},    {38, 29, 0},
    {38, 33, 19},    {255, 255, 0},   {255, 255, 128}, {166, 166, 0},   {166, 166, 83},  {128, 128, 0},
    {128, 128, 64},  {77, 77, 0},     {77, 77, 38},    {38, 38, 0},     {38, 38, 19},    {191, 255, 0},
    {223, 255, 128}, {124, 166, 0},   {145, 166, 83},  {96, 128, 0},    {112, 128, 64},  {57, 77, 0},
    {67, 77, 38},    {29, 38, 0},     {33, 38, 19},    {128, 255, 0},   {191, 255, 128}, {83, 166, 0},
    {124, 166, 83},  {64, 128, 0},    {96, 128, 64},   {38, 77, 0},     {57, 77, 38},    {19, 38, 0},
    {29, 38, 19},    {64, 255, 0},    {159, 255, 128}, {41, 166, 0},    {104, 166, 83},  {32, 128, 0},
    {80, 128, 64},   {19, 77, 0},     {48, 77, 38},    {10, 38, 0},     {24, 38, 19},    {0, 255, 0},
    {128, 255, 128}, {0, 166, 0},     {83, 166, 83},   {0, 128, 0},     {64, 128, 64},   {0, 77, 0},
    {38, 77, 38},    {0, 38, 0},      {19, 38, 19},    {0, 255, 64},    {128, 255, 159}, {0, 166, 41},
    {83, 166, 104},  {0, 128, 32},    {64, 128, 80},   {0, 77, 19},     {38, 77, 48},    {0, 38, 10},
    {19, 38, 24},    {0, 255, 128},   {128, 255, 191}, {0, 166, 64},    {83, 166, 124},  {0, 128, 64},
    {64, 128, 96},   {0, 77, 38},     {38, 77, 57},    {0, 38, 19},     {19, 38, 29},    {0, 255, 191},
    {128, 255, 223}, {0, 166, 124},   {83, 166, 145},  {0, 128, 96},    {64, 128, 112},  {0, 77, 57},
    {38, 77, 67},    {0, 38, 29},     {19, 38, 33},    {0, 255, 255},   {128, 255, 255}, {0, 166, 166},
    {83, 166, 166},  {0, 128, 128},   {64, 128, 128},  {0, 77, 77},     {38, 77, 77},    {0, 38, 38},
    {19, 38, 38},    {0, 191, 255},   {128, 223, 255}, {0, 124, 166},   {83, 145, 166},  {0, 96, 128},
    {64, 112, 128},  {0, 57, 77},     {38, 67, 77},    {0, 29, 38},     {19, 33, 38},    {0, 128, 255},
    {128, 191, 255}, {0, 83, 166},    {83, 124, 166},  {0, 64, 128},    {64, 96, 128},   {0, 38, 77},
    {38, 57, 77},    {0, 19, 38},     {19, 29, 38},    {0, 64, 255},    {128, 159, 255}, {0, 41, 166},
    {83, 104, 166},  {0, 32, 128},    {64, 80, 128},   {0, 19, 77},     {38, 48, 77},    {0, 10, 38},
    {19, 24, 38},    {0, 0, 255},     {128, 128, 255}, {0, 0, 166},     {83, 83, 166},   {0, 0, 128},
    {64, 64, 128},   {0, 0, 77},      {38, 38, 77},    {0, 0, 38},      {19, 19, 38},    {64, 0, 255},
    {159, 128, 255}, {41, 0, 166},    {104, 83, 166},  {32, 0, 128},    {80, 64, 128},   {19, 0, 77},
    {48, 38, 77},    {10, 0, 38},     {24, 19, 38},    {128, 0, 255},   {191, 128, 255}, {83, 0, 166},
    {124, 83, 166},  {64, 0, 128},    {96, 64, 128},   {38, 0, 77},     {57, 38, 77},    {19, 0, 38},
    {29, 19, 38},    {191, 0, 255},   {223, 128, 255}, {124, 0, 166},   {145, 83, 166},  {96, 0, 128},
    {112, 64, 128},  {57, 0, 77},     {67, 38, 77},    {29, 0, 38},     {33, 19, 38},    {255, 0, 255},
    {255, 128, 255}, {166, 0, 166},   {166, 83, 166},  {128, 0, 128},   {128, 64, 128},  {77, 0, 77},
    {77, 38, 77},    {38, 0, 38},     {38, 19, 38},    {255, 0, 191},   {255, 128, 223}, {166, 0, 124},
    {166, 83, 145},  {128, 0, 96},    {128, 64, 112},  {77, 0, 57},     {77, 38, 67},    {38, 0, 29},
    {38, 19, 33},    {255, 0, 128},   {255, 128, 191}, {166, 0, 83},    {166, 83, 124},  {128, 0, 64},
    {128, 64, 96},   {77, 0, 38},     {77, 38, 57},    {38, 0, 19},     {38, 19, 29},    {255, 0, 64},
    {255, 128, 159}, {166, 0, 41},    {166, 83, 104},  {128, 0, 32},    {128, 64, 80},   {77, 0, 19},
    {77, 38, 48},    {38, 0, 10},     {38, 19, 24},    {84, 84, 84},    {118, 118, 118}, {152, 152, 152},
    {187, 187, 187}, {221, 221, 221}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255},
};

namespace {

int Pack(int red, int green, int blue) {
    return red | green << 8 | blue << 16;
}

CString TakeText(ACHAR* text) {
    CString copy(text);
    acutDelString(text);
    return copy;
}

} // namespace

void GetEntityLayer(const AcDbObjectId& id, CString& layer) {
    const OpenedObject<AcDbEntity> entity(id, AcDb::kForRead);
    if (entity.ok()) layer = TakeText(entity->layer());
}

CString GetEntityLayer(const AcDbObjectId& id) {
    CString layer;
    GetEntityLayer(id, layer);
    return layer;
}

void GetEntityLinetype(const AcDbObjectId& id, CString& linetype) {
    const OpenedObject<AcDbEntity> entity(id, AcDb::kForRead);
    if (entity.ok()) linetype = TakeText(entity->linetype());
}

CString GetEntityLinetype(const AcDbObjectId& id) {
    CString linetype;
    GetEntityLinetype(id, linetype);
    return linetype;
}

void GetEntityColor(const AcDbObjectId& id, AcCmColor& color) {
    const OpenedObject<AcDbEntity> entity(id, AcDb::kForRead);
    if (entity.ok()) color = entity->color();
}

AcCmColor GetEntityColor(const AcDbObjectId& id) {
    AcCmColor color;
    GetEntityColor(id, color);
    return color;
}

void GetEntityLayerAndColor(const AcDbObjectId& id, CString& layer, AcCmColor& color) {
    const OpenedObject<AcDbEntity> entity(id, AcDb::kForRead);
    if (!entity.ok()) return;
    layer = TakeText(entity->layer());
    color = entity->color();
}

void GetEntityLayerId(const AcDbObjectId& id, AcDbObjectId& layerId) {
    const OpenedObject<AcDbEntity> entity(id, AcDb::kForRead);
    if (entity.ok()) layerId = entity->layerId();
}

AcDbObjectId GetEntityLayerId(const AcDbObjectId& id) {
    AcDbObjectId layerId;
    GetEntityLayerId(id, layerId);
    return layerId;
}

void GetEntityLinetypeId(const AcDbObjectId& id, AcDbObjectId& linetypeId) {
    const OpenedObject<AcDbEntity> entity(id, AcDb::kForRead);
    if (entity.ok()) linetypeId = entity->linetypeId();
}

AcDbObjectId GetEntityLinetypeId(const AcDbObjectId& id) {
    AcDbObjectId linetypeId;
    GetEntityLinetypeId(id, linetypeId);
    return linetypeId;
}

void GetEntityOwnerId(const AcDbObjectId& id, AcDbObjectId& ownerId) {
    const OpenedObject<AcDbEntity> entity(id, AcDb::kForRead);
    if (entity.ok()) ownerId = entity->blockId();
}

AcDbObjectId GetEntityOwnerId(const AcDbObjectId& id) {
    AcDbObjectId ownerId;
    GetEntityOwnerId(id, ownerId);
    return ownerId;
}

CString GetEntityClassName(const AcDbObjectId& id) {
    const OpenedObject<AcDbEntity> entity(id, AcDb::kForRead);
    return entity.ok() ? CString(entity->isA()->name()) : CString();
}

Acad::ErrorStatus GetEntityRgb(const AcDbObjectId& id, int& rgb) {
    rgb = 0xFFFFFF;
    AcCmColor color;
    {
        OpenedObject<AcDbEntity> entity(id, AcDb::kForRead);
        if (!entity.ok()) return entity.status();
        color = entity->color();
        if (const Acad::ErrorStatus es = entity.close(); es != Acad::eOk) return es;
    }
    if (color.isByLayer()) {
        int index = 0;
        if (GetLayerColorIndex(GetEntityLayer(id), index) == Acad::eOk) rgb = AciToRgb(index);
    } else if (color.isByBlock()) {
        // The colour of the block reference is not known here: the fallback stays.
    } else if (color.isByColor()) {
        rgb = Pack(color.red(), color.green(), color.blue());
    } else if (color.isByACI()) {
        rgb = AciToRgb(color.colorIndex());
    }
    return Acad::eOk;
}

int GetEntityRgb(const AcDbObjectId& id) {
    int rgb = 0xFFFFFF;
    GetEntityRgb(id, rgb);
    return rgb;
}

Acad::ErrorStatus GetEntityBlockName(const AcDbObjectId& id, CString& name) {
    AcDbObjectId owner;
    {
        OpenedObject<AcDbEntity> entity(id, AcDb::kForRead);
        if (!entity.ok()) return entity.status();
        owner = entity->blockId();
        if (const Acad::ErrorStatus es = entity.close(); es != Acad::eOk) return es;
    }
    return GetBlockName(owner, name);
}

CString GetEntityBlockName(const AcDbObjectId& id) {
    CString name;
    GetEntityBlockName(id, name);
    return name;
}

int AciToRgb(int index) {
    if (index < 1 || index > 258) return 0xFFFFFF;
    const int* entry = AciPalette[index - 1];
    return Pack(entry[0], entry[1], entry[2]);
}

AcCmColor RgbToColor(int rgb) {
    AcCmColor color;
    color.setRGB(static_cast<Adesk::UInt8>(rgb & 0xFF), static_cast<Adesk::UInt8>((rgb >> 8) & 0xFF),
                 static_cast<Adesk::UInt8>((rgb >> 16) & 0xFF));
    return color;
}

Acad::ErrorStatus SetEntityRgb(AcDbEntity* entity, const int& rgb) {
    // Black is stored as colour index 7, which the host shows black on white.
    if (rgb == 0) return entity->setColorIndex(7, true);
    return entity->setColor(RgbToColor(rgb), true);
}

int DeleteEntity(const AcDbObjectId& id) {
    ads_name name;
    if (acdbGetAdsName(name, id) != Acad::eOk) return 0;
    return acdbEntDel(name) == RTNORM ? 1 : 0;
}

void HighlightEntity(const AcDbObjectId& id) {
    const OpenedObject<AcDbEntity> entity(id, AcDb::kForRead);
    if (entity.ok()) entity->highlight(AcDbFullSubentPath(), false);
}
