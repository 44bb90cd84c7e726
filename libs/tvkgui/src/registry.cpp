#include <charconv>
#include <cstring>
#include <cwctype>
#include <map>
#include <string>
#include <system_error>

#include "TVKGUI.h"
#include "kvconsole.h"
#include "kvregistry.h"
#include "utf8.h"

namespace {

// Values whose write failed. The user chose them, so they hold for the rest
// of the process and reads return them; a later successful write of the
// value takes its place in the registry.
struct UnsavedValue {
    bool isInt = true;
    int number = 0;
    double real = 0;
};

std::map<std::wstring, UnsavedValue>& Unsaved() {
    static std::map<std::wstring, UnsavedValue> values;
    return values;
}

// A value belongs to the registry file it could not be written to; key and
// value names match in any case, as in the registry.
std::wstring UnsavedKey(HKEY root, const CString& path, const CString& name) {
    std::wstring key = std::to_wstring(reinterpret_cast<uintptr_t>(root)) + L"\\" +
                       static_cast<const wchar_t*>(path) + L"\\" + static_cast<const wchar_t*>(name);
    for (wchar_t& c : key)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return kvwin32::FromUtf8(kvwin32::RegistryFilePath()) + L"|" + key;
}

const UnsavedValue* FindUnsaved(HKEY root, const CString& path, const CString& name) {
    const auto it = Unsaved().find(UnsavedKey(root, path, name));
    return it == Unsaved().end() ? nullptr : &it->second;
}

// Opens the key for one access and closes it on every path.
class OpenKey {
  public:
    OpenKey(HKEY root, const CString& path, bool create) {
        if (!root || path.IsEmpty()) return;
        const LONG rc = create ? RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                                                 nullptr, &m_key, nullptr)
                               : RegOpenKeyExW(root, path, 0, KEY_READ, &m_key);
        if (rc != ERROR_SUCCESS) m_key = nullptr;
    }
    ~OpenKey() {
        if (m_key) RegCloseKey(m_key);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    HKEY get() const { return m_key; }

  private:
    HKEY m_key = nullptr;
};

} // namespace

int TVKRegistry::SetKey(CString keyPath, int root) {
    m_keyPath = keyPath;
    m_root = root == 1 ? HKEY_CURRENT_USER : root == 2 ? HKEY_LOCAL_MACHINE : nullptr;
    return m_root && !m_keyPath.IsEmpty() ? 1 : 0;
}

int TVKRegistry::ReadInt(CString name, int defaultValue) {
    if (const UnsavedValue* unsaved = FindUnsaved(m_root, m_keyPath, name); unsaved && unsaved->isInt)
        return unsaved->number;
    OpenKey key(m_root, m_keyPath, false);
    if (!key.get()) return defaultValue;
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegQueryValueExW(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return defaultValue;
    return static_cast<int>(value);
}

double TVKRegistry::ReadFloat(CString name, double defaultValue) {
    if (const UnsavedValue* unsaved = FindUnsaved(m_root, m_keyPath, name); unsaved && !unsaved->isInt)
        return unsaved->real;
    OpenKey key(m_root, m_keyPath, false);
    if (!key.get()) return defaultValue;
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key.get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
        return defaultValue;
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return defaultValue;
    text.resize(std::wcslen(text.c_str()));
    // The whole text must be one number in the C locale, whatever the user's locale says.
    const std::string narrow = kvwin32::ToUtf8(text);
    double value = 0;
    const auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
    if (narrow.empty() || error != std::errc() || end != narrow.data() + narrow.size()) return defaultValue;
    return value;
}

int TVKRegistry::Stored(const CString& name, bool stored, bool isInt, int number, double real) {
    if (!m_root || m_keyPath.IsEmpty()) return 0;
    const std::wstring key = UnsavedKey(m_root, m_keyPath, name);
    if (stored) {
        Unsaved().erase(key);
        return 1;
    }
    Unsaved()[key] = UnsavedValue{isInt, number, real};
    // One message for a series of writes on one object (a dialog's OK).
    if (!m_reported) {
        kvconsole::Write(L"\nUnable to save the settings: " +
                         kvwin32::FromUtf8(kvwin32::RegistryFileError()) +
                         L"\nThe settings chosen hold until the program ends.\n");
        m_reported = true;
    }
    return 0;
}

int TVKRegistry::WriteInt(CString name, int value) {
    bool stored = false;
    {
        OpenKey key(m_root, m_keyPath, true);
        const DWORD data = static_cast<DWORD>(value);
        stored =
            key.get() && RegSetValueExW(key.get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                                        sizeof data) == ERROR_SUCCESS;
    }
    return Stored(name, stored, true, value, 0);
}

int TVKRegistry::WriteFloat(CString name, double value) {
    // The shortest text that reads back as the same double.
    char digits[64];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    if (error != std::errc()) return 0;
    const std::wstring text = kvwin32::FromUtf8(std::string(digits, end));
    bool stored = false;
    {
        OpenKey key(m_root, m_keyPath, true);
        stored = key.get() &&
                 RegSetValueExW(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }
    return Stored(name, stored, false, 0, value);
}
