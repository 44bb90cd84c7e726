#pragma once
// The MFC classes the plug-in uses: wide strings with the platform's printf
// rules, string arrays, window wrappers and the extension-module records.
#include <string>
#include <vector>

#include "windows.h"

#define MFC_API __attribute__((visibility("default")))

class MFC_API CObject {
  public:
    virtual ~CObject();

  protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

// A wide string. Unlike the platform's, it cannot be passed to a printf-style
// function as is: pass GetString() (or cast to LPCWSTR) for %s.
class MFC_API CString {
  public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString(const wchar_t* text);
    CString(const wchar_t* text, int length);
    CString(wchar_t ch, int repeat = 1);
    // Narrow text is taken as UTF-8.
    CString(const char* text);
    CString(const std::wstring& text) : m_text(text) {}
    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(const wchar_t* text);
    CString& operator=(const char* text);
    CString& operator=(wchar_t ch);

    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    const wchar_t* GetString() const { return m_text.c_str(); }
    operator const wchar_t*() const { return m_text.c_str(); }
    const std::wstring& str() const { return m_text; }

    // Out-of-range indexes give 0 from GetAt and are ignored by SetAt, where
    // the platform would stop the program.
    wchar_t GetAt(int index) const;
    void SetAt(int index, wchar_t ch);
    wchar_t operator[](int index) const { return GetAt(index); }

    CString& operator+=(const CString& other);
    CString& operator+=(const wchar_t* text);
    CString& operator+=(wchar_t ch);
    void Append(const wchar_t* text) { *this += text; }
    void AppendChar(wchar_t ch) { m_text.push_back(ch); }

    int Compare(const wchar_t* other) const;
    int CompareNoCase(const wchar_t* other) const;

    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;
    int Find(wchar_t ch, int start = 0) const;
    int Find(const wchar_t* sub, int start = 0) const;
    int ReverseFind(wchar_t ch) const;
    int Replace(wchar_t oldChar, wchar_t newChar);
    int Replace(const wchar_t* oldText, const wchar_t* newText);
    int Remove(wchar_t ch);
    int Insert(int index, const wchar_t* text);
    int Delete(int index, int count = 1);
    CString& MakeUpper();
    CString& MakeLower();
    CString& Trim();
    CString& TrimLeft();
    CString& TrimRight();

    // The platform's wide printf rules: %s takes a wide string, %d an int.
    void Format(const wchar_t* format, ...);
    void FormatV(const wchar_t* format, va_list args);
    void AppendFormat(const wchar_t* format, ...);

    // A writable buffer of at least minLength characters; ReleaseBuffer ends
    // the write (-1: at the first zero).
    wchar_t* GetBuffer(int minLength = 0);
    wchar_t* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

  private:
    std::wstring m_text;
};

MFC_API CString operator+(const CString& a, const CString& b);
MFC_API CString operator+(const CString& a, const wchar_t* b);
MFC_API CString operator+(const wchar_t* a, const CString& b);
MFC_API CString operator+(const CString& a, wchar_t b);
MFC_API bool operator==(const CString& a, const CString& b);
MFC_API bool operator==(const CString& a, const wchar_t* b);
MFC_API bool operator==(const wchar_t* a, const CString& b);
inline bool operator!=(const CString& a, const CString& b) {
    return !(a == b);
}
inline bool operator!=(const CString& a, const wchar_t* b) {
    return !(a == b);
}
inline bool operator!=(const wchar_t* a, const CString& b) {
    return !(a == b);
}
MFC_API bool operator<(const CString& a, const CString& b);

typedef CString CStringW;

class MFC_API CStringArray : public CObject {
  public:
    CStringArray() = default;
    CStringArray(const CStringArray&) = default;
    CStringArray& operator=(const CStringArray&) = default;

    int GetSize() const { return static_cast<int>(m_items.size()); }
    int GetCount() const { return GetSize(); }
    int GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return m_items.empty(); }
    // Grows with empty strings or cuts to the new size.
    void SetSize(int newSize);
    // Out-of-range indexes give an empty string from GetAt and are ignored by
    // SetAt, RemoveAt and InsertAt, where the platform would stop the program.
    const CString& GetAt(int index) const;
    void SetAt(int index, const wchar_t* text);
    CString& ElementAt(int index);
    const CString& operator[](int index) const { return GetAt(index); }
    CString& operator[](int index) { return ElementAt(index); }
    int Add(const wchar_t* text);
    int Add(const CString& text);
    int Append(const CStringArray& other);
    void Copy(const CStringArray& other) { m_items = other.m_items; }
    void InsertAt(int index, const wchar_t* text, int count = 1);
    void RemoveAt(int index, int count = 1);
    void RemoveAll() { m_items.clear(); }

  private:
    std::vector<CString> m_items;
    CString m_outOfRange;
};

// A window of the host, by handle. The host's windows are its console, so a
// CWnd only carries the handle that owns boxes and dialogs.
class MFC_API CWnd : public CObject {
  public:
    CWnd() = default;
    explicit CWnd(HWND handle) : m_hWnd(handle) {}
    // A wrapper that lives until the program ends, one per handle.
    static CWnd* FromHandle(HWND handle);
    HWND GetSafeHwnd() const { return m_hWnd; }
    int MessageBox(const wchar_t* text, const wchar_t* caption = nullptr, UINT type = MB_OK);

    HWND m_hWnd = nullptr;
};

// The state MFC keeps for an extension module.
struct AFX_EXTENSION_MODULE {
    BOOL bInitialized;
    HMODULE hModule;
    HMODULE hResource;
    void* pFirstSharedClass;
    void* pFirstSharedFactory;
};

// Records the module; fails (FALSE) for a null module handle.
MFC_API BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE module);
// Deletes the CDynLinkLibrary objects of the module (all=TRUE: of every module).
MFC_API void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL all = FALSE);

// Puts an extension module in MFC's chain of resource modules. Created with
// new; from then on MFC owns it and AfxTermExtensionModule deletes it.
class MFC_API CDynLinkLibrary : public CObject {
  public:
    explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL system = FALSE);
    ~CDynLinkLibrary() override;
    CDynLinkLibrary(const CDynLinkLibrary&) = delete;
    CDynLinkLibrary& operator=(const CDynLinkLibrary&) = delete;

    HMODULE m_hModule;
    HMODULE m_hResource;
    BOOL m_bSystem;
};

// The resource module that MFC looks in first.
MFC_API HINSTANCE AfxGetResourceHandle();
MFC_API void AfxSetResourceHandle(HINSTANCE resource);
// The extension modules in MFC's chain, oldest first.
MFC_API std::vector<CDynLinkLibrary*> AfxDynLinkLibraries();

// Dialogs made from templates.
#include "afxdialog.h"
