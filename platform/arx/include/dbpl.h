#pragma once
// The lightweight polyline (DXF LWPOLYLINE): 2D vertices in the object
// coordinate system of its normal at its elevation, each with the bulge of
// the segment that starts there (the tangent of a quarter of the arc's
// angle, positive counter-clockwise) and its widths. Parameters run by
// vertex: segment i from i to i + 1, on an arc in proportion to its angle.
#include "dbcurve.h"
#include "gearc3d.h"
#include "gelnsg3d.h"
#include "gepnt2d.h"

#include <vector>

class ACAD_API AcDbPolyline : public AcDbCurve {
  public:
    ACRX_DECLARE_MEMBERS(AcDbPolyline);
    enum SegType { kLine, kArc, kCoincident, kPoint, kEmpty };

    AcDbPolyline() = default;
    // index 0 to numVerts(); a negative width takes the constant width.
    Acad::ErrorStatus addVertexAt(unsigned int index, const AcGePoint2d& point, double bulge = 0.,
                                  double startWidth = -1., double endWidth = -1.);
    unsigned int numVerts() const { return static_cast<unsigned int>(m_vertices.size()); }
    // The vertex in world coordinates, or in the object coordinate system.
    Acad::ErrorStatus getPointAt(unsigned int index, AcGePoint3d& point) const;
    Acad::ErrorStatus getPointAt(unsigned int index, AcGePoint2d& point) const;
    Acad::ErrorStatus getBulgeAt(unsigned int index, double& bulge) const;
    Acad::ErrorStatus setBulgeAt(unsigned int index, double bulge);
    Acad::ErrorStatus getWidthsAt(unsigned int index, double& startWidth, double& endWidth) const;

    // The segment that starts at the vertex: kEmpty past the last segment
    // (the last vertex of an open polyline) or without vertices, kPoint for
    // a polyline of one vertex, kCoincident for a segment of zero length.
    SegType segType(unsigned int index) const;
    // The segment in world coordinates: eInvalidIndex past the last
    // segment, eNotApplicable for a segment of another type. An arc runs
    // counter-clockwise about its own normal, which a clockwise (negative)
    // bulge turns round.
    Acad::ErrorStatus getLineSegAt(unsigned int index, AcGeLineSeg3d& line) const;
    Acad::ErrorStatus getArcSegAt(unsigned int index, AcGeCircArc3d& arc) const;

    Adesk::Boolean isClosed() const override { return m_closed; }
    Acad::ErrorStatus setClosed(Adesk::Boolean closed);
    double elevation() const { return m_elevation; }
    Acad::ErrorStatus setElevation(double elevation);
    AcGeVector3d normal() const { return m_normal; }
    // eInvalidInput for a zero vector; the normal is kept unit.
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    double thickness() const { return m_thickness; }
    Acad::ErrorStatus setThickness(double thickness);
    // eInvalidInput when the polyline has widths per vertex rather than one.
    Acad::ErrorStatus getConstantWidth(double& width) const;
    Acad::ErrorStatus setConstantWidth(double width);
    Adesk::Boolean hasPlinegen() const { return m_plinegen; }
    Acad::ErrorStatus setPlinegen(Adesk::Boolean plinegen);

    Acad::ErrorStatus getStartParam(double& param) const override;
    Acad::ErrorStatus getEndParam(double& param) const override;
    Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const override;
    Acad::ErrorStatus getDistAtParam(double param, double& dist) const override;

    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

  private:
    struct Vertex {
        AcGePoint2d point;
        double bulge, startWidth, endWidth;
    };
    AcGePoint3d toWorld(const AcGePoint2d& point) const;

    std::vector<Vertex> m_vertices;
    bool m_closed = false, m_plinegen = false, m_hasConstantWidth = false;
    double m_elevation = 0, m_thickness = 0, m_constantWidth = 0;
    AcGeVector3d m_normal{0, 0, 1};
};
