// The registry as a REGEDIT4 text file: "[HKEY_CURRENT_USER\Key]" sections,
// "Name"="text" and "Name"=dword:0000000a values. Each call reads the file
// and each change writes it whole to a temporary file renamed over the old
// one, so a reader never sees half a file. Lines this stand-in does not
// understand (other value kinds, comments) are kept as they are and read as
// missing values; a file without the REGEDIT4 header is never overwritten.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kvfiles.h"
#include "kvregistry.h"
#include "utf8.h"
#include "windows.h"

namespace {

struct Value {
    enum Kind { String, Dword, Unreadable } kind = Unreadable;
    std::wstring name;
    std::wstring text;
    DWORD number = 0;
    std::string line; // the line as read, written back for unreadable values
};

struct Section {
    std::wstring path;
    std::vector<Value> values;
};

struct Hive {
    enum State { Usable, NotARegistryFile, Unreadable } state = Unreadable;
    std::string problem; // why it is not usable
    std::vector<std::string> prelude;
    std::vector<Section> sections;
};

// Why the last change could not be stored, for the library that reports it.
std::string& LastFileError() {
    static std::string text;
    return text;
}

LONG Refuse(const std::string& file, const std::string& why, LONG code) {
    LastFileError() = file + ": " + why;
    return code;
}

bool SameText(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (towupper(static_cast<wint_t>(a[i])) != towupper(static_cast<wint_t>(b[i]))) return false;
    return true;
}

std::string Trimmed(std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
    size_t start = 0;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
        ++start;
    return line.substr(start);
}

// A quoted text with \\ and \" escapes; pos ends after the closing quote.
bool ParseQuoted(const std::string& line, size_t& pos, std::string& out) {
    if (pos >= line.size() || line[pos] != '"') return false;
    out.clear();
    for (++pos; pos < line.size(); ++pos) {
        const char c = line[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c == '\\') {
            if (++pos >= line.size()) return false;
            out.push_back(line[pos]);
        } else {
            out.push_back(c);
        }
    }
    return false;
}

Value ParseValue(const std::string& line) {
    Value value;
    value.line = line;
    size_t pos = 0;
    std::string name;
    if (line[0] == '@') {
        pos = 1;
    } else if (!ParseQuoted(line, pos, name)) {
        return value;
    }
    value.name = kvwin32::FromUtf8(name);
    if (pos >= line.size() || line[pos] != '=') return value;
    ++pos;
    const std::string data = line.substr(pos);
    if (!data.empty() && data[0] == '"') {
        std::string text;
        size_t at = 0;
        if (ParseQuoted(data, at, text) && at == data.size()) {
            value.kind = Value::String;
            value.text = kvwin32::FromUtf8(text);
        }
    } else if (data.compare(0, 6, "dword:") == 0 && data.size() > 6 && data.size() <= 14) {
        char* end = nullptr;
        const unsigned long number = std::strtoul(data.c_str() + 6, &end, 16);
        if (*end == '\0' && std::strspn(data.c_str() + 6, "0123456789abcdefABCDEF") == data.size() - 6) {
            value.kind = Value::Dword;
            value.number = static_cast<DWORD>(number);
        }
    }
    return value;
}

Hive LoadHive(const std::string& path) {
    Hive hive;
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) {
            hive.state = Hive::Usable;
            return hive;
        }
        hive.problem = std::strerror(errno);
        return hive;
    }
    if (!S_ISREG(info.st_mode)) {
        hive.problem = S_ISDIR(info.st_mode) ? "it is a folder, not a file" : "it is not a regular file";
        return hive;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        hive.problem = std::string("cannot read it: ") + std::strerror(errno);
        return hive;
    }
    std::string line;
    if (!std::getline(in, line) || Trimmed(line) != "REGEDIT4") {
        hive.state = Hive::NotARegistryFile;
        hive.problem = "it does not begin with REGEDIT4, so it is no registry file this host overwrites";
        return hive;
    }
    hive.state = Hive::Usable;
    Section* current = nullptr;
    std::string pending;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Continuation lines keep their indentation.
        if (pending.empty()) line = Trimmed(line);
        // A value continued on the next line (long hex values) is one unreadable value.
        if (!pending.empty()) {
            pending += "\n" + line;
            if (!line.empty() && line.back() == '\\') continue;
            line.swap(pending);
            pending.clear();
        } else if (!line.empty() && line.back() == '\\' && line[0] != '[') {
            pending = line;
            continue;
        }
        if (line.empty()) continue;
        if (line.front() == '[' && line.back() == ']') {
            hive.sections.push_back(Section{kvwin32::FromUtf8(line.substr(1, line.size() - 2)), {}});
            current = &hive.sections.back();
        } else if (current) {
            current->values.push_back(ParseValue(line));
        } else {
            hive.prelude.push_back(line);
        }
    }
    if (!pending.empty() && current) current->values.push_back(ParseValue(pending));
    return hive;
}

