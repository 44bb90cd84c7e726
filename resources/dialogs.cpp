// The module's dialog templates, held in the module as its resources.
#include "commctrl.h"
#include "resource.h"
#include "winresource.h"

namespace {

// Style shared by every control: a visible child of the dialog.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The four numbers lay out each control; for example, OK at 73,162 is 50 wide, which ends before
// Cancel at 130. WS_GROUP on Solid and on the first limit option starts each radio set, so
// choosing within one set leaves the other alone.
const DialogItemTemplate optionsItems[] = {
    {IDC_RESULT_SOLID, L"Button", L"Solid", kChild | BS_AUTORADIOBUTTON | WS_GROUP, 7, 20, 31, 10},
    {IDC_RESULT_MESH, L"Button", L"Mesh", kChild | BS_AUTORADIOBUTTON, 44, 20, 33, 10},
    {IDC_RESULT_EITHER, L"Button", L"Either mesh or solid, whichever is selected first",
     kChild | BS_AUTORADIOBUTTON, 83, 20, 161, 10},
    {IDC_RESOLUTION, TRACKBAR_CLASSW, L"Slider1", kChild | TBS_HORZ | TBS_NOTICKS | WS_TABSTOP, 7, 55, 237,
     15},
    {IDC_LIMIT_MESSAGE, L"Button", L"Display an error message and cancel the command",
     kChild | BS_AUTORADIOBUTTON | WS_GROUP, 7, 114, 177, 10},
    {IDC_LIMIT_EXPLODE, L"Button", L"Explode the PolyFace Mesh into individual 3D Faces",
     kChild | BS_AUTORADIOBUTTON, 7, 125, 181, 10},
    {IDC_LIMIT_EXPORT, L"Button", L"Export the PolyFace Mesh to a mesh file", kChild | BS_AUTORADIOBUTTON, 7,
     136, 142, 10},
    {IDOK, L"Button", L"&OK", kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 73, 162, 50, 14},
    {IDCANCEL, L"Button", L"&Cancel", kChild | BS_PUSHBUTTON | WS_TABSTOP, 130, 162, 50, 14},
    {IDC_STATIC, L"Static", L"Result of boolean operation", kChild | SS_LEFT | WS_GROUP, 7, 7, 88, 8},
    {IDC_STATIC, L"Static", L"Resolution of mesh created from solid", kChild | SS_LEFT | WS_GROUP, 7, 42, 118,
     8},
    {IDC_STATIC, L"Static", L"Low", kChild | SS_LEFT | WS_GROUP, 7, 71, 14, 8},
    {IDC_STATIC, L"Static", L"High", kChild | SS_LEFT | WS_GROUP, 228, 71, 16, 8},
    {IDC_STATIC, L"Static", L"", kChild | SS_ETCHEDHORZ, 8, 152, 236, 1},
    {IDC_STATIC, L"Static",
     L"Note: Setting a higher resolution can lead to large meshes. The AutoCAD PolyFace Mesh entity cannot "
     L"contain "
     L"more than 32767 vertices or faces. Please select an option below in case the mesh exceeds this limit.",
     kChild | SS_LEFT | WS_GROUP, 7, 86, 237, 26},
};

// Style, caption, a 251 by 183 size, font size 8 and face, then the items; their count comes from
// the array, so adding a control needs no other change.
const DialogTemplate optionsDialog = {
    DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    L"Kelvane for AutoCAD Options",
    251,
    183,
    8,
    L"MS Sans Serif",
    optionsItems,
    static_cast<int>(sizeof optionsItems / sizeof optionsItems[0]),
};

// The dialog is filed as RT_DIALOG under the number IDD_OPTIONS. Its data is the template object
// itself, and its size is that object's sizeof, not a serialised template.
const kvwin32::ModuleResource moduleResources[] = {
    {RT_DIALOG, MAKEINTRESOURCEW(IDD_OPTIONS), &optionsDialog, sizeof optionsDialog},
};

// The resources are the module's for as long as it is mapped.
const kvwin32::ResourceRegistration
    registration(moduleResources, static_cast<int>(sizeof moduleResources / sizeof moduleResources[0]));

} // namespace
