/*
 * Shows the about box, titled with the freshly rebuilt application title.
 */
#include "TVKGUI.h"
#include "shell.h"

void AboutCommand() {
    BuildTitle();
    TVKGUIUtils::About(CString(ApplicationTitle), nullptr);
}