std::string Quoted(const std::wstring& text) {
    std::string out = "\"";
    for (char c : kvwin32::ToUtf8(text)) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out + "\"";
}

bool MakeFolders(const std::string& file) {
    for (size_t slash = file.find('/', 1); slash != std::string::npos; slash = file.find('/', slash + 1)) {
        const std::string folder = file.substr(0, slash);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

LONG SaveHive(const Hive& hive, const std::string& path) {
    std::string text = "REGEDIT4\r\n";
    for (const std::string& line : hive.prelude)
        text += line + "\r\n";
    for (const Section& section : hive.sections) {
        text += "\r\n[" + kvwin32::ToUtf8(section.path) + "]\r\n";
        for (const Value& value : section.values) {
            const std::string name = value.name.empty() ? "@" : Quoted(value.name);
            if (value.kind == Value::String) {
                text += name + "=" + Quoted(value.text) + "\r\n";
            } else if (value.kind == Value::Dword) {
                char digits[16];
                std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(value.number));
                text += name + "=dword:" + digits + "\r\n";
            } else {
                std::string line = value.line;
                for (size_t at = 0; (at = line.find('\n', at)) != std::string::npos; at += 2)
                    line.replace(at, 1, "\r\n");
                text += line + "\r\n";
            }
        }
    }
    if (!MakeFolders(path))
        return Refuse(path, std::string("cannot make its folder: ") + std::strerror(errno),
                      ERROR_PATH_NOT_FOUND);
    kvwin32::FileReplacement file;
    std::string error;
    // Settings are the user's own: a new file is private.
    if (!file.begin(path, error, 0600)) {
        LastFileError() = error;
        return ERROR_ACCESS_DENIED;
    }
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = write(file.fd(), text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Refuse(path, std::strerror(n < 0 ? errno : EIO), ERROR_WRITE_FAULT);
        written += static_cast<size_t>(n);
    }
    if (!file.commit(error)) {
        LastFileError() = error;
        return ERROR_WRITE_FAULT;
    }
    return ERROR_SUCCESS;
}

const wchar_t* RootName(HKEY root) {
    if (root == HKEY_CURRENT_USER) return L"HKEY_CURRENT_USER";
    if (root == HKEY_LOCAL_MACHINE) return L"HKEY_LOCAL_MACHINE";
    if (root == HKEY_CLASSES_ROOT) return L"HKEY_CLASSES_ROOT";
    return nullptr;
}

// Open keys, by handle; the handle is the address of the key's full path.
std::map<HKEY, std::unique_ptr<std::wstring>>& OpenKeys() {
    static std::map<HKEY, std::unique_ptr<std::wstring>> keys;
    return keys;
}

bool KeyPath(HKEY key, const wchar_t* subKey, std::wstring& path) {
    if (const wchar_t* root = RootName(key)) {
        path = root;
    } else {
        auto it = OpenKeys().find(key);
        if (it == OpenKeys().end()) return false;
        path = *it->second;
    }
    std::wstring part;
    for (const wchar_t* p = subKey ? subKey : L"";; ++p) {
        if (*p == L'\\' || *p == L'\0') {
            if (!part.empty()) path += L"\\" + part;
            part.clear();
            if (!*p) break;
        } else {
            part.push_back(*p);
        }
    }
    return true;
}

Section* FindSection(Hive& hive, const std::wstring& path) {
    for (Section& section : hive.sections)
        if (SameText(section.path, path)) return &section;
    return nullptr;
}

// A key exists when it has a section or a section lies below it.
bool KeyExists(Hive& hive, const std::wstring& path) {
    for (const Section& section : hive.sections)
        if (SameText(section.path, path) ||
            (section.path.size() > path.size() && section.path[path.size()] == L'\\' &&
             SameText(section.path.substr(0, path.size()), path)))
            return true;
    return false;
}

HKEY NewHandle(const std::wstring& path) {
    auto owned = std::make_unique<std::wstring>(path);
    HKEY handle = reinterpret_cast<HKEY>(owned.get());
    OpenKeys()[handle] = std::move(owned);
    return handle;
}

} // namespace

