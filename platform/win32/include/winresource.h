#pragma once
// Module resources and dialog templates. A module holds its resources as
// data that it registers while its static objects are built; the lookup
// finds them through the module's handle, as the platform finds them in the
// module's image. The styles and class names are the platform's values.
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

// Button messages.
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BST_UNCHECKED 0x0
#define BST_CHECKED 0x1

// One control of a dialog template: its id, window class ("Button",
// "Static", "msctls_trackbar32", ...), text, style and position in dialog units.
struct DialogItemTemplate {
    int id;
    const wchar_t* windowClass;
    const wchar_t* text;
    DWORD style;
    short x, y, cx, cy;
};

// A dialog template: frame style, caption, size in dialog units, font and
// the controls in tab order.
struct DialogTemplate {
    DWORD style;
    const wchar_t* caption;
    short cx, cy;
    WORD pointSize;
    const wchar_t* typeFace;
    const DialogItemTemplate* items;
    int itemCount;
};

// Null for a resource the module does not hold (GetLastError then says
// ERROR_RESOURCE_TYPE_NOT_FOUND or ERROR_RESOURCE_NAME_NOT_FOUND). A null
// module names the program's own image.
WIN32_API HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
WIN32_API HGLOBAL LoadResource(HMODULE module, HRSRC resource);
WIN32_API LPVOID LockResource(HGLOBAL data);
WIN32_API DWORD SizeofResource(HMODULE module, HRSRC resource);

#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L

namespace kvwin32 {

// One resource of a module: type and name are numbers (MAKEINTRESOURCEW)
// or texts; the data stays where the module keeps it.
struct ModuleResource {
    LPCWSTR type;
    LPCWSTR name;
    const void* data;
    DWORD size;
};

// Registers the resources of the module that holds `resources` (found from
// that address) for as long as the object lives: a module keeps one as a
// static object, so its resources come and go with its image.
class WIN32_API ResourceRegistration {
  public:
    ResourceRegistration(const ModuleResource* resources, int count);
    ~ResourceRegistration();
    ResourceRegistration(const ResourceRegistration&) = delete;
    ResourceRegistration& operator=(const ResourceRegistration&) = delete;

  private:
    const ModuleResource* m_resources;
};

} // namespace kvwin32
