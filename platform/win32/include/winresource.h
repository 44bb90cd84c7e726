#pragma once
// Module resources found by type and name, and the window styles and button
// messages of dialog templates, with the platform's values. A module's
// resources are those windows.h describes: compiled from its resource script
// into the module file (see cmake/kvrc.py).
#include <cstdint>

#include "windows.h"

typedef intptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef struct HRSRC__* HRSRC;
typedef void* HGLOBAL;

// A resource name is either text or a 16-bit number passed in a pointer.
#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(static_cast<WORD>(i))))
#define IS_INTRESOURCE(p) ((reinterpret_cast<uintptr_t>(p) >> 16) == 0)
#define RT_DIALOG MAKEINTRESOURCEW(5)

// Window and control styles.
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_CAPTION 0x00C00000L
#define WS_SYSMENU 0x00080000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define BS_PUSHBUTTON 0x0L
#define BS_DEFPUSHBUTTON 0x1L
#define BS_AUTORADIOBUTTON 0x9L
#define BS_TYPEMASK 0xFL
#define SS_LEFT 0x0L
#define SS_ETCHEDHORZ 0x10L
#define SS_TYPEMASK 0x1FL

#define IDC_STATIC (-1)

// Messages a dialog procedure hears and the messages of its controls.
#define WM_GETDLGCODE 0x0087
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define BN_CLICKED 0
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_BUTTON 0x2000
#define GW_HWNDNEXT 2
#define GWL_STYLE (-16)
#define LOWORD(value) (static_cast<WORD>(static_cast<uintptr_t>(value) & 0xFFFF))
#define HIWORD(value) (static_cast<WORD>((static_cast<uintptr_t>(value) >> 16) & 0xFFFF))
#define MAKEWPARAM(low, high)                                                                                \
    (static_cast<WPARAM>(static_cast<DWORD>(static_cast<WORD>(low)) |                                        \
                         (static_cast<DWORD>(static_cast<WORD>(high)) << 16)))

// Button messages.
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BST_UNCHECKED 0x0
#define BST_CHECKED 0x1

// Null for a resource the module does not hold (GetLastError then says
// ERROR_RESOURCE_TYPE_NOT_FOUND or ERROR_RESOURCE_NAME_NOT_FOUND). A null
// module names the program's own file. The data stays valid until the
// process ends.
WIN32_API HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
WIN32_API HGLOBAL LoadResource(HMODULE module, HRSRC resource);
WIN32_API LPVOID LockResource(HGLOBAL data);
WIN32_API DWORD SizeofResource(HMODULE module, HRSRC resource);

#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L

// ---- Dialogs ---------------------------------------------------------------
typedef INT_PTR(CALLBACK* DLGPROC)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Shows the modal dialog of template templateName (DIALOGEX) of module and
// returns the result given to EndDialog. The procedure hears WM_INITDIALOG
// (with initParam), then WM_COMMAND (BN_CLICKED) for each button the user
// presses. On the console host the dialog is a form on the command line
// generated from its template; a cancel or the end of the input presses
// Cancel. -1 when the module holds no such template, or it is damaged (said
// on the command line with the offset where it went wrong).
WIN32_API INT_PTR DialogBoxParamW(HINSTANCE module, LPCWSTR templateName, HWND owner, DLGPROC dialogProcedure,
                                  LPARAM initParam);
WIN32_API BOOL EndDialog(HWND dialog, INT_PTR result);
// The control with this id of a showing dialog; null otherwise.
WIN32_API HWND GetDlgItem(HWND dialog, int id);
// GW_HWNDNEXT: the next control of the same dialog, in template order.
WIN32_API HWND GetWindow(HWND window, UINT command);
// GWL_STYLE: the style of a control or a dialog.
WIN32_API LONG GetWindowLongW(HWND window, int index);
// False once the dialog that made the window has ended.
WIN32_API BOOL IsWindow(HWND window);
// Sends a message to a control of a dialog that is showing; 0 for a handle
// that names no control.
WIN32_API LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
