#pragma once
// The host's character type: its text is wide throughout.
typedef wchar_t ACHAR;
#define ACRX_T(x) L##x
