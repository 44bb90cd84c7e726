#pragma once
// The common file dialogs. On the console host a file dialog is a form on
// the command line: it shows its title and its file types, then reads a
// file name (see GetSaveFileNameW).
#include "windows.h"

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_EXPLORER 0x00080000
#define OFN_ENABLESIZING 0x00800000

#define FNERR_BUFFERTOOSMALL 0x3003

struct OPENFILENAMEW {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCWSTR lpstrFilter; // pairs of description and pattern, each ending in a zero, then one more zero
    LPWSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex; // 1-based; 0 takes the first
    LPWSTR lpstrFile;   // in: the initial name; out: the full path
    DWORD nMaxFile;
    LPWSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCWSTR lpstrInitialDir;
    LPCWSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;    // out: where the name starts in lpstrFile
    WORD nFileExtension; // out: where the extension starts (after the dot), 0 for none
    LPCWSTR lpstrDefExt; // added, without its dot, to a name typed without extension
    intptr_t lCustData;
    void* lpfnHook;
    LPCWSTR lpTemplateName;
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
};
typedef OPENFILENAMEW* LPOPENFILENAMEW;

// Return nonzero with the chosen file in lpstrFile; zero when the user
// cancelled (CommDlgExtendedError then gives 0) or the call failed.
WIN32_API BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn);
WIN32_API BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn);
WIN32_API DWORD CommDlgExtendedError();
