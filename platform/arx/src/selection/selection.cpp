// Selection sets and picking of the console host. What a user would click
// is typed: ALL, Last, entity handles as DXF writes them (several on a
// line), Remove/Add to switch modes, an empty line to finish, and ^C or
// *Cancel* to cancel. The end of input cancels too.
#include <algorithm>
#include <cwctype>
#include <map>
#include <sstream>
#include <vector>

#include "acedads.h"
#include "dbapserv.h"
#include "dbproxy.h"
#include "dbsymtb.h"
#include "kvconsole.h"
#include "../db/dbimpl.h"
#include "../db/dxfregistry.h"

namespace {

std::map<int64_t, std::vector<AcDbObjectId>>& Sets() {
    static std::map<int64_t, std::vector<AcDbObjectId>> sets;
    return sets;
}

int64_t& NextSetName() {
    static int64_t next = 1;
    return next;
}

std::wstring Upper(std::wstring text) {
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towupper(c));
    return text;
}

// A menu macro cancels a selection with *Cancel*.
bool IsCancel(const std::wstring& word) {
    return kvconsole::IsCancel(word) || kvconsole::EqualsNoCase(word, L"*Cancel*");
}

std::vector<std::wstring> Words(const std::wstring& line) {
    std::wistringstream in(line);
    std::vector<std::wstring> words;
    for (std::wstring word; in >> word;)
        words.push_back(word);
    return words;
}

// Entities a user can select: those of model space, not erased.
std::vector<AcDbObjectId> Selectable() {
    std::vector<AcDbObjectId> ids;
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    AcDbStub* space = db->modelSpaceId().stub();
    if (!space || !space->object) return ids;
    for (const AcDbObjectId& id : static_cast<AcDbBlockTableRecord*>(space->object.get())->entityIds())
        if (!id.isErased()) ids.push_back(id);
    return ids;
}

AcDbObjectId ByHandle(const std::wstring& word) {
    const AcDbHandle handle(word.c_str());
    if (handle.isNull()) return AcDbObjectId();
    AcDbObjectId id;
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    if (db->getAcDbObjectId(id, false, handle) != Acad::eOk || id.isErased() || !id.stub()->object) return {};
    const AcDbEntity* entity = AcDbEntity::cast(id.stub()->object.get());
    if (!entity || entity->blockId() != db->modelSpaceId() || entity->ownerId() != db->modelSpaceId())
        return {};
    return id;
}

std::string DxfName(const AcDbEntity* entity) {
    if (const auto* proxy = AcDbProxyEntity::cast(entity)) return proxy->originalDxfName();
    const AcDbDxfKind* kind = AcDbDxfKind::find(entity->isA());
    return kind ? kind->dxfName : "";
}

// A text of a filter: comma-separated names, each with * and ? wildcards.
bool WildMatch(const std::wstring& pattern, const std::wstring& text) {
    size_t p = 0, t = 0, star = std::wstring::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == L'?' || pattern[p] == text[t]))
            ++p, ++t;
        else if (p < pattern.size() && pattern[p] == L'*')
            star = p++, mark = t;
        else if (star != std::wstring::npos)
            p = star + 1, t = ++mark;
        else
            return false;
    }
    while (p < pattern.size() && pattern[p] == L'*')
        ++p;
    return p == pattern.size();
}

bool MatchesList(const std::wstring& patterns, const std::wstring& text) {
    std::wstring item;
    std::wistringstream in(Upper(patterns));
    while (std::getline(in, item, L','))
        if (WildMatch(item, Upper(text))) return true;
    return false;
}

// The filter codes the host understands: 0 (entity type), 8 (layer) and 62
// (colour index). Any other code refuses the whole filter.
bool FilterIsSupported(const resbuf* filter) {
    for (const resbuf* rb = filter; rb; rb = rb->rbnext)
        if (rb->restype != 0 && rb->restype != 8 && rb->restype != 62) return false;
    return true;
}

bool PassesFilter(AcDbObjectId id, const resbuf* filter) {
    if (!filter) return true;
    const auto* entity = AcDbEntity::cast(id.stub()->object.get());
    if (!entity) return false;
    for (const resbuf* rb = filter; rb; rb = rb->rbnext) {
        if (rb->restype == 0) {
            const std::string name = DxfName(entity);
            if (!MatchesList(rb->resval.rstring ? rb->resval.rstring : L"",
                             std::wstring(name.begin(), name.end())))
                return false;
        } else if (rb->restype == 8) {
            ACHAR* layer = entity->layer();
            const bool ok = MatchesList(rb->resval.rstring ? rb->resval.rstring : L"", layer);
            acutDelString(layer);
            if (!ok) return false;
        } else if (rb->restype == 62) {
            if (entity->colorIndex() != rb->resval.rint) return false;
        }
    }
    return true;
}

int64_t StoreSet(std::vector<AcDbObjectId> ids) {
    const int64_t name = NextSetName()++;
    Sets()[name] = std::move(ids);
    return name;
}

