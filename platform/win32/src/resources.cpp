/*
 * Reads resources from the module's own file: it finds the ELF64 section named ".kvrsrc", parses
 * its table of typed, numbered entries, and serves them through LoadStringW, the
 * version-information calls and the find/load resource calls. Every call opens and parses the file
 * again. Anything handed out by pointer is copied into a process-lifetime map, so it outlives the
 * parse that produced it. Version data becomes a flat block of wide texts that VerQueryValueW
 * walks.
 */
#include <elf.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kvformat.h"
#include "utf8.h"
#include "windows.h"
#include "winresource.h"

namespace {

struct Resource {
    uint32_t type;
    uint32_t id;
    uint32_t language;
    std::string data;
};

// Host byte order; the caller must ensure four bytes exist at the offset.
uint32_t ReadU32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// The ".kvrsrc" section of an ELF file; empty when there is none.
std::string ResourceSection(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    Elf64_Ehdr header;
    // Accepts only a 64-bit ELF whose section header size matches Elf64_Shdr and whose name-table
    // index lies within the section count.
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shstrndx >= header.e_shnum)
        return {};
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    in.seekg(static_cast<std::streamoff>(header.e_shoff));
    if (!in.read(reinterpret_cast<char*>(sections.data()),
                 static_cast<std::streamsize>(sections.size() * sizeof(Elf64_Shdr))))
        return {};
    const Elf64_Shdr& names = sections[header.e_shstrndx];
    std::string nameTable(names.sh_size, '\0');
    in.seekg(static_cast<std::streamoff>(names.sh_offset));
    if (!in.read(nameTable.data(), static_cast<std::streamsize>(nameTable.size()))) return {};
    for (const Elf64_Shdr& section : sections) {
        // Names are offsets into the name table, bounds-checked first; c_str's terminator stops
        // strcmp even if the last name lacks one.
        if (section.sh_name >= nameTable.size() ||
            std::strcmp(nameTable.c_str() + section.sh_name, ".kvrsrc") != 0)
            continue;
        std::string data(section.sh_size, '\0');
        in.seekg(static_cast<std::streamoff>(section.sh_offset));
        if (!in.read(data.data(), static_cast<std::streamsize>(data.size()))) return {};
        // The first section with that name wins.
        return data;
    }
    return {};
}

// Resources of a module file; a damaged table yields what came before the damage.
std::vector<Resource> ReadResources(const std::string& path) {
    const std::string section = ResourceSection(path);
    std::vector<Resource> resources;
    // Layout: the eight-byte magic, a 32-bit count, then per entry four 32-bit words (type, id,
    // language, size) followed by the data.
    if (section.size() < 12 || section.compare(0, 8, "KVRSRC01") != 0) return resources;
    const uint32_t count = ReadU32(section, 8);
    size_t at = 12;
    for (uint32_t i = 0; i < count && at + 16 <= section.size(); ++i) {
        Resource r{ReadU32(section, at), ReadU32(section, at + 4), ReadU32(section, at + 8), {}};
        const uint32_t size = ReadU32(section, at + 12);
        at += 16;
        // Comparing against the bytes left, rather than adding size to the offset, keeps a huge
        // size from wrapping around.
        if (size > section.size() - at) break;
        r.data = section.substr(at, size);
        // Data is padded to a multiple of four: size 5 advances 8, size 8 advances 8.
        at += (size + 3u) & ~3u;
        resources.push_back(std::move(r));
    }
    return resources;
}

std::string ModulePath(HINSTANCE instance) {
    wchar_t path[4096];
    const DWORD n = GetModuleFileNameW(instance, path, 4096);
    // A zero count is failure and 4096 or more is taken as truncated; the empty path then makes
    // ReadResources find nothing.
    return n == 0 || n >= 4096 ? std::string() : kvwin32::ToPosixPath(path);
}

// Texts handed out by pointer stay valid for the life of the process.
std::map<std::pair<std::string, UINT>, std::wstring>& StringCache() {
    static std::map<std::pair<std::string, UINT>, std::wstring> cache;
    return cache;
}

