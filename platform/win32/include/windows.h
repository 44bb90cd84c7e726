#pragma once
// The Windows API and C run-time extensions that the plug-in and the host
// call, implemented on POSIX with the platform's names and contracts. Paths
// accept both '\' and '/'; text is wchar_t and crosses into POSIX as UTF-8.
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#define WIN32_API __attribute__((visibility("default")))
#define WINAPI
#define CALLBACK

typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t UINT;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef wchar_t WCHAR;
typedef wchar_t TCHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef LPWSTR LPTSTR;
typedef LPCWSTR LPCTSTR;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;
typedef void* HANDLE;
typedef DWORD REGSAM;

typedef struct HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
typedef struct HWND__* HWND;
typedef struct HKEY__* HKEY;
typedef HKEY* PHKEY;
typedef void* FARPROC;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef _T
#define _T(x) L##x
#endif
#ifndef _TEXT
#define _TEXT(x) L##x
#endif
#ifndef TEXT
#define TEXT(x) L##x
#endif

#define MAX_PATH 260
#define _MAX_PATH 260
#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256

#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))

// Error codes, as GetLastError reports them.
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_INVALID_DATA 13L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_WRITE_FAULT 29L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_MORE_DATA 234L
#define ERROR_DLL_INIT_FAILED 1114L

WIN32_API DWORD GetLastError();
WIN32_API void SetLastError(DWORD code);

// ---- Modules ---------------------------------------------------------------
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

// A module's entry point. A module that defines it exports it; the loader calls
// it after the module's static initialisation and before its static destruction.
extern "C" WIN32_API BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

// Loads a module: the dynamic load runs its static initialisation, then its
// DllMain gets DLL_PROCESS_ATTACH (first load only; later loads count up).
WIN32_API HMODULE LoadLibraryW(LPCWSTR fileName);
// The last load reaches DllMain(DLL_PROCESS_DETACH), then static destruction.
WIN32_API BOOL FreeLibrary(HMODULE module);
WIN32_API FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
// Null names the host's executable.
WIN32_API HMODULE GetModuleHandleW(LPCWSTR moduleName);
WIN32_API DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);

// ---- Message boxes -----------------------------------------------------------
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_ICONHAND 0x00000010L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONINFORMATION MB_ICONASTERISK

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// Shown on the command line: the caption, the text, then the buttons. A box
// with only OK returns IDOK without reading input; other boxes read the
// answer, and a cancel or the end of input gives their cancel answer.
WIN32_API int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// ---- Shell -------------------------------------------------------------------
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31

// Opens a file with the desktop's opener (xdg-open), started with an argument
// vector and no shell. Results above 32 mean success; SE_ERR_NOASSOC when no
// opener is installed or the verb is not "open".
WIN32_API HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                                  LPCWSTR directory, int showCommand);

// ---- Files -------------------------------------------------------------------
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_NORMAL 0x00000080

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
};
typedef WIN32_FIND_DATAW* LPWIN32_FIND_DATAW;

// Wildcards '*' and '?' in the last path component, matched without regard to
// case as on the platform; names longer than MAX_PATH - 1 are skipped.
WIN32_API HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data);
WIN32_API BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data);
WIN32_API BOOL FindClose(HANDLE find);

// ---- Registry ----------------------------------------------------------------
// Kept in a per-user text file in the registry-export format (REGEDIT4),
// written atomically; see kvregistry.h for where it lives.
#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002)))

#define REG_NONE 0
#define REG_SZ 1
#define REG_DWORD 4
#define REG_OPTION_NON_VOLATILE 0
#define REG_CREATED_NEW_KEY 1
#define REG_OPENED_EXISTING_KEY 2
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F

WIN32_API LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR className, DWORD options,
                               REGSAM desired, void* security, PHKEY result, LPDWORD disposition);
WIN32_API LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM desired, PHKEY result);
WIN32_API LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                LPDWORD dataSize);
WIN32_API LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                              DWORD dataSize);
WIN32_API LONG RegCloseKey(HKEY key);

// ---- C run-time extensions ---------------------------------------------------
// Splits a path into drive ("C:"), folder (with its trailing separator), name
// and extension (with its dot); any output may be null. Parts longer than
// their _MAX_ size are cut rather than overrun.
WIN32_API void _wsplitpath(const wchar_t* path, wchar_t* drive, wchar_t* dir, wchar_t* fname, wchar_t* ext);
// Environment names are matched without regard to case, as on the platform.
WIN32_API wchar_t* _wgetenv(const wchar_t* name);
WIN32_API int _wputenv_s(const wchar_t* name, const wchar_t* value);
// A unique file name (in TMP if that names a folder, else in dir); the
// caller frees it with free().
WIN32_API wchar_t* _wtempnam(const wchar_t* dir, const wchar_t* prefix);
WIN32_API int _wunlink(const wchar_t* path);
WIN32_API int _wremove(const wchar_t* path);

// Wide formatting by the platform's rules: in a wide format %s and %c take
// wide arguments, %S, %hs and %hc narrow (UTF-8) ones, %ls, %ws and %lc wide;
// I64, I32, I, ll, l, h, hh, z, j, t lengths; %n is refused.
// Returns the length without the terminator, or -1 for a malformed format.
WIN32_API int _vscwprintf(const wchar_t* format, va_list args);
// Writes at most count characters; returns -1 when the text did not fit
// (then without a terminator, as the platform does).
WIN32_API int _vsnwprintf(wchar_t* buffer, size_t count, const wchar_t* format, va_list args);
WIN32_API int _snwprintf(wchar_t* buffer, size_t count, const wchar_t* format, ...);
// Always terminates; returns -1 and writes an empty text when the result does not fit.
WIN32_API int swprintf_s(wchar_t* buffer, size_t size, const wchar_t* format, ...);
WIN32_API int vswprintf_s(wchar_t* buffer, size_t size, const wchar_t* format, va_list args);

WIN32_API int _wcsicmp(const wchar_t* a, const wchar_t* b);
WIN32_API int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t count);

// ---- Resources ---------------------------------------------------------------
// A module's resources are compiled from its resource script into the module
// file's ".kvrsrc" section (see cmake/kvrc.py), read from there as the
// platform reads a module's .rsrc section.
#define RT_STRING 6
#define RT_VERSION 16

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};

// Copies string resource id into the buffer (cut to bufferMax - 1
// characters); returns its length, 0 when the module has no such string.
// With bufferMax 0 the buffer receives a read-only pointer to the text.
WIN32_API int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax);
WIN32_API DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle);
WIN32_API BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD handle, DWORD size, LPVOID data);
// "\\" gives the VS_FIXEDFILEINFO; "\\StringFileInfo\\040904b0\\FileVersion"
// and the like give the text, with its length in characters (with the zero).
WIN32_API BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length);
