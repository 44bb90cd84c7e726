#pragma once

#include "opennurbs.h"

// Groups mesh vertices by exact location (0.0 and -0.0 are one location):
// map[i] receives the group of vertex i, groups numbered in order of their
// first vertex. Linear: one open-addressing hash table, no per-vertex allocation.
int ON_MeshVertexLocationMap(const ON_3fPoint* V, int vertex_count, int* map);
int ON_MeshVertexLocationMap(const ON_3dPoint* V, int vertex_count, int* map);
