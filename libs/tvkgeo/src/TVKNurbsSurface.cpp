#include "TVKGeo.h"

int TVKNurbsSurface::CreateQuad(ON_NurbsSurface& surface, const ON_3dPoint& a, const ON_3dPoint& b,
                                const ON_3dPoint& c, const ON_3dPoint& d) {
    if (!a.IsValid() || !b.IsValid() || !c.IsValid() || !d.IsValid()) return 0;
    ON_NurbsSurface made(3, false, 2, 2, 2, 2);
    made.SetCV(0, 0, a);
    made.SetCV(1, 0, b);
    made.SetCV(1, 1, c);
    made.SetCV(0, 1, d);
    made.MakeClampedUniformKnotVector(0);
    made.MakeClampedUniformKnotVector(1);
    surface = made;
    return 1;
}

int TVKNurbsSurface::CreateTriangle(ON_NurbsSurface& surface, const ON_3dPoint& a, const ON_3dPoint& b,
                                    const ON_3dPoint& c) {
    return CreateQuad(surface, a, b, c, c);
}
