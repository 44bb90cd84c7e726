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

// Surfaces spanning flat outlines.
class TVKGEO_API TVKNurbsSurface {
  public:
    // Replace the surface with the bilinear (degree 1 by 1) surface on the
    // corners, domain 0 to 1 both ways: control points (0,0) a, (1,0) b,
    // (1,1) c, (0,1) d, so the outline a, b, c, d is its boundary. Return 1,
    // or 0 (the surface unchanged) when a corner is not a valid point.
    static int CreateQuad(ON_NurbsSurface& surface, const ON_3dPoint& a, const ON_3dPoint& b,
                          const ON_3dPoint& c, const ON_3dPoint& d);
    // The quad a, b, c, c: the side from c to c shrinks to the point, and the
    // surface spans the triangle.
    static int CreateTriangle(ON_NurbsSurface& surface, const ON_3dPoint& a, const ON_3dPoint& b,
                              const ON_3dPoint& c);
};

// Shape tests of curves, made on the curve's NURBS form. Each returns 1 and
// fills the shape when the curve is one, 0 otherwise (also for a null
// curve, one without a NURBS form, or one with a weight not above 0).
//
// Tolerance: a point counts as on a shape when it lies within
// kShapeTolerance times the curve's scale of it, the scale being the largest
// absolute coordinate of its control points, at least 1. A circle or arc is
// checked at its control points (they must lie in its plane) and at 16
// points of every knot span (on the circle, in one turning direction).
class TVKGEO_API TVKCurve {
  public:
    static constexpr double kShapeTolerance = 1e-9;

    // A straight segment run once from start to end: every control point on
    // the line through the ends, in order along it, the ends apart. The line
    // runs from the curve's start to its end.
    static int IsLine(const ON_Curve* curve, ON_Line& line);
    // A whole circle, run once: closed, and an arc of a full turn. The
    // circle's plane has its origin at the centre, its x axis towards the
    // curve's start, and its normal such that the curve runs
    // counter-clockwise about it.
    static int IsCircle(const ON_Curve* curve, ON_Circle& circle);
    // Part of a circle, up to a full turn, run one way: the arc's plane as
    // for IsCircle, its angle interval 0 to the angle the curve sweeps.
    static int IsArc(const ON_Curve* curve, ON_Arc& arc);
    // A curve of degree 1: its control points in order.
    static int IsPolyline(const ON_Curve* curve, ON_Polyline& polyline);
};
