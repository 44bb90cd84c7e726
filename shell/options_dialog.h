#pragma once
// The options dialog of KVOptions: the three settings, read from the
// registry when it opens and written back on OK.
#include "afxcmn.h"
#include "afxwin.h"

class CKelvaneOptionsDlg : public CDialog {
  public:
    explicit CKelvaneOptionsDlg(CWnd* parent);
    ~CKelvaneOptionsDlg() override;

    const AFX_MSGMAP* GetMessageMap() const override;
    static const AFX_MSGMAP* GetThisMessageMap();

  protected:
    void ExchangeDialogData(CDataExchange* exchange) override;

  public:
    BOOL OnInitDialog() override;
    void OnOK() override;

    double m_dFacetres;
    CSliderCtrl m_ctlResolution;
    int m_nResult;
    int m_nResolution;
    int m_nLimit;
};

// The trackbar's positions 0 to 100 and the Facetres values they stand for.
double PositionToFacetres(int position);
int FacetresToPosition(double facetres);