// The block GetFileVersionInfoW hands out: the VS_FIXEDFILEINFO, then
// pairs of zero-terminated wide texts: "\StringFileInfo\block\key", value.
std::vector<wchar_t> VersionBlock(const std::string& path) {
    for (const Resource& r : ReadResources(path)) {
        // The first 16 bytes are eight 16-bit numbers, four for the file version and four for the
        // product version; each pair fills one DWORD, high word first.
        if (r.type != RT_VERSION || r.data.size() < 16) continue;
        uint16_t v[8];
        std::memcpy(v, r.data.data(), 16);
        VS_FIXEDFILEINFO fixed = {};
        fixed.dwSignature = 0xFEEF04BD;
        fixed.dwStrucVersion = 0x00010000;
        fixed.dwFileVersionMS = (static_cast<DWORD>(v[0]) << 16) | v[1];
        fixed.dwFileVersionLS = (static_cast<DWORD>(v[2]) << 16) | v[3];
        fixed.dwProductVersionMS = (static_cast<DWORD>(v[4]) << 16) | v[5];
        fixed.dwProductVersionLS = (static_cast<DWORD>(v[6]) << 16) | v[7];
        fixed.dwFileOS = 0x4;
        fixed.dwFileType = 0x2;
        // With a 4-byte wchar_t, the 52-byte fixed structure fills 13 elements; the one extra zero
        // element separates it from the list, and VerQueryValueW skips the same count.
        std::vector<wchar_t> block(sizeof fixed / sizeof(wchar_t) + 1, L'\0');
        std::memcpy(block.data(), &fixed, sizeof fixed);
        size_t start = 16;
        // Each later line is "block<TAB>name<TAB>value"; lines without two tabs are skipped, and
        // the last line may lack a newline.
        while (start < r.data.size()) {
            size_t end = r.data.find('\n', start);
            if (end == std::string::npos) end = r.data.size();
            const std::string line = r.data.substr(start, end - start);
            start = end + 1;
            const size_t tab1 = line.find('\t');
            const size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
            if (tab2 == std::string::npos) continue;
            const std::string blockName = line.substr(0, tab1);
            const std::string name = line.substr(tab1 + 1, tab2 - tab1 - 1);
            std::wstring key;
            std::wstring value;
            if (blockName == "VarFileInfo") {
                // Binary: the language and code page as two 16-bit words.
                key = kvwin32::FromUtf8("\\VarFileInfo\\" + name);
                unsigned long language = 0, codePage = 0;
                // %li takes decimal, 0x hex or octal, and unparsed fields stay 0. The pair is
                // packed into one wchar_t, language low and code page high, for example 0x409 and
                // 1200 giving 0x04B00409.
                std::sscanf(line.c_str() + tab2 + 1, "%li %li", &language, &codePage);
                value.push_back(static_cast<wchar_t>((language & 0xFFFF) | ((codePage & 0xFFFF) << 16)));
            } else {
                key = kvwin32::FromUtf8("\\StringFileInfo\\" + blockName + "\\" + name);
                value = kvwin32::FromUtf8(line.substr(tab2 + 1));
            }
            block.insert(block.end(), key.begin(), key.end());
            block.push_back(L'\0');
            block.insert(block.end(), value.begin(), value.end());
            block.push_back(L'\0');
        }
        // This extra zero gives an empty key, which ends VerQueryValueW's walk.
        block.push_back(L'\0'); // an empty key ends the list
        return block;
    }
    // An empty block means no version resource; callers report it as ERROR_FILE_NOT_FOUND.
    return {};
}

} // namespace

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax) {
    if (!buffer) return 0;
    const std::string path = ModulePath(instance);
    for (const Resource& r : ReadResources(path)) {
        if (r.type != RT_STRING || r.id != id) continue;
        // Caching by path and id keeps the text alive after this call, which matters for the
        // pointer handed out below.
        std::wstring& text = StringCache()[{path, id}];
        text = kvwin32::FromUtf8(r.data);
        // When bufferMax is 0, the buffer is taken as a place to store a read-only pointer to the
        // text, and the return value is its length without a terminator.
        if (bufferMax == 0) {
            *reinterpret_cast<const wchar_t**>(buffer) = text.c_str();
            return static_cast<int>(text.size());
        }
        // For a positive bufferMax, at most bufferMax-1 characters are copied plus a terminator: a
        // 10-character text with bufferMax 4 copies 3 and returns 3.
        const size_t n = std::min(text.size(), static_cast<size_t>(bufferMax - 1));
        std::wmemcpy(buffer, text.data(), n);
        buffer[n] = L'\0';
        return static_cast<int>(n);
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    if (bufferMax > 0) buffer[0] = L'\0';
    return 0;
}

DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle) {
    if (handle) *handle = 0;
    if (!fileName) return 0;
    const std::vector<wchar_t> block = VersionBlock(kvwin32::ToPosixPath(fileName));
    if (block.empty()) SetLastError(ERROR_FILE_NOT_FOUND);
    // The size is in bytes and is 0 on failure. The whole block is built just to measure it, and
    // GetFileVersionInfoW builds it again.
    return static_cast<DWORD>(block.size() * sizeof(wchar_t));
}

BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD, DWORD size, LPVOID data) {
    if (!fileName || !data) return FALSE;
    const std::vector<wchar_t> block = VersionBlock(kvwin32::ToPosixPath(fileName));
    // size is in bytes, as GetFileVersionInfoSizeW reports it.
    if (block.empty() || size < block.size() * sizeof(wchar_t)) {
        SetLastError(block.empty() ? ERROR_FILE_NOT_FOUND : ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(data, block.data(), block.size() * sizeof(wchar_t));
    return TRUE;
}

BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length) {
    if (!block || !subBlock || !buffer || !length) return FALSE;
    const auto* words = static_cast<const wchar_t*>(block);
    // The root query "\" yields the VS_FIXEDFILEINFO at the start of the block.
    if (std::wcscmp(subBlock, L"\\") == 0) {
        *buffer = const_cast<void*>(block);
        *length = sizeof(VS_FIXEDFILEINFO);
        return TRUE;
    }
    const wchar_t* p = words + sizeof(VS_FIXEDFILEINFO) / sizeof(wchar_t) + 1;
    while (*p) {
        const wchar_t* key = p;
        const wchar_t* value = key + std::wcslen(key) + 1;
        // A key must match a whole path such as "\StringFileInfo\<block>\<name>", ignoring case.
        if (_wcsicmp(key, subBlock) == 0) {
            *buffer = const_cast<wchar_t*>(value);
            const bool binary = _wcsnicmp(key, L"\\VarFileInfo\\", 13) == 0;
            *length = binary ? 4u : static_cast<UINT>(std::wcslen(value) + 1);
            return TRUE;
        }
        p = value + std::wcslen(value) + 1;
    }
    // A missing key returns FALSE without setting a last error.
    return FALSE;
}

// ---- Resources by type and name -------------------------------------------------

namespace {

// Resources handed out by handle stay loaded until the process ends, as
// those of a module that is never unloaded do.
std::map<std::pair<std::string, std::pair<uint32_t, uint32_t>>, Resource>& LoadedResources() {
    static std::map<std::pair<std::string, std::pair<uint32_t, uint32_t>>, Resource> loaded;
    return loaded;
}

} // namespace

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
    // Only numeric types are looked up; a text type is reported as type not found.
    if (!name || !type || !IS_INTRESOURCE(type)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    const uint32_t wantedType = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(type));
    const uint32_t wantedId = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(name));
    const std::string path = ModulePath(module);
    bool typeSeen = false;
    for (Resource& r : ReadResources(path)) {
        if (r.type != wantedType) continue;
        typeSeen = true;
        // The compiler names resources by number only.
        if (!IS_INTRESOURCE(name) || r.id != wantedId) continue;
        Resource& kept = LoadedResources()[{path, {wantedType, wantedId}}];
        // The copy is stored only while the entry is empty, so a handle given out earlier keeps
        // pointing at the same bytes.
        if (kept.data.empty()) kept = std::move(r);
        return reinterpret_cast<HRSRC>(&kept);
    }
    SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    if (!resource) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<Resource*>(resource)->data.data();
}

LPVOID LockResource(HGLOBAL data) {
    return data;
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
    // Size in bytes of the kept copy.
    return resource ? static_cast<DWORD>(reinterpret_cast<Resource*>(resource)->data.size()) : 0;
}
