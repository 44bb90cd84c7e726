#pragma once
// Modal dialogs made from a template resource, their data exchange and
// message maps. The window manager (DialogBoxParamW) shows the dialog and its
// controls; CDialog is its dialog procedure.
#include "winresource.h"

class CDialog;
class CDataExchange;

// A message map: handlers by message, notification code and control id,
// chained to the base class's map.
typedef void (CDialog::*AFX_PMSG)();
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    UINT nCode;
    UINT nID;
    UINT nLastID;
    UINT_PTR nSig;
    AFX_PMSG pfn; // null in the entry that ends the map
};
struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// The module whose resources hold the named resource: the current resource
// module first, then the extension modules in MFC's chain; the current
// resource module when none holds it.
MFC_API HINSTANCE AfxFindResourceHandle(LPCWSTR name, LPCWSTR type);

class MFC_API CDialog : public CWnd {
  public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // The virtual operations in the platform's slot order: the message map
    // (command targets), the data exchange (windows), then the dialog's own.
    virtual const AFX_MSGMAP* GetMessageMap() const;
    static const AFX_MSGMAP* GetThisMessageMap();

  protected:
    // The data exchange that UpdateData runs, in both directions.
    virtual void ExchangeDialogData(CDataExchange* exchange);

  public:
    // Shows the dialog and returns the id that ended it (IDOK, IDCANCEL),
    // or -1 when no resource module holds its template.
    virtual INT_PTR DoModal();
    // Runs the data exchange towards the controls; TRUE lets the dialog
    // manager set the focus.
    virtual BOOL OnInitDialog();
    // The handlers of the OK and Cancel buttons (and of Escape): OK takes
    // the data from the controls, then both end the dialog.
    virtual void OnOK();
    virtual void OnCancel();

    // TRUE: from the controls to the members; FALSE: towards the controls.
    // FALSE when a control the exchange names does not exist.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    void EndDialog(int result);
    // The control with this id while the dialog shows; null otherwise.
    void GetDlgItem(int id, HWND* window) const;

  protected:
    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;

  private:
    // Runs the handler of a command in the message maps; false when no map has one.
    bool DispatchCommand(UINT id);
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    INT_PTR m_nModalResult = -1;
};

class MFC_API CDataExchange {
  public:
    CDataExchange(CDialog* dialog, BOOL saveAndValidate);
    // The control with this id; null (and the exchange marked failed) when
    // the dialog has none.
    HWND PrepareCtrl(int id);

    BOOL m_bSaveAndValidate;
    CDialog* m_pDlgWnd;
    bool m_failed = false;
};

// Attaches the control with this id to a control object (once).
MFC_API void DDX_Control(CDataExchange* exchange, int id, CWnd& control);
// The radio group that starts at control id (a control with WS_GROUP) and
// runs over the following radio buttons up to the next control with
// WS_GROUP: value is the index of the checked button, -1 for none.
MFC_API void DDX_Radio(CDataExchange* exchange, int id, int& value);
// A trackbar's position.
MFC_API void DDX_Slider(CDataExchange* exchange, int id, int& value);
