// Points along a curve at a spacing given in drawing units.
#include <cmath>

#include "utilities.h"

int SampleCurve(AcDbCurve* curve, double spacing, AcArray<AcGePoint3d>& points) {
    double start = 0, end = 0, length = 0;
    if (curve->getStartParam(start) != Acad::eOk || curve->getEndParam(end) != Acad::eOk ||
        curve->getDistAtParam(end, length) != Acad::eOk) {
        UtilityErrorText = L"Unable to read the curve's parameters";
        return 0;
    }
    // One parameter step for the whole curve, through the ratio of the
    // parameter range to the length: even in parameter, not in distance.
    const double step = spacing / length * (end - start);
    // A step that never carries the parameter on would sample forever.
    if (!(spacing > 0) || (end > start && !(start + step > start && end + step > end))) {
        UtilityErrorText = L"The spacing must be greater than zero";
        return 0;
    }
    AcGePoint3d point;
    for (double parameter = start; end > parameter; parameter += step) {
        curve->getPointAtParam(parameter, point);
        points.append(point);
    }
    curve->getPointAtParam(end, point);
    points.append(point);
    return 1;
}