// The interactive selection: returns RTNORM, RTCAN, or RTERROR for nothing.
int Interactive(const std::wstring& addPrompt, const std::wstring& removePrompt, const resbuf* filter,
                std::vector<AcDbObjectId>& chosen) {
    bool removing = false;
    for (;;) {
        std::wstring line;
        if (!kvconsole::ReadLine(removing ? removePrompt : addPrompt, line)) return RTCAN;
        const std::vector<std::wstring> words = Words(line);
        if (words.empty()) return chosen.empty() ? RTERROR : RTNORM;
        int found = 0;
        for (const std::wstring& word : words) {
            const std::wstring upper = Upper(word);
            if (IsCancel(word)) return RTCAN;
            std::vector<AcDbObjectId> picked;
            if (upper == L"ALL") {
                picked = Selectable();
            } else if (upper == L"L" || upper == L"LAST") {
                const std::vector<AcDbObjectId> all = Selectable();
                if (!all.empty()) picked.push_back(all.back());
            } else if (upper == L"R" || upper == L"REMOVE") {
                removing = true;
                continue;
            } else if (upper == L"A" || upper == L"ADD") {
                removing = false;
                continue;
            } else if (const AcDbObjectId id = ByHandle(word); !id.isNull()) {
                picked.push_back(id);
            } else {
                kvconsole::Write(L"\n*Invalid selection*\n");
                continue;
            }
            for (const AcDbObjectId& id : picked) {
                if (!PassesFilter(id, filter)) continue;
                ++found;
                auto at = std::find(chosen.begin(), chosen.end(), id);
                if (removing && at != chosen.end())
                    chosen.erase(at);
                else if (!removing && at == chosen.end())
                    chosen.push_back(id);
            }
        }
        kvconsole::Write(L"\n" + std::to_wstring(found) + (removing ? L" removed, " : L" found, ") +
                         std::to_wstring(chosen.size()) + L" total\n");
    }
}

} // namespace

int acedSSGet(const ACHAR* mode, const void* point1, const void*, const resbuf* filter,
              ads_name selectionSet) {
    if (!selectionSet) return RTERROR;
    selectionSet[0] = selectionSet[1] = 0;
    if (!FilterIsSupported(filter)) {
        kvconsole::Write(L"\nThis host filters selections by entity type, layer and colour only.\n");
        return RTERROR;
    }
    const std::wstring modeText = mode ? Upper(mode) : std::wstring();
    std::vector<AcDbObjectId> chosen;
    if (modeText == L"A" || modeText == L"X") {
        for (const AcDbObjectId& id : Selectable())
            if (PassesFilter(id, filter)) chosen.push_back(id);
        if (chosen.empty()) return RTERROR;
    } else if (modeText.empty() || modeText == L":$") {
        std::wstring addPrompt = L"Select objects: ", removePrompt = L"Remove objects: ";
        if (modeText == L":$") {
            const auto* prompts = static_cast<const ACHAR* const*>(point1);
            if (!prompts || !prompts[0] || !prompts[1]) return RTERROR;
            addPrompt = prompts[0];
            removePrompt = prompts[1];
        }
        const int rc = Interactive(addPrompt, removePrompt, filter, chosen);
        if (rc != RTNORM) return rc;
    } else {
        kvconsole::Write(L"\nThis host selects with no mode, \":$\", \"A\" or \"X\" only.\n");
        return RTERROR;
    }
    selectionSet[0] = StoreSet(std::move(chosen));
    return RTNORM;
}

int acedSSLength(const ads_name selectionSet, int32_t* length) {
    const auto it = Sets().find(selectionSet ? selectionSet[0] : 0);
    if (it == Sets().end() || !length) return RTERROR;
    *length = static_cast<int32_t>(it->second.size());
    return RTNORM;
}

int acedSSName(const ads_name selectionSet, int32_t index, ads_name entity) {
    const auto it = Sets().find(selectionSet ? selectionSet[0] : 0);
    if (it == Sets().end() || !entity || index < 0 || static_cast<size_t>(index) >= it->second.size())
        return RTERROR;
    acdbGetAdsName(entity, it->second[static_cast<size_t>(index)]);
    return RTNORM;
}

int acedSSFree(const ads_name selectionSet) {
    return Sets().erase(selectionSet ? selectionSet[0] : 0) ? RTNORM : RTERROR;
}

int acedEntSel(const ACHAR* prompt, ads_name entity, ads_point point) {
    std::wstring line;
    if (!kvconsole::ReadLine(prompt ? prompt : L"\nSelect object: ", line)) return RTCAN;
    const std::vector<std::wstring> words = Words(line);
    if (!words.empty() && IsCancel(words[0])) return RTCAN;
    AcDbObjectId id;
    if (words.size() == 1) {
        const std::wstring upper = Upper(words[0]);
        if (upper == L"L" || upper == L"LAST") {
            const std::vector<AcDbObjectId> all = Selectable();
            if (!all.empty()) id = all.back();
        } else {
            id = ByHandle(words[0]);
        }
    }
    // Anything else is a pick in empty space.
    if (id.isNull()) return RTERROR;
    acdbGetAdsName(entity, id);
    if (point) point[0] = point[1] = point[2] = 0.0;
    return RTNORM;
}

int acdbEntDel(const ads_name entity) {
    AcDbObjectId id;
    if (!entity || acdbGetObjectId(id, entity) != Acad::eOk) return RTERROR;
    AcDbObject* object = nullptr;
    if (id.isNull() || !id.stub()->object || !AcDbEntity::cast(id.stub()->object.get())) return RTERROR;
    if (acdbOpenAcDbObject(object, id, AcDb::kForWrite, true) != Acad::eOk) return RTERROR;
    // As the host does: deleting a deleted entity brings it back.
    const Acad::ErrorStatus es = object->erase(!object->isErased());
    object->close();
    return es == Acad::eOk ? RTNORM : RTERROR;
}
