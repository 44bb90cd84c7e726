// Picking and class-filtered selection.
#include <cwchar>
#include <vector>

#include "object_guards.h"

namespace {

const int PromptBufferLength = 255;

// The two prompt buffers of a ":$" selection. A caller's prompt longer than
// a buffer holds is cut to its first 254 characters.
struct SelectionPrompts {
    explicit SelectionPrompts(const CString& prompt) {
        std::wcsncpy(add, prompt, PromptBufferLength - 1);
        add[PromptBufferLength - 1] = L'\0';
        std::wcsncpy(remove, L"Remove objects", PromptBufferLength - 1);
        remove[PromptBufferLength - 1] = L'\0';
        pointers[0] = add;
        pointers[1] = remove;
    }
    ACHAR add[PromptBufferLength];
    ACHAR remove[PromptBufferLength];
    const ACHAR* pointers[2];
};

int GetSelection(const CString& prompt, ads_name set) {
    if (prompt.IsEmpty()) return acedSSGet(nullptr, nullptr, nullptr, nullptr, set);
    SelectionPrompts prompts(prompt);
    return acedSSGet(L":$", prompts.pointers, nullptr, nullptr, set);
}

// The ids of the set's entries the host can name, in order; frees the set.
std::vector<AcDbObjectId> TakeSetIds(const ads_name set) {
    std::vector<AcDbObjectId> ids;
    int32_t length = 0;
    acedSSLength(set, &length);
    for (int32_t i = 0; i < length; ++i) {
        ads_name entity;
        AcDbObjectId id;
        if (acedSSName(set, i, entity) == RTNORM && acdbGetObjectId(id, entity) == Acad::eOk)
            ids.push_back(id);
    }
    acedSSFree(set);
    return ids;
}

} // namespace

int FindString(CStringArray* strings, CString text) {
    for (int i = 0; i < strings->GetSize(); ++i)
        if (strings->GetAt(i).Compare(text) == 0) return i;
    return -1;
}

int SelectEntitiesOfClass(CString& prompt, int highlight, ClassNameFilter* filter,
                          AcArray<AcDbObjectId>* ids) {
    ads_name set;
    if (GetSelection(prompt, set) != RTNORM) {
        UtilityErrorText = L"No entities selected";
        return 0;
    }
    int filteredOut = 0;
    for (const AcDbObjectId& id : TakeSetIds(set)) {
        const OpenedObject<AcDbEntity> entity(id, AcDb::kForRead);
        if (!entity.ok()) continue;
        if (FindString(filter, entity->isA()->name()) < 0) {
            ++filteredOut;
        } else {
            ids->append(id);
            if (highlight) entity->highlight(AcDbFullSubentPath(), false);
        }
    }
    if (filteredOut > 0) acutPrintf(L"%d object(s) were filtered out\n", filteredOut);
    if (ids->length() > 0) return 1;
    UtilityErrorText = L"No valid objects selected";
    return 0;
}

int SelectEntities(CString& prompt, int highlight, AcArray<AcDbObjectId>* ids) {
    ads_name set;
    if (GetSelection(prompt, set) != RTNORM) {
        UtilityErrorText = L"No entities selected";
        return 0;
    }
    for (const AcDbObjectId& id : TakeSetIds(set)) {
        ids->append(id);
        if (highlight) HighlightEntity(id);
    }
    if (ids->length() > 0) return 1;
    UtilityErrorText = L"No objects selected";
    return 0;
}

int SelectAll(AcArray<AcDbObjectId>* ids) {
    ads_name set;
    if (acedSSGet(L"A", nullptr, nullptr, nullptr, set) != RTNORM) {
        UtilityErrorText = L"Drawing empty";
        return 0;
    }
    ids->removeAll();
    for (const AcDbObjectId& id : TakeSetIds(set))
        ids->append(id);
    return 1;
}

int SelectPoints(AcArray<AcGePoint3d>* points) {
    SelectionPrompts prompts(L"Select points: ");
    resbuf filter{};
    filter.rbnext = nullptr;
    filter.restype = 0;
    wchar_t pointType[] = L"POINT";
    filter.resval.rstring = pointType;
    ads_name set;
    if (acedSSGet(L":$", prompts.pointers, nullptr, &filter, set) != RTNORM) {
        UtilityErrorText = L"No entities selected";
        return 0;
    }
    for (const AcDbObjectId& id : TakeSetIds(set)) {
        const OpenedObject<AcDbEntity> entity(id, AcDb::kForRead);
        if (entity.ok() && std::wcscmp(entity->isA()->name(), L"AcDbPoint") == 0)
            points->append(static_cast<AcDbPoint*>(entity.get())->position());
    }
    return 1;
}

int PickEntity(CString& prompt, int highlight, AcDbObjectId& id, AcGePoint3d& point) {
    const CString shown = prompt.IsEmpty() ? CString(L"Select an object:") : prompt;
    for (;;) {
        ads_name entity;
        ads_point picked;
        const int rc = acedEntSel(shown, entity, picked);
        if (rc == RTCAN) {
            UtilityErrorText = L"Object selection cancelled";
            return 0;
        }
        if (rc == RTERROR) {
            acutPrintf(L"\nObject not selected\n");
            continue;
        }
        acdbGetObjectId(id, entity);
        point = AcGePoint3d(picked[0], picked[1], picked[2]);
        if (highlight == 1) HighlightEntity(id);
        return 1;
    }
}

int PickEntity(CString& prompt, int highlight, AcDbObjectId& id) {
    AcGePoint3d point;
    return PickEntity(prompt, highlight, id, point);
}

int PickEntityOfClass(CString& prompt, int highlight, ClassNameFilter* filter, AcDbObjectId& id,
                      AcGePoint3d& point) {
    for (;;) {
        if (!PickEntity(prompt, 0, id, point)) return 0;
        if (FindString(filter, GetEntityClassName(id)) >= 0) {
            if (highlight == 1) HighlightEntity(id);
            return 1;
        }
        acutPrintf(L"\nObject was filtered out\n");
    }
}

int PickEntityOfClass(CString& prompt, int highlight, ClassNameFilter* filter, AcDbObjectId& id) {
    AcGePoint3d point;
    return PickEntityOfClass(prompt, highlight, filter, id, point);
}

int PickEntityOfClass(CString& prompt, int highlight, CString className, AcDbObjectId& id,
                      AcGePoint3d& point) {
    ClassNameFilter filter;
    filter.Add(className);
    return PickEntityOfClass(prompt, highlight, &filter, id, point);
}

int PickEntityOfClass(CString& prompt, int highlight, CString className, AcDbObjectId& id) {
    AcGePoint3d point;
    return PickEntityOfClass(prompt, highlight, className, id, point);
}
