#pragma once
// MFC's wrappers of the common controls: the trackbar.
#include "afxwin.h"
#include "commctrl.h"

class MFC_API CSliderCtrl : public CWnd {
  public:
    CSliderCtrl() = default;
    ~CSliderCtrl() override;
    CSliderCtrl(const CSliderCtrl&) = delete;
    CSliderCtrl& operator=(const CSliderCtrl&) = delete;

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // The position is kept within the range: a new range moves it inside.
    void SetRange(int minimum, int maximum, BOOL redraw = FALSE);
    void GetRange(int& minimum, int& maximum) const;
    void SetPos(int position);
    int GetPos() const;
};
