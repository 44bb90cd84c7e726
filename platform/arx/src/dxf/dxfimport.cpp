// The host's DXFIN command: the model-space entities of a DXF file join the
// current drawing with new handles, with the layers they are on and the
// block definitions their references name. The file is
// read whole into a drawing of its own first, so a file that cannot be read
// changes nothing.
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "acedads.h"
#include "dbapserv.h"
#include "../db/dbimpl.h"
#include "dbproxy.h"
#include "kvhost.h"
#include "../db/dxfregistry.h"
#include "dxfwriter.h"

namespace {

// A new vertex or face record like the given one, in no database.
std::unique_ptr<AcDbEntity> CopyOf(const AcDbEntity& entity) {
    std::unique_ptr<AcDbEntity> copy =
        entity.isA() == AcDb2dVertex::desc() ? std::make_unique<AcDb2dVertex>() : acdbEmptyEntityLike(entity);
    if (!copy || !acdbCopyDxfFields(entity, *copy)) return nullptr;
    return copy;
}

template <class Owner, class Sub> bool AppendSub(Owner* owner, std::unique_ptr<AcDbEntity>& sub) {
    auto* typed = Sub::cast(sub.get());
    if (!typed || owner->appendVertex(typed) != Acad::eOk) return false;
    sub.release()->close();
    return true;
}

// The entity and its vertices or face records, as a new entity in no database.
std::unique_ptr<AcDbEntity> DeepCopy(const AcDbEntity& entity) {
    AcDbObjectIdArray subs;
    entity.subObjectIds(subs);
    if (subs.isEmpty()) {
        std::unique_ptr<AcDbObject> copy = AcDbOpenAccess::copyForUndo(entity);
        if (!copy) return nullptr;
        AcDbOpenAccess::setId(copy.get(), AcDbObjectId());
        AcDbOpenAccess::setOwner(copy.get(), AcDbObjectId());
        return std::unique_ptr<AcDbEntity>(static_cast<AcDbEntity*>(copy.release()));
    }
    std::unique_ptr<AcDbEntity> copy = CopyOf(entity);
    if (!copy) return nullptr;
    for (int i = 0; i < subs.length(); ++i) {
        const AcDbStub* stub = subs[i].stub();
        if (stub->erased || !stub->object) continue;
        std::unique_ptr<AcDbEntity> sub = CopyOf(static_cast<const AcDbEntity&>(*stub->object));
        if (!sub) return nullptr;
        bool appended = false;
        if (auto* mesh = AcDbPolyFaceMesh::cast(copy.get())) {
            if (auto* face = AcDbFaceRecord::cast(sub.get())) {
                appended = AcDbOpenAccess::appendFaceRecordAsRead(mesh, face) == Acad::eOk;
                if (appended) sub.release()->close();
            } else {
                appended = AppendSub<AcDbPolyFaceMesh, AcDbPolyFaceMeshVertex>(mesh, sub);
            }
        } else if (auto* grid = AcDbPolygonMesh::cast(copy.get())) {
            appended = AppendSub<AcDbPolygonMesh, AcDbPolygonMeshVertex>(grid, sub);
        } else if (auto* poly3d = AcDb3dPolyline::cast(copy.get())) {
            appended = AppendSub<AcDb3dPolyline, AcDb3dPolylineVertex>(poly3d, sub);
        } else if (auto* poly2d = AcDb2dPolyline::cast(copy.get())) {
            appended = AppendSub<AcDb2dPolyline, AcDb2dVertex>(poly2d, sub);
        }
        if (!appended) return nullptr;
    }
    return copy;
}

// The layer of the source drawing in the target, made like the source's
// when the target has none of that name.
Acad::ErrorStatus EnsureLayer(AcDbDatabase& source, AcDbDatabase& target, const std::wstring& name) {
    AcDbLayerTable* targetLayers = nullptr;
    if (Acad::ErrorStatus es = target.getLayerTable(targetLayers, AcDb::kForRead); es != Acad::eOk) return es;
    const bool present = targetLayers->has(name.c_str());
    targetLayers->close();
    if (present) return Acad::eOk;
    auto layer = std::make_unique<AcDbLayerTableRecord>();
    layer->setName(name.c_str());
    AcDbLayerTable* sourceLayers = nullptr;
    if (source.getLayerTable(sourceLayers, AcDb::kForRead) == Acad::eOk) {
        AcDbLayerTableRecord* original = nullptr;
        if (sourceLayers->getAt(name.c_str(), original, AcDb::kForRead) == Acad::eOk) {
            layer->setColor(original->color());
            layer->setIsFrozen(original->isFrozen());
            layer->setIsLocked(original->isLocked());
            layer->setIsOff(original->isOff());
            original->close();
        }
        sourceLayers->close();
    }
    if (Acad::ErrorStatus es = target.getLayerTable(targetLayers, AcDb::kForWrite); es != Acad::eOk)
        return es;
    const Acad::ErrorStatus added = targetLayers->add(layer.get());
    targetLayers->close();
    if (added != Acad::eOk) return added;
    layer.release()->close();
    return Acad::eOk;
}

// The entities of a block of the source drawing, copied, with the layers
// they are on and the blocks their references name; false when one cannot
// be copied (named in the message).
struct ImportPlan {
    struct Block {
        std::wstring name;
        AcGePoint3d origin;
        std::vector<std::unique_ptr<AcDbEntity>> entities;
    };
    std::vector<std::unique_ptr<AcDbEntity>> modelSpace;
    std::vector<Block> blocks; // in the order first named
    std::set<std::wstring> layers;
    std::map<std::string, int> leftOut;
};

bool CopyEntities(const std::wstring& file, const AcDbBlockTableRecord& record, AcDbDatabase& target,
                  ImportPlan& plan, std::vector<std::unique_ptr<AcDbEntity>>& copies) {
    for (const AcDbObjectId& id : record.entityIds()) {
        const AcDbStub* stub = id.stub();
        if (stub->erased || !stub->object) continue;
        const auto& entity = static_cast<const AcDbEntity&>(*stub->object);
        // Kinds the drawing keeps only as the bytes of their file cannot be carried over.
        if (const auto* proxy = AcDbProxyEntity::cast(&entity)) {
            ++plan.leftOut[proxy->originalDxfName()];
            continue;
        }
        std::unique_ptr<AcDbEntity> copy = DeepCopy(entity);
        if (!copy) {
            acutPrintf(L"\n%s: the %s of handle %llX cannot be imported.\n", file.c_str(),
                       entity.isA()->name(), static_cast<unsigned long long>(stub->handle.value()));
            return false;
        }
        ACHAR* layer = entity.layer();
        plan.layers.insert(layer);
        acutDelString(layer);
        if (const auto* reference = AcDbBlockReference::cast(&entity)) {
            // Attributes are not modelled: those the file gives the reference stay behind.
            const AcDbDatabase::Impl::DxfSource* dxf = record.database()->impl().dxf.get();
            if (dxf && !stub->source.empty()) {
                std::vector<kvdxf::Group> groups;
                kvdxf::groupsOf(dxf->bytes.substr(stub->source.begin, stub->source.end - stub->source.begin),
                                groups);
                const auto attributes =
                    std::count_if(groups.begin(), groups.end(),
                                  [](const kvdxf::Group& g) { return kvdxf::isZero(g, "ATTRIB"); });
                if (attributes > 0) plan.leftOut["ATTRIB"] += static_cast<int>(attributes);
            }
            // A block the drawing has already keeps its own definition, as
            // the host's insert of a drawing does.
            const std::wstring& name = reference->blockName();
            AcDbObjectId present;
            const auto* targetTable =
                static_cast<const AcDbBlockTable*>(target.blockTableId().stub()->object.get());
            const bool known =
                std::any_of(plan.blocks.begin(), plan.blocks.end(),
                            [&](const ImportPlan::Block& b) { return acdbNamesEqual(b.name, name); });
            const AcDbObjectId definition = reference->blockTableRecord();
            if (!known && targetTable->getAt(name.c_str(), present) != Acad::eOk && !definition.isNull()) {
                const auto& block = static_cast<const AcDbBlockTableRecord&>(*definition.stub()->object);
                plan.blocks.push_back({block.nameRef(), block.origin(), {}});
                const size_t index = plan.blocks.size() - 1;
                std::vector<std::unique_ptr<AcDbEntity>> inside;
                if (!CopyEntities(file, block, target, plan, inside)) return false;
                plan.blocks[index].entities = std::move(inside);
            }
        }
        copies.push_back(std::move(copy));
    }
    return true;
}

Acad::ErrorStatus AddBlock(AcDbDatabase& target, ImportPlan::Block& block) {
    auto record = std::make_unique<AcDbBlockTableRecord>();
    if (Acad::ErrorStatus es = record->setName(block.name.c_str()); es != Acad::eOk) return es;
    record->setOrigin(block.origin);
    AcDbBlockTable* table = nullptr;
    if (Acad::ErrorStatus es = target.getBlockTable(table, AcDb::kForWrite); es != Acad::eOk) return es;
    const Acad::ErrorStatus added = table->add(record.get());
    table->close();
    if (added != Acad::eOk) return added;
    AcDbBlockTableRecord* kept = record.release();
    for (std::unique_ptr<AcDbEntity>& entity : block.entities)
        if (kept->appendAcDbEntity(entity.get()) == Acad::eOk) entity.release()->close();
    kept->close();
    return Acad::eOk;
}

int DxfInCommand(kvhost::CommandInput& input) {
    std::wstring name;
    const int rc = input.next(L"Enter name of DXF file to import: ", name);
    if (rc != RTNORM) return rc == RTNONE ? RTERROR : rc;
    AcDbDatabase* target = acdbHostApplicationServices()->workingDatabase();
    AcDbDatabase source(false);
    if (!target || source.readDxfFile(name.c_str()) != Acad::eOk) {
        acutPrintf(L"\n%s\n", target ? source.lastDxfError() : L"There is no drawing to import into.");
        return RTERROR;
    }

    // Everything is copied before anything joins the drawing: an entity that
    // cannot be copied leaves the drawing as it was.
    ImportPlan plan;
    const auto* space = static_cast<const AcDbBlockTableRecord*>(source.modelSpaceId().stub()->object.get());
    if (!CopyEntities(name, *space, *target, plan, plan.modelSpace)) return RTERROR;

    for (const std::wstring& layer : plan.layers) {
        if (const Acad::ErrorStatus es = EnsureLayer(source, *target, layer); es != Acad::eOk) {
            acutPrintf(L"\n%s: the layer %s cannot be made (status %d).\n", name.c_str(), layer.c_str(),
                       static_cast<int>(es));
            return RTERROR;
        }
    }
    for (ImportPlan::Block& block : plan.blocks) {
        if (const Acad::ErrorStatus es = AddBlock(*target, block); es != Acad::eOk) {
            acutPrintf(L"\n%s: the block %s cannot be made (status %d).\n", name.c_str(), block.name.c_str(),
                       static_cast<int>(es));
            return RTERROR;
        }
    }
    AcDbBlockTableRecord* modelSpace = nullptr;
    if (acdbOpenObject(modelSpace, target->modelSpaceId(), AcDb::kForWrite) != Acad::eOk) {
        acutPrintf(L"\nModel space cannot be opened for the import.\n");
        return RTERROR;
    }
    for (std::unique_ptr<AcDbEntity>& copy : plan.modelSpace) {
        if (modelSpace->appendAcDbEntity(copy.get()) != Acad::eOk) continue; // the copy is freed
        copy.release()->close();
    }
    modelSpace->close();
    for (const auto& [kind, count] : plan.leftOut)
        acutPrintf(L"\n%d %hs object(s) left out: this host cannot import them.\n", count, kind.c_str());
    return RTNORM;
}

const bool registered = (kvhost::RegisterHostCommand(L"DXFIN", DxfInCommand), true);

} // namespace
