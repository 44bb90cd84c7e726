#pragma once
// Identifiers of the module's resources.
#define IDS_PROJNAME 100
