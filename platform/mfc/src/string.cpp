#include <algorithm>
#include <cwchar>
#include <cwctype>

#include "afxwin.h"
#include "kvformat.h"
#include "utf8.h"

CObject::~CObject() = default;

CString::CString(const wchar_t* text) : m_text(text ? text : L"") {}
CString::CString(const wchar_t* text, int length)
    : m_text(text && length > 0 ? std::wstring(text, static_cast<size_t>(length)) : std::wstring()) {}
CString::CString(wchar_t ch, int repeat) : m_text(static_cast<size_t>(std::max(repeat, 0)), ch) {}
CString::CString(const char* text) : m_text(text ? kvwin32::FromUtf8(text) : std::wstring()) {}

CString& CString::operator=(const wchar_t* text) {
    m_text = text ? text : L"";
    return *this;
}
CString& CString::operator=(const char* text) {
    m_text = text ? kvwin32::FromUtf8(text) : std::wstring();
    return *this;
}
CString& CString::operator=(wchar_t ch) {
    m_text.assign(1, ch);
    return *this;
}

wchar_t CString::GetAt(int index) const {
    return index >= 0 && index < GetLength() ? m_text[static_cast<size_t>(index)] : L'\0';
}
void CString::SetAt(int index, wchar_t ch) {
    if (index >= 0 && index < GetLength()) m_text[static_cast<size_t>(index)] = ch;
}

CString& CString::operator+=(const CString& other) {
    m_text += other.m_text;
    return *this;
}
CString& CString::operator+=(const wchar_t* text) {
    if (text) m_text += text;
    return *this;
}
CString& CString::operator+=(wchar_t ch) {
    m_text.push_back(ch);
    return *this;
}

int CString::Compare(const wchar_t* other) const {
    return std::wcscmp(m_text.c_str(), other ? other : L"");
}
int CString::CompareNoCase(const wchar_t* other) const {
    return _wcsicmp(m_text.c_str(), other ? other : L"");
}

