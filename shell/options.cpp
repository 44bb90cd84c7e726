#include <cmath>
#include <limits>

#include "TVKGUI.h"
#include "acedads.h"
#include "options_dialog.h"
#include "resource.h"
#include "shell.h"
#include "utilities.h"

namespace {

const wchar_t* const SettingsKey = L"Software\\Tenvik\\Kelvane for AutoCAD";

// The mapping's three constants; the operations run in this order so that
// positions and stored values round-trip as they always have.
const double MinimumFacetres = 0.01;
const double FacetresSpan = 9.99;
const double PositionSpan = 100.0;

const AFX_MSGMAP_ENTRY optionsEntries[] = {
    {0, 0, 0, 0, 0, nullptr},
};
const AFX_MSGMAP optionsMap = {&CDialog::GetThisMessageMap, optionsEntries};

} // namespace

double PositionToFacetres(int position) {
    return position / PositionSpan * FacetresSpan + MinimumFacetres;
}

int FacetresToPosition(double facetres) {
    const double position = (facetres - MinimumFacetres) / FacetresSpan * PositionSpan;
    // The stored value is whatever the registry holds; one past the range of
    // an int would make the cast undefined. The trackbar clamps to 0 to 100
    // anyway, so such values go to the nearer end and a NaN to the start.
    if (std::isnan(position)) return 0;
    if (position <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    if (position >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(position);
}

CKelvaneOptionsDlg::CKelvaneOptionsDlg(CWnd* parent)
    : CDialog(IDD_OPTIONS, parent), m_dFacetres(0.5), m_nResult(-1), m_nResolution(0), m_nLimit(-1) {}

CKelvaneOptionsDlg::~CKelvaneOptionsDlg() = default;

const AFX_MSGMAP* CKelvaneOptionsDlg::GetThisMessageMap() {
    return &optionsMap;
}
const AFX_MSGMAP* CKelvaneOptionsDlg::GetMessageMap() const {
    return GetThisMessageMap();
}

void CKelvaneOptionsDlg::ExchangeDialogData(CDataExchange* exchange) {
    DDX_Control(exchange, IDC_RESOLUTION, m_ctlResolution);
    DDX_Radio(exchange, IDC_RESULT_SOLID, m_nResult);
    DDX_Slider(exchange, IDC_RESOLUTION, m_nResolution);
    DDX_Radio(exchange, IDC_LIMIT_MESSAGE, m_nLimit);
}

BOOL CKelvaneOptionsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The host always defines FACETRES; should it not, the dialog offers
    // the same default as the Boolean commands.
    double facetres = 0.5;
    GetSysVar(L"FACETRES", facetres);
    {
        TVKRegistry registry;
        registry.SetKey(SettingsKey, 1);
        m_nResult = registry.ReadInt(L"Result", 2);
        m_dFacetres = registry.ReadFloat(L"Facetres", facetres);
        m_nLimit = registry.ReadInt(L"Limit", 0);
        const int position = FacetresToPosition(m_dFacetres);
        UpdateData(FALSE);
        m_ctlResolution.SetRange(0, 100, FALSE);
        m_ctlResolution.SendMessage(TBM_SETPOS, TRUE, position);
    }
    return TRUE;
}

void CKelvaneOptionsDlg::OnOK() {
    UpdateData(TRUE);
    m_dFacetres = PositionToFacetres(m_nResolution);
    TVKRegistry registry;
    registry.SetKey(SettingsKey, 1);
    registry.WriteInt(L"Result", m_nResult);
    registry.WriteFloat(L"Facetres", m_dFacetres);
    registry.WriteInt(L"Limit", m_nLimit);
    CDialog::OnOK();
}

void OptionsCommand() {
    BuildTitle();
    // A host that has shut its document manager down has no resource chain to change.
    AcApDocManager* documents = acDocManagerPtr();
    if (documents) documents->pushResourceHandle(ExtensionModule.resourceHandle);
    {
        CKelvaneOptionsDlg dialog(CWnd::FromHandle(adsw_acadMainWnd()));
        dialog.DoModal();
    }
    if (documents) documents->popResourceHandle();
}
