#pragma once
// A spline: a NURBS curve given by its degree, control points, knots (the
// full vector, control point count + degree + 1 of them) and weights, or
// built from fit points. Parameters are the knots' values, from knot degree
// to knot count.
#include "dbcurve.h"
#include "gedblar.h"

class ACAD_API AcDbSpline : public AcDbCurve {
  public:
    ACRX_DECLARE_MEMBERS(AcDbSpline);
    // A null spline: no control points.
    AcDbSpline() = default;
    // The cubic through the fit points, as setFitData makes it without end
    // tangents.
    explicit AcDbSpline(const AcGePoint3dArray& fitPoints, int order = 4, double fitTolerance = 0.0);
    AcDbSpline(const AcGePoint3dArray& fitPoints, const AcGeVector3d& startTangent,
               const AcGeVector3d& endTangent, int order = 4, double fitTolerance = 0.0);

    // No curve: control points, knots and weights that do not make one (a
    // new spline has none; a file may hold too few control points for the
    // degree).
    Adesk::Boolean isNull() const;
    int degree() const { return m_degree; }
    Adesk::Boolean isRational() const { return m_rational; }
    // Periodic, or ending where it starts.
    Adesk::Boolean isClosed() const override;
    Adesk::Boolean isPeriodic() const override { return m_periodic; }

    // The weights are empty for a non-rational spline.
    Acad::ErrorStatus getNurbsData(int& degree, Adesk::Boolean& rational, Adesk::Boolean& closed,
                                   Adesk::Boolean& periodic, AcGePoint3dArray& controlPoints,
                                   AcGeDoubleArray& knots, AcGeDoubleArray& weights, double& controlPtTol,
                                   double& knotTol) const;
    // Replaces the curve and drops any fit data. eInvalidInput, the spline
    // unchanged, for a degree outside 1 to 25, fewer control points than degree + 1,
    // knots other than control points + degree + 1 or decreasing, or
    // (rational) weights other than one positive weight per control point.
    Acad::ErrorStatus setNurbsData(int degree, Adesk::Boolean rational, Adesk::Boolean closed,
                                   Adesk::Boolean periodic, const AcGePoint3dArray& controlPoints,
                                   const AcGeDoubleArray& knots, const AcGeDoubleArray& weights,
                                   double controlPtTol = 0.0, double knotTol = 0.0);

    // The fit points and end tangents (zero when estimated) the curve was made from.
    Adesk::Boolean hasFitData() const { return m_fitPoints.length() > 0; }
    Acad::ErrorStatus getFitData(AcGePoint3dArray& fitPoints, int& degree, double& fitTolerance,
                                 Adesk::Boolean& tangentsExist, AcGeVector3d& startTangent,
                                 AcGeVector3d& endTangent) const;
    // The cubic (degree 3 only) through the fit points with a fit tolerance
    // of 0, as the host makes it: chord-length parameters (the knots are
    // the running chord lengths), the inner fit points as the inner knots,
    // and the first derivative at each end along the given tangent, or one
    // estimated from the first and last five fit points where a tangent is
    // zero, of the length of the fit polygon. eInvalidInput, the spline
    // unchanged, for another degree, a fit tolerance above 1e-10, fewer than
    // two fit points or two consecutive ones that coincide; the fit data is
    // kept either way.
    Acad::ErrorStatus setFitData(const AcGePoint3dArray& fitPoints, int degree, double fitTolerance,
                                 const AcGeVector3d& startTangent, const AcGeVector3d& endTangent);

    Acad::ErrorStatus getStartParam(double& param) const override;
    Acad::ErrorStatus getEndParam(double& param) const override;
    Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const override;
    Acad::ErrorStatus getDistAtParam(double param, double& dist) const override;

    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

  private:
    // The control points, knots and weights as they stand make a curve.
    bool isWellFormed() const;
    Acad::ErrorStatus interpolateFitPoints();

    int m_degree = 3;
    bool m_rational = false, m_closed = false, m_periodic = false;
    AcGePoint3dArray m_controlPoints;
    AcGeDoubleArray m_knots, m_weights;
    double m_controlPtTol = 1e-10, m_knotTol = 1e-10;
    // Fit data, and what DXF holds beside the curve.
    AcGePoint3dArray m_fitPoints;
    AcGeVector3d m_startTangent, m_endTangent;
    double m_fitTol = 0;
    int m_extraFlags = 0; // DXF group 70 bits 8 (planar) and 16 (linear), as read
    AcGeVector3d m_normal{0, 0, 1};
    bool m_hasNormal = false;
};
