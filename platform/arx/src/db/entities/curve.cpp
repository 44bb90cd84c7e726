#include "dbcurve.h"
#include "curve_path.h"

ACRX_DEFINE_MEMBERS(AcDbCurve, AcDbEntity)

Adesk::Boolean AcDbCurve::isClosed() const {
    return false;
}

Adesk::Boolean AcDbCurve::isPeriodic() const {
    return false;
}

Acad::ErrorStatus AcDbCurve::getStartParam(double&) const {
    return Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbCurve::getEndParam(double&) const {
    return Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbCurve::getStartPoint(AcGePoint3d& point) const {
    double param = 0;
    if (const Acad::ErrorStatus es = getStartParam(param); es != Acad::eOk) return es;
    return getPointAtParam(param, point);
}

Acad::ErrorStatus AcDbCurve::getEndPoint(AcGePoint3d& point) const {
    double param = 0;
    if (const Acad::ErrorStatus es = getEndParam(param); es != Acad::eOk) return es;
    return getPointAtParam(param, point);
}

Acad::ErrorStatus AcDbCurve::getPointAtParam(double, AcGePoint3d&) const {
    return Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbCurve::getDistAtParam(double, double&) const {
    return Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbCurve::checkParam(double param) const {
    double start = 0, end = 0;
    if (const Acad::ErrorStatus es = getStartParam(start); es != Acad::eOk) return es;
    if (const Acad::ErrorStatus es = getEndParam(end); es != Acad::eOk) return es;
    return kvcurve::inRange(param, start, end) ? Acad::eOk : Acad::eInvalidInput;
}
