#pragma once
// Identifiers of the module's resources.
#define IDS_PROJNAME 100

// The options dialog and its controls.
#define IDD_OPTIONS 201
#define IDC_RESULT_SOLID 200
#define IDC_RESULT_MESH 201
#define IDC_RESULT_EITHER 202
#define IDC_RESOLUTION 203
#define IDC_LIMIT_MESSAGE 205
#define IDC_LIMIT_EXPLODE 206
#define IDC_LIMIT_EXPORT 207
