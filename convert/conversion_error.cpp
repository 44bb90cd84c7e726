// The conversion module's last-error text.
#include "convert.h"

CString ConversionErrorText;

CString LastConversionErrorText() {
    return ConversionErrorText;
}

void SetLastConversionErrorText(const CString& text) {
    ConversionErrorText = text;
}
