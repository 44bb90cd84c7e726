/*
 * Serves resources that modules compile in as arrays of ModuleResource entries. Each array joins a
 * process-wide list through a ResourceRegistration object, which appends it on construction and
 * removes it on destruction. FindResourceW ties a module handle to arrays by asking the dynamic
 * loader which loaded object maps each array's storage. The handle it returns points straight at
 * the matching entry, so LoadResource and SizeofResource read that entry's data and size, and
 * LockResource hands back its argument unchanged.
 */
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cwchar>
#include <vector>

#include "winresource.h"

namespace {

struct Registered {
    const kvwin32::ModuleResource* resources;
    int count;
};

// A function-local static is built on first use, so registrations made from other files' static
// initialisers find it ready whatever their order.
std::vector<Registered>& Registry() {
    static std::vector<Registered> registry;
    return registry;
}

// The loader's record of the module that maps an address.
const link_map* ModuleOfAddress(const void* address) {
    Dl_info info;
    link_map* map = nullptr;
    // With RTLD_DL_LINKMAP, dladdr1 stores the link_map of the object that contains the address; a
    // zero result means no loaded object maps it.
    if (!dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP)) return nullptr;
    return map;
}

const link_map* ModuleOfHandle(HMODULE module) {
    // A null module stands for the main program, whose handle dlopen with RTLD_NOLOAD returns
    // without loading anything.
    void* handle = module ? static_cast<void*>(module) : dlopen(nullptr, RTLD_NOW | RTLD_NOLOAD);
    link_map* map = nullptr;
    if (!handle || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0) return nullptr;
    return map;
}

bool SameName(LPCWSTR a, LPCWSTR b) {
    // Integer names are compared by value and never equal a text name; text names compare
    // case-insensitively.
    if (IS_INTRESOURCE(a) || IS_INTRESOURCE(b)) return a == b;
    return _wcsicmp(a, b) == 0;
}

} // namespace

namespace kvwin32 {

ResourceRegistration::ResourceRegistration(const ModuleResource* resources, int count)
    : m_resources(resources) {
    // Removal in the destructor matches by array pointer, so every entry for the same array goes
    // at once.
    Registry().push_back({resources, count});
}

ResourceRegistration::~ResourceRegistration() {
    auto& registry = Registry();
    registry.erase(std::remove_if(registry.begin(), registry.end(),
                                  [this](const Registered& r) { return r.resources == m_resources; }),
                   registry.end());
}

} // namespace kvwin32

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
    const link_map* wanted = ModuleOfHandle(module);
    if (!wanted || !name || !type) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    bool typeSeen = false;
    for (const Registered& r : Registry()) {
        // Only arrays stored inside the wanted module count, and the first match in registration
        // order wins.
        if (ModuleOfAddress(r.resources) != wanted) continue;
        for (int i = 0; i < r.count; ++i) {
            const kvwin32::ModuleResource& resource = r.resources[i];
            if (!SameName(resource.type, type)) continue;
            typeSeen = true;
            if (SameName(resource.name, name))
                return reinterpret_cast<HRSRC>(const_cast<kvwin32::ModuleResource*>(&resource));
        }
    }
    SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    if (!resource) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    // The data is whatever the entry points at, for instance a DialogTemplate object.
    return const_cast<void*>(reinterpret_cast<const kvwin32::ModuleResource*>(resource)->data);
}

LPVOID LockResource(HGLOBAL data) {
    return data;
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
    return resource ? reinterpret_cast<const kvwin32::ModuleResource*>(resource)->size : 0;
}
