#pragma once
// The same Boolean computed by CGAL called directly: the independent volume
// the bridge's results are compared with.
#include "opennurbs.h"

// operation: 0 union, 1 intersection, 2 difference a - b. NaN when CGAL fails.
double CgalBooleanVolume(const ON_Mesh& a, const ON_Mesh& b, int operation);