CString CString::Mid(int first) const {
    return Mid(first, GetLength());
}
CString CString::Mid(int first, int count) const {
    first = std::clamp(first, 0, GetLength());
    count = std::clamp(count, 0, GetLength() - first);
    return CString(m_text.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}
CString CString::Left(int count) const {
    return Mid(0, count);
}
CString CString::Right(int count) const {
    count = std::clamp(count, 0, GetLength());
    return Mid(GetLength() - count, count);
}

int CString::Find(wchar_t ch, int start) const {
    if (start < 0 || start >= GetLength()) return -1;
    const size_t at = m_text.find(ch, static_cast<size_t>(start));
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}
int CString::Find(const wchar_t* sub, int start) const {
    if (!sub || start < 0 || start > GetLength()) return -1;
    const size_t at = m_text.find(sub, static_cast<size_t>(start));
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}
int CString::ReverseFind(wchar_t ch) const {
    const size_t at = m_text.rfind(ch);
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::Replace(wchar_t oldChar, wchar_t newChar) {
    int count = 0;
    for (wchar_t& c : m_text)
        if (c == oldChar) {
            c = newChar;
            ++count;
        }
    return count;
}
int CString::Replace(const wchar_t* oldText, const wchar_t* newText) {
    if (!oldText || !*oldText) return 0;
    const std::wstring from(oldText);
    const std::wstring to(newText ? newText : L"");
    std::wstring result;
    int count = 0;
    size_t pos = 0;
    for (size_t at; (at = m_text.find(from, pos)) != std::wstring::npos; pos = at + from.size()) {
        result.append(m_text, pos, at - pos);
        result += to;
        ++count;
    }
    result.append(m_text, pos, std::wstring::npos);
    m_text.swap(result);
    return count;
}
int CString::Remove(wchar_t ch) {
    const size_t before = m_text.size();
    m_text.erase(std::remove(m_text.begin(), m_text.end(), ch), m_text.end());
    return static_cast<int>(before - m_text.size());
}
int CString::Insert(int index, const wchar_t* text) {
    index = std::clamp(index, 0, GetLength());
    if (text) m_text.insert(static_cast<size_t>(index), text);
    return GetLength();
}
int CString::Delete(int index, int count) {
    if (index >= 0 && index < GetLength() && count > 0)
        m_text.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return GetLength();
}

CString& CString::MakeUpper() {
    for (wchar_t& c : m_text)
        c = static_cast<wchar_t>(towupper(static_cast<wint_t>(c)));
    return *this;
}
CString& CString::MakeLower() {
    for (wchar_t& c : m_text)
        c = static_cast<wchar_t>(towlower(static_cast<wint_t>(c)));
    return *this;
}
CString& CString::TrimLeft() {
    size_t i = 0;
    while (i < m_text.size() && iswspace(static_cast<wint_t>(m_text[i])))
        ++i;
    m_text.erase(0, i);
    return *this;
}
CString& CString::TrimRight() {
    while (!m_text.empty() && iswspace(static_cast<wint_t>(m_text.back())))
        m_text.pop_back();
    return *this;
}
CString& CString::Trim() {
    return TrimRight().TrimLeft();
}

void CString::FormatV(const wchar_t* format, va_list args) {
    std::wstring out;
    kvwin32::VFormat(out, format, args);
    m_text.swap(out);
}
void CString::Format(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}
void CString::AppendFormat(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    kvwin32::VFormat(m_text, format, args);
    va_end(args);
}

wchar_t* CString::GetBuffer(int minLength) {
    if (minLength > GetLength()) m_text.resize(static_cast<size_t>(minLength));
    return m_text.data();
}
wchar_t* CString::GetBufferSetLength(int length) {
    m_text.resize(static_cast<size_t>(std::max(length, 0)));
    return m_text.data();
}
void CString::ReleaseBuffer(int newLength) {
    if (newLength < 0)
        m_text.resize(std::wcslen(m_text.c_str()));
    else if (newLength <= GetLength())
        m_text.resize(static_cast<size_t>(newLength));
}

CString operator+(const CString& a, const CString& b) {
    return CString(a.str() + b.str());
}
CString operator+(const CString& a, const wchar_t* b) {
    return CString(a.str() + (b ? b : L""));
}
CString operator+(const wchar_t* a, const CString& b) {
    return CString((a ? a : L"") + b.str());
}
CString operator+(const CString& a, wchar_t b) {
    return CString(a.str() + b);
}
bool operator==(const CString& a, const CString& b) {
    return a.str() == b.str();
}
bool operator==(const CString& a, const wchar_t* b) {
    return a.str() == (b ? b : L"");
}
bool operator==(const wchar_t* a, const CString& b) {
    return b == a;
}
bool operator<(const CString& a, const CString& b) {
    return a.str() < b.str();
}

void CStringArray::SetSize(int newSize) {
    m_items.resize(static_cast<size_t>(std::max(newSize, 0)));
}
const CString& CStringArray::GetAt(int index) const {
    return index >= 0 && index < GetSize() ? m_items[static_cast<size_t>(index)] : m_outOfRange;
}
void CStringArray::SetAt(int index, const wchar_t* text) {
    if (index >= 0 && index < GetSize()) m_items[static_cast<size_t>(index)] = text;
}
CString& CStringArray::ElementAt(int index) {
    if (index >= 0 && index < GetSize()) return m_items[static_cast<size_t>(index)];
    m_outOfRange.Empty();
    return m_outOfRange;
}
int CStringArray::Add(const wchar_t* text) {
    m_items.emplace_back(text);
    return GetUpperBound();
}
int CStringArray::Add(const CString& text) {
    m_items.push_back(text);
    return GetUpperBound();
}
int CStringArray::Append(const CStringArray& other) {
    const int first = GetSize();
    m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
    return first;
}
void CStringArray::InsertAt(int index, const wchar_t* text, int count) {
    if (index < 0 || count <= 0) return;
    if (index > GetSize()) SetSize(index);
    m_items.insert(m_items.begin() + index, static_cast<size_t>(count), CString(text));
}
void CStringArray::RemoveAt(int index, int count) {
    if (index < 0 || count <= 0 || index >= GetSize()) return;
    const int last = std::min(index + count, GetSize());
    m_items.erase(m_items.begin() + index, m_items.begin() + last);
}