namespace kvwin32 {

std::string RegistryFileError() {
    return LastFileError();
}

std::string RegistryFilePath() {
    if (const char* path = std::getenv("CADHOST_REGISTRY"); path && *path) return path;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return std::string(config) + "/cadhost/registry.reg";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/cadhost/registry.reg";
}

} // namespace kvwin32

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM, void*, PHKEY result,
                     LPDWORD disposition) {
    if (!result) return ERROR_INVALID_PARAMETER;
    std::wstring path;
    if (!KeyPath(key, subKey, path)) return ERROR_INVALID_HANDLE;
    const std::string file = kvwin32::RegistryFilePath();
    Hive hive = LoadHive(file);
    if (hive.state == Hive::NotARegistryFile) return Refuse(file, hive.problem, ERROR_INVALID_DATA);
    if (hive.state != Hive::Usable) return Refuse(file, hive.problem, ERROR_ACCESS_DENIED);
    const bool existed = KeyExists(hive, path);
    if (!existed) {
        hive.sections.push_back(Section{path, {}});
        if (const LONG rc = SaveHive(hive, file); rc != ERROR_SUCCESS) return rc;
    }
    if (disposition) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    *result = NewHandle(path);
    return ERROR_SUCCESS;
}

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM, PHKEY result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    std::wstring path;
    if (!KeyPath(key, subKey, path)) return ERROR_INVALID_HANDLE;
    Hive hive = LoadHive(kvwin32::RegistryFilePath());
    if (hive.state != Hive::Usable || !KeyExists(hive, path)) return ERROR_FILE_NOT_FOUND;
    *result = NewHandle(path);
    return ERROR_SUCCESS;
}

LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
    std::wstring path;
    if (!KeyPath(key, nullptr, path)) return ERROR_INVALID_HANDLE;
    if (data && !dataSize) return ERROR_INVALID_PARAMETER;
    Hive hive = LoadHive(kvwin32::RegistryFilePath());
    Section* section = hive.state == Hive::Usable ? FindSection(hive, path) : nullptr;
    if (!section) return ERROR_FILE_NOT_FOUND;
    const std::wstring name = valueName ? valueName : L"";
    for (const Value& value : section->values) {
        if (value.kind == Value::Unreadable || !SameText(value.name, name)) continue;
        std::vector<BYTE> bytes;
        if (value.kind == Value::String) {
            const auto* begin = reinterpret_cast<const BYTE*>(value.text.c_str());
            bytes.assign(begin, begin + (value.text.size() + 1) * sizeof(wchar_t));
        } else {
            const auto* begin = reinterpret_cast<const BYTE*>(&value.number);
            bytes.assign(begin, begin + sizeof value.number);
        }
        if (type) *type = value.kind == Value::String ? REG_SZ : REG_DWORD;
        const DWORD available = dataSize ? *dataSize : 0;
        if (dataSize) *dataSize = static_cast<DWORD>(bytes.size());
        if (!data) return ERROR_SUCCESS;
        if (available < bytes.size()) return ERROR_MORE_DATA;
        std::memcpy(data, bytes.data(), bytes.size());
        return ERROR_SUCCESS;
    }
    return ERROR_FILE_NOT_FOUND;
}

LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
    std::wstring path;
    if (!KeyPath(key, nullptr, path)) return ERROR_INVALID_HANDLE;
    Value value;
    value.name = valueName ? valueName : L"";
    if (type == REG_DWORD && data && dataSize == sizeof(DWORD)) {
        value.kind = Value::Dword;
        std::memcpy(&value.number, data, sizeof(DWORD));
    } else if (type == REG_SZ && data && dataSize >= sizeof(wchar_t)) {
        value.kind = Value::String;
        const auto* text = reinterpret_cast<const wchar_t*>(data);
        value.text.assign(text, wcsnlen(text, dataSize / sizeof(wchar_t)));
        if (value.text.find_first_of(L"\r\n") != std::wstring::npos) return ERROR_INVALID_PARAMETER;
    } else {
        return ERROR_INVALID_PARAMETER;
    }
    const std::string file = kvwin32::RegistryFilePath();
    Hive hive = LoadHive(file);
    if (hive.state == Hive::NotARegistryFile) return Refuse(file, hive.problem, ERROR_INVALID_DATA);
    if (hive.state != Hive::Usable) return Refuse(file, hive.problem, ERROR_ACCESS_DENIED);
    Section* section = FindSection(hive, path);
    if (!section) {
        hive.sections.push_back(Section{path, {}});
        section = &hive.sections.back();
    }
    bool replaced = false;
    for (Value& old : section->values)
        if (SameText(old.name, value.name)) {
            if (!replaced) old = value;
            replaced = true;
        }
    if (!replaced) section->values.push_back(value);
    return SaveHive(hive, file);
}

LONG RegCloseKey(HKEY key) {
    if (RootName(key)) return ERROR_SUCCESS;
    return OpenKeys().erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
