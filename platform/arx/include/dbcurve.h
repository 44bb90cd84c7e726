#pragma once
// The base of the host's curve entities: a curve runs over an interval of
// parameters, each kind with its own (a line by length, a circle or arc by
// angle, an ellipse by its eccentric anomaly, a polyline by vertex index, a
// spline by its knots).
#include "dbmain.h"

class ACAD_API AcDbCurve : public AcDbEntity {
  public:
    ACRX_DECLARE_MEMBERS(AcDbCurve);

    // The curve ends where it starts.
    virtual Adesk::Boolean isClosed() const;
    virtual Adesk::Boolean isPeriodic() const;
    // eNotApplicable where the curve has no such end (a ray's end, both ends
    // of a construction line); eDegenerateGeometry for a curve without
    // geometry (a polyline with no vertex, a spline without control points).
    virtual Acad::ErrorStatus getStartParam(double& param) const;
    virtual Acad::ErrorStatus getEndParam(double& param) const;
    virtual Acad::ErrorStatus getStartPoint(AcGePoint3d& point) const;
    virtual Acad::ErrorStatus getEndPoint(AcGePoint3d& point) const;
    // eInvalidInput for a parameter outside the curve's interval.
    virtual Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const;
    // The length of the curve from its start to the parameter.
    virtual Acad::ErrorStatus getDistAtParam(double param, double& dist) const;

  protected:
    // eOk when the parameter lies within the curve's interval (with room
    // for rounding), eInvalidInput when not, or the status of the interval.
    Acad::ErrorStatus checkParam(double param) const;
};
