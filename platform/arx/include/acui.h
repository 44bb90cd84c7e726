#pragma once
// The host's user-interface library. An application module that shows the
// host's dialogs initialises it once per process attach.
#include "rxobject.h"

ACAD_API void InitAcUiDLL();
