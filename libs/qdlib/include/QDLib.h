#pragma once
// The data-exchange library: meshes to ACIS SAT, STL read and write, OBJ and
// 3DM write. Every function but GetError returns non-zero for success; each
// class keeps the text of its own last failure, returned by its GetError.
// Paths take '\' or '/' as separators.
#include <afxwin.h>
#include <windows.h>

#include "opennurbs.h"

#define QDLIB_API __attribute__((visibility("default")))

class QDLIB_API QDACISMesh {
  public:
    // Writes the mesh as one faceted ACIS body (SAT 7.0): one planar face per
    // mesh face, edges and vertices shared between faces, at the mesh's
    // double-precision vertices where it has them. Corners at the same
    // location are welded, degenerate faces and unused vertices are left out,
    // and a quad whose corners do not lie in one plane becomes two triangles.
    // bodyType 1: a solid body (its faces are turned outwards when the mesh
    // encloses a negative volume); 0: a sheet body of double-sided faces.
    static int MeshToSAT(const ON_Mesh& mesh, CString path, int bodyType);
    // The same for several meshes. bodyType as above, for every mesh.
    // bodies 1: all meshes in one body (one shell each); 0: one body per mesh.
    static int MeshToSAT(const ON_ClassArray<ON_Mesh>& meshes, CString path, int bodyType, int bodies);
    static CString GetError();
};

class QDLIB_API QDSTL {
  public:
    // Option values of GetSTLExportOptions and MeshToSTL.
    enum { kAscii = 0, kBinary = 1 };

    // Reads a binary or ASCII STL file. On success the mesh holds the file's
    // triangles on shared vertices (identical corner positions welded) in
    // place of its previous content; on failure it is unchanged.
    static int STLToMesh(CString path, ON_Mesh& mesh);
    // Asks on the console for binary or ASCII, the current value as default.
    // 0: cancelled, option unchanged.
    static int GetSTLExportOptions(int& option, const HWND* owner);
    // Writes the mesh's faces as triangles (quads split in two). STL holds
    // single precision: the mesh's floats are written.
    static int MeshToSTL(const ON_Mesh& mesh, CString path, int option);
    static CString GetError();
};

class QDLIB_API QDOBJ {
  public:
    // Writes a Wavefront OBJ file: v lines, then f lines (1-based indices,
    // triangles and quads as they are). Coordinates are written in full: the
    // double-precision vertices where the mesh has them. option must be 0.
    static int MeshToOBJ(const ON_Mesh& mesh, CString path, int option);
    static CString GetError();
};

class QDLIB_API QD3DM {
  public:
    // Asks on the console for the 3DM archive version (3, 4 or 5), the current
    // value as default. 0: cancelled, option unchanged.
    static int Get3DMExportOptions(int& option, const HWND* owner);
    // Writes a 3DM archive of the given version holding the geometry. Only
    // meshes are supported; version 5 keeps their double-precision vertices.
    // The file is created only when the archive is complete.
    static int GeometryTo3DM(const ON_Geometry* geometry, CString path, int version);
    static CString GetError();
};
