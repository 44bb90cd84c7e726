#include <map>

#include "afxcmn.h"
#include "afxwin.h"
#include "kvconsole.h"
#include "kvformat.h"

namespace {

// The control objects DDX_Control attached to the windows of a showing
// dialog, by handle: MFC's permanent map.
std::map<HWND, CWnd*>& AttachedControls() {
    static std::map<HWND, CWnd*> attached;
    return attached;
}

// The showing dialogs by handle, for their dialog procedure.
std::map<HWND, CDialog*>& ShowingDialogs() {
    static std::map<HWND, CDialog*> showing;
    return showing;
}

} // namespace

HINSTANCE AfxFindResourceHandle(LPCWSTR name, LPCWSTR type) {
    const HINSTANCE current = AfxGetResourceHandle();
    if (FindResourceW(current, name, type)) return current;
    for (bool system : {false, true})
        for (CDynLinkLibrary* library : AfxDynLinkLibraries())
            if (static_cast<bool>(library->m_bSystem) == system && library->m_hResource &&
                FindResourceW(library->m_hResource, name, type))
                return library->m_hResource;
    return current;
}

// ---- CDialog ------------------------------------------------------------------

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog() = default;

namespace {
const AFX_MSGMAP_ENTRY dialogEntries[] = {
    {WM_COMMAND, BN_CLICKED, IDOK, IDOK, 0, &CDialog::OnOK},
    {WM_COMMAND, BN_CLICKED, IDCANCEL, IDCANCEL, 0, &CDialog::OnCancel},
    {0, 0, 0, 0, 0, nullptr},
};
const AFX_MSGMAP* NoBaseMap() {
    return nullptr;
}
const AFX_MSGMAP dialogMap = {NoBaseMap, dialogEntries};
} // namespace

const AFX_MSGMAP* CDialog::GetThisMessageMap() {
    return &dialogMap;
}
const AFX_MSGMAP* CDialog::GetMessageMap() const {
    return GetThisMessageMap();
}

bool CDialog::DispatchCommand(UINT id) {
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap())
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->pfn; ++e)
            if (e->nMessage == WM_COMMAND && e->nCode == BN_CLICKED && id >= e->nID && id <= e->nLastID) {
                (this->*(e->pfn))();
                return true;
            }
    return false;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<CDialog*>(lParam);
        dialog->m_hWnd = window;
        ShowingDialogs()[window] = dialog;
        return dialog->OnInitDialog();
    }
    const auto it = ShowingDialogs().find(window);
    if (it == ShowingDialogs().end() || message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return FALSE;
    return it->second->DispatchCommand(LOWORD(wParam)) ? TRUE : FALSE;
}

INT_PTR CDialog::DoModal() {
    const LPCWSTR name = MAKEINTRESOURCEW(m_nIDTemplate);
    const HINSTANCE module = AfxFindResourceHandle(name, RT_DIALOG);
    if (!FindResourceW(module, name, RT_DIALOG)) {
        kvconsole::Write(kvwin32::Format(
            L"\nDialog %u cannot be shown: the resource modules hold no dialog template %u.\n", m_nIDTemplate,
            m_nIDTemplate));
        return -1;
    }
    m_nModalResult = DialogBoxParamW(module, name, m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr,
                                     &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
    ShowingDialogs().erase(m_hWnd);
    m_hWnd = nullptr;
    // The control objects outlive their windows, as on the platform.
    for (auto it = AttachedControls().begin(); it != AttachedControls().end();) {
        if (IsWindow(it->first)) {
            ++it;
            continue;
        }
        it->second->m_hWnd = nullptr;
        it = AttachedControls().erase(it);
    }
    return m_nModalResult;
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange exchange(this, saveAndValidate);
    ExchangeDialogData(&exchange);
    return exchange.m_failed ? FALSE : TRUE;
}

void CDialog::ExchangeDialogData(CDataExchange*) {}

void CDialog::EndDialog(int result) {
    m_nModalResult = result;
    ::EndDialog(m_hWnd, result);
}

void CDialog::GetDlgItem(int id, HWND* window) const {
    *window = m_hWnd ? ::GetDlgItem(m_hWnd, id) : nullptr;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

// ---- Data exchange ------------------------------------------------------------

CDataExchange::CDataExchange(CDialog* dialog, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

HWND CDataExchange::PrepareCtrl(int id) {
    HWND control = nullptr;
    if (m_pDlgWnd) m_pDlgWnd->GetDlgItem(id, &control);
    if (!control) {
        if (!m_failed)
            kvconsole::Write(kvwin32::Format(L"\nThe dialog has no control %d to exchange data with.\n", id));
        m_failed = true;
    }
    return control;
}

void DDX_Control(CDataExchange* exchange, int id, CWnd& control) {
    if (control.m_hWnd) return;
    const HWND window = exchange->PrepareCtrl(id);
    if (!window) return;
    control.m_hWnd = window;
    AttachedControls()[window] = &control;
}

void DDX_Radio(CDataExchange* exchange, int id, int& value) {
    HWND control = exchange->PrepareCtrl(id);
    if (!control) return;
    if (exchange->m_bSaveAndValidate) value = -1;
    int button = 0;
    do {
        if (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
            if (exchange->m_bSaveAndValidate) {
                if (SendMessageW(control, BM_GETCHECK, 0, 0)) value = button;
            } else {
                SendMessageW(control, BM_SETCHECK, button == value ? BST_CHECKED : BST_UNCHECKED, 0);
            }
            ++button;
        }
        control = GetWindow(control, GW_HWNDNEXT);
    } while (control && !(GetWindowLongW(control, GWL_STYLE) & WS_GROUP));
}

void DDX_Slider(CDataExchange* exchange, int id, int& value) {
    const HWND control = exchange->PrepareCtrl(id);
    if (!control) return;
    if (exchange->m_bSaveAndValidate)
        value = static_cast<int>(SendMessageW(control, TBM_GETPOS, 0, 0));
    else
        SendMessageW(control, TBM_SETPOS, TRUE, value);
}

// ---- CSliderCtrl --------------------------------------------------------------

CSliderCtrl::~CSliderCtrl() {
    const auto it = AttachedControls().find(m_hWnd);
    if (it != AttachedControls().end() && it->second == this) AttachedControls().erase(it);
}

LRESULT CSliderCtrl::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessageW(m_hWnd, message, wParam, lParam);
}

void CSliderCtrl::SetRange(int minimum, int maximum, BOOL redraw) {
    SendMessage(TBM_SETRANGEMIN, FALSE, minimum);
    SendMessage(TBM_SETRANGEMAX, redraw, maximum);
}

void CSliderCtrl::GetRange(int& minimum, int& maximum) const {
    minimum = static_cast<int>(SendMessageW(m_hWnd, TBM_GETRANGEMIN, 0, 0));
    maximum = static_cast<int>(SendMessageW(m_hWnd, TBM_GETRANGEMAX, 0, 0));
}

void CSliderCtrl::SetPos(int position) {
    SendMessage(TBM_SETPOS, TRUE, position);
}

int CSliderCtrl::GetPos() const {
    return static_cast<int>(SendMessageW(m_hWnd, TBM_GETPOS, 0, 0));
}
