#include <cstring>

#include "dbapserv.h"
#include "dbfiler.h"
#include "dbimpl.h"

ACRX_DEFINE_MEMBERS(AcDbEntity, AcDbObject)

AcDbEntity::AcDbEntity() : m_props(std::make_unique<Props>()) {}
AcDbEntity::~AcDbEntity() = default;

static ACHAR* copyText(const std::wstring& text) {
    auto* out = new ACHAR[text.size() + 1];
    std::wmemcpy(out, text.c_str(), text.size() + 1);
    return out;
}

AcDbObjectId AcDbEntity::blockId() const {
    // Sub-objects of vertex-list entities belong to their owner's block.
    AcDbObjectId owner = ownerId();
    if (!owner.isNull() && owner.stub()->object && AcDbEntity::cast(owner.stub()->object.get()))
        return static_cast<AcDbEntity*>(owner.stub()->object.get())->blockId();
    return owner;
}

// The database a lookup by name goes to: the entity's own, else the working one.
static AcDbDatabase* lookupDatabase(const AcDbEntity* entity) {
    AcDbDatabase* db = entity->database();
    return db ? db : acdbHostApplicationServices()->workingDatabase();
}

static AcDbObjectId recordId(AcDbObjectId tableId, const std::wstring& name) {
    if (tableId.isNull() || !tableId.stub()->object) return AcDbObjectId();
    const auto* table = static_cast<const AcDbSymbolTable*>(tableId.stub()->object.get());
    AcDbObjectId id;
    table->getAt(name.c_str(), id);
    return id;
}

ACHAR* AcDbEntity::layer() const {
    return copyText(m_props->layer);
}

AcDbObjectId AcDbEntity::layerId() const {
    AcDbDatabase* db = lookupDatabase(this);
    return db ? recordId(db->layerTableId(), m_props->layer) : AcDbObjectId();
}

Acad::ErrorStatus AcDbEntity::setLayer(const ACHAR* name, bool, bool) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    if (!name) return Acad::eInvalidInput;
    AcDbDatabase* db = lookupDatabase(this);
    const AcDbObjectId id = db ? recordId(db->layerTableId(), name) : AcDbObjectId();
    if (id.isNull()) return Acad::eKeyNotFound;
    return setLayer(id);
}

Acad::ErrorStatus AcDbEntity::setLayer(AcDbObjectId layerId, bool, bool) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    if (layerId.isNull()) return Acad::eNullObjectId;
    if (layerId.isErased()) return Acad::eWasErased;
    const AcDbObject* object = layerId.stub()->object.get();
    const auto* record = AcDbLayerTableRecord::cast(object);
    if (!record) return Acad::eNotThatKindOfClass;
    m_props->layer = record->nameRef();
    return Acad::eOk;
}

ACHAR* AcDbEntity::linetype() const {
    return copyText(m_props->linetype);
}

AcDbObjectId AcDbEntity::linetypeId() const {
    AcDbDatabase* db = lookupDatabase(this);
    return db ? recordId(db->linetypeTableId(), m_props->linetype) : AcDbObjectId();
}

Acad::ErrorStatus AcDbEntity::setLinetype(const ACHAR* name, bool) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    if (!name || !*name) return Acad::eInvalidInput;
    m_props->linetype = name;
    return Acad::eOk;
}

AcCmColor AcDbEntity::color() const {
    return m_props->color;
}

Acad::ErrorStatus AcDbEntity::setColor(const AcCmColor& color, bool) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    m_props->color = color;
    return Acad::eOk;
}

Adesk::UInt16 AcDbEntity::colorIndex() const {
    return m_props->color.colorIndex();
}

Acad::ErrorStatus AcDbEntity::setColorIndex(Adesk::UInt16 index, bool doSubents) {
    AcCmColor color;
    if (const Acad::ErrorStatus es = color.setColorIndex(index); es != Acad::eOk) return es;
    return setColor(color, doSubents);
}

Acad::ErrorStatus AcDbEntity::highlight(const AcDbFullSubentPath&, bool) const {
    if (const Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk) return es;
    m_props->highlighted = true;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::unhighlight(const AcDbFullSubentPath&, bool) const {
    if (const Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk) return es;
    m_props->highlighted = false;
    return Acad::eOk;
}

bool AcDbEntity::isHighlighted() const {
    return m_props->highlighted;
}

Acad::ErrorStatus AcDbEntity::transformBy(const AcGeMatrix3d&) {
    return Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbEntity::getGeomExtents(AcDbExtents&) const {
    return Acad::eInvalidExtents;
}

Acad::ErrorStatus AcDbEntity::explode(AcDbVoidPtrArray&) const {
    return Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbEntity::setPropertiesFrom(const AcDbEntity* entity, bool) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    if (!entity) return Acad::eNullEntityPointer;
    const bool highlighted = m_props->highlighted;
    *m_props = *entity->m_props;
    m_props->highlighted = highlighted;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::dxfInFields(AcDbDxfFiler* filer) {
    bool inAppData = false;
    for (const AcDbDxfTag& tag : *filer) {
        if (tag.code == 102) inAppData = !inAppData && !tag.value.empty() && tag.value[0] == '{';
        if (inAppData) continue;
        switch (tag.code) {
        case 8:
            m_props->layer = filer->toText(tag.value);
            break;
        case 6:
            m_props->linetype = filer->toText(tag.value);
            break;
        case 62: {
            const long index = AcDbDxfFiler::toInt(tag.value);
            if (!m_props->color.isByColor())
                m_props->color.setColorIndex(static_cast<Adesk::UInt16>(index < 0 ? -index : index));
            break;
        }
        case 420: {
            const long rgb = AcDbDxfFiler::toInt(tag.value);
            m_props->color.setRGB(static_cast<Adesk::UInt8>(rgb >> 16), static_cast<Adesk::UInt8>(rgb >> 8),
                                  static_cast<Adesk::UInt8>(rgb));
            break;
        }
        default:
            break;
        }
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::dxfOutFields(AcDbDxfFiler* filer) const {
    filer->writeSubclass("AcDbEntity");
    filer->writeText(8, m_props->layer);
    if (!acdbNamesEqual(m_props->linetype, L"BYLAYER")) filer->writeText(6, m_props->linetype);
    const AcCmColor& color = m_props->color;
    if (color.isByColor()) {
        // Releases before R2004 have no true colour: the nearest index stands in.
        if (filer->version() >= AcDbDxfFiler::kR2004)
            filer->writeInt(420, static_cast<long>(color.red()) << 16 | color.green() << 8 | color.blue());
        else
            filer->writeInt(62, color.colorIndex());
    } else if (!color.isByLayer()) {
        filer->writeInt(62, color.colorIndex());
    }
    return Acad::eOk;
}
