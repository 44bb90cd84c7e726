#pragma once

#include "opennurbs.h"

#define TVKGEO_API __attribute__((visibility("default")))

// Mesh building helpers of the geometry library.
class TVKGEO_API TVKMesh {
  public:
    // Append the corners as new vertices and one face on them after the faces
    // already in the mesh, corners in the order given (no vertex is shared with
    // those already there). Return 1, or 0 when the mesh has no room left
    // (int indices exhausted); the mesh is then unchanged.
    static int AddTriangle(ON_Mesh& mesh, const ON_3dPoint& a, const ON_3dPoint& b, const ON_3dPoint& c);
    static int AddQuad(ON_Mesh& mesh, const ON_3dPoint& a, const ON_3dPoint& b, const ON_3dPoint& c,
                       const ON_3dPoint& d);
};
