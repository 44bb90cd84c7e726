#pragma once
// MFC's common dialogs: the file dialog.
#include "afxwin.h"
#include "commdlg.h"

class MFC_API CFileDialog : public CDialog {
  public:
    // filter: pairs of description and pattern separated by '|', ended by
    // "||". size and vistaStyle are accepted for the platform's signature;
    // the console form is the same for both styles.
    explicit CFileDialog(BOOL openFileDialog, LPCWSTR defaultExtension = nullptr, LPCWSTR fileName = nullptr,
                         DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCWSTR filter = nullptr,
                         CWnd* parent = nullptr, DWORD size = 0, BOOL vistaStyle = TRUE);

    // IDOK with a chosen file, IDCANCEL when the user cancelled (or the
    // dialog failed: CommDlgExtendedError says why).
    INT_PTR DoModal() override;
    CString GetPathName() const;
    CString GetFileName() const;
    // Without the dot; empty for a name without extension.
    CString GetFileExt() const;
    CString GetFileTitle() const;

    OPENFILENAMEW m_ofn;

  private:
    BOOL m_bOpenFileDialog;
    CString m_strFilter;
    CString m_strDefExt;
    wchar_t m_szFileName[_MAX_PATH];
    wchar_t m_szFileTitle[_MAX_PATH];
};
