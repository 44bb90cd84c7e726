#include "TVKGUI.h"
#include "shell.h"

int ResultSetting = 0;
double FacetresSetting = 0;
int LimitSetting = 0;

void LoadSettings() {
    TVKRegistry registry;
    registry.SetKey(L"Software\\Tenvik\\Kelvane for AutoCAD", 1);
    ResultSetting = registry.ReadInt(L"Result", 2);
    FacetresSetting = registry.ReadFloat(L"Facetres", 0.5);
    LimitSetting = registry.ReadInt(L"Limit", 0);
}
