#pragma once
// The entity kinds of the host that the drawing models: points, lines,
// circles, arcs, 3D faces, 2D solids and the vertex-list entities (polyface
// meshes, polygon meshes, 2D and 3D polylines) with their vertices and face
// records.
#include <string>
#include <vector>

#include "dbcurve.h"
#include "gedblar.h"
#include "gescl3d.h"

class AcDbStub;

// Vertices and face records owned by a vertex-list entity, in order. While
// the owner is in no database the list keeps its sub-objects itself; they
// join the database with their owner.
class ACAD_API AcDbSubObjectList {
  public:
    AcDbSubObjectList();
    ~AcDbSubObjectList();
    AcDbSubObjectList(const AcDbSubObjectList&) = delete;
    AcDbSubObjectList& operator=(const AcDbSubObjectList&) = delete;

    // Takes ownership of a new object on success.
    Acad::ErrorStatus append(AcDbObject* owner, AcDbObject* object, AcDbObjectId& id);
    const std::vector<AcDbObjectId>& ids() const { return m_ids; }
    // Hands the kept sub-objects to the database the owner has just joined.
    void joinDatabase(AcDbDatabase* database, AcDbObjectId owner);

  private:
    friend struct AcDbOpenAccess;
    std::vector<AcDbObjectId> m_ids;
    std::vector<std::unique_ptr<AcDbStub>> m_kept;
};

// Walks the sub-objects of a vertex-list entity. The caller deletes it.
class ACAD_API AcDbObjectIterator {
  public:
    explicit AcDbObjectIterator(std::vector<AcDbObjectId> ids);
    bool done() const;
    void start(bool atEnd = false);
    // Steps forwards (or backwards), skipping erased sub-objects by default.
    void step(bool backwards = false, bool skipDeleted = true);
    AcDbObjectId objectId() const;
    Acad::ErrorStatus seek(AcDbObjectId id);

  private:
    std::vector<AcDbObjectId> m_ids;
    long m_index = 0;
};

class ACAD_API AcDbPoint : public AcDbEntity {
  public:
    ACRX_DECLARE_MEMBERS(AcDbPoint);
    AcDbPoint() = default;
    explicit AcDbPoint(const AcGePoint3d& position) : m_position(position) {}
    AcGePoint3d position() const { return m_position; }
    Acad::ErrorStatus setPosition(const AcGePoint3d& position);
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

  private:
    AcGePoint3d m_position;
};

// Parameters run from 0 at the start point to the length at the end point.
class ACAD_API AcDbLine : public AcDbCurve {
  public:
    ACRX_DECLARE_MEMBERS(AcDbLine);
    AcDbLine() = default;
    AcDbLine(const AcGePoint3d& start, const AcGePoint3d& end) : m_start(start), m_end(end) {}
    AcGePoint3d startPoint() const { return m_start; }
    AcGePoint3d endPoint() const { return m_end; }
    Acad::ErrorStatus setStartPoint(const AcGePoint3d& point);
    Acad::ErrorStatus setEndPoint(const AcGePoint3d& point);
    double thickness() const { return m_thickness; }
    Acad::ErrorStatus setThickness(double thickness);
    AcGeVector3d normal() const { return m_normal; }
    // eInvalidInput for a zero vector; the normal is kept unit.
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;

    Acad::ErrorStatus getStartParam(double& param) const override;
    Acad::ErrorStatus getEndParam(double& param) const override;
    Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const override;
    Acad::ErrorStatus getDistAtParam(double param, double& dist) const override;

    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

  private:
    AcGePoint3d m_start, m_end;
    double m_thickness = 0;
    AcGeVector3d m_normal{0, 0, 1};
};

// What circles and arcs have in common.
struct AcDbCircleData {
    AcGePoint3d center;
    AcGeVector3d normal{0, 0, 1};
    double radius = 0, thickness = 0;
};

// A circle about its centre in the plane of its normal. Parameters are
// angles in radians, 0 to 2 pi, from the x axis that DXF's arbitrary axis
// algorithm gives the normal.
class ACAD_API AcDbCircle : public AcDbCurve {
  public:
    ACRX_DECLARE_MEMBERS(AcDbCircle);
    AcDbCircle() = default;
    AcDbCircle(const AcGePoint3d& center, const AcGeVector3d& normal, double radius);
    AcGePoint3d center() const { return m_data.center; }
    Acad::ErrorStatus setCenter(const AcGePoint3d& center);
    double radius() const { return m_data.radius; }
    // eInvalidInput unless the radius is above 0.
    Acad::ErrorStatus setRadius(double radius);
    AcGeVector3d normal() const { return m_data.normal; }
    // eInvalidInput for a zero vector; the normal is kept unit.
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    double thickness() const { return m_data.thickness; }
    Acad::ErrorStatus setThickness(double thickness);

    Adesk::Boolean isClosed() const override { return true; }
    Acad::ErrorStatus getStartParam(double& param) const override;
    Acad::ErrorStatus getEndParam(double& param) const override;
    Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const override;
    Acad::ErrorStatus getDistAtParam(double param, double& dist) const override;

    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

  private:
    AcDbCircleData m_data;
};

// A circular arc, counter-clockwise about its normal from the start angle to
// the end angle, both measured from the arbitrary axis direction and kept
// within 0 to 2 pi. Parameters are those angles, the end one taken above the
// start one: equal angles make a whole turn.
class ACAD_API AcDbArc : public AcDbCurve {
  public:
    ACRX_DECLARE_MEMBERS(AcDbArc);
    AcDbArc() = default;
    AcDbArc(const AcGePoint3d& center, const AcGeVector3d& normal, double radius, double startAngle,
            double endAngle);
    AcGePoint3d center() const { return m_data.center; }
    Acad::ErrorStatus setCenter(const AcGePoint3d& center);
    double radius() const { return m_data.radius; }
    // eInvalidInput unless the radius is above 0.
    Acad::ErrorStatus setRadius(double radius);
    AcGeVector3d normal() const { return m_data.normal; }
    // eInvalidInput for a zero vector; the normal is kept unit.
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    double startAngle() const { return m_startAngle; }
    double endAngle() const { return m_endAngle; }
    // Any angle; it is kept as the same direction within 0 to 2 pi.
    Acad::ErrorStatus setStartAngle(double angle);
    Acad::ErrorStatus setEndAngle(double angle);
    double thickness() const { return m_data.thickness; }
    Acad::ErrorStatus setThickness(double thickness);

    Acad::ErrorStatus getStartParam(double& param) const override;
    Acad::ErrorStatus getEndParam(double& param) const override;
    Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const override;
    Acad::ErrorStatus getDistAtParam(double param, double& dist) const override;

    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

  private:
    AcDbCircleData m_data;
    double m_startAngle = 0, m_endAngle = 0;
};

// A 3D face: four corners (a triangle repeats the third) and four edge flags.
class ACAD_API AcDbFace : public AcDbEntity {
  public:
    ACRX_DECLARE_MEMBERS(AcDbFace);
    AcDbFace() = default;
    AcDbFace(const AcGePoint3d& p0, const AcGePoint3d& p1, const AcGePoint3d& p2, const AcGePoint3d& p3,
             bool e0vis = true, bool e1vis = true, bool e2vis = true, bool e3vis = true);
    AcDbFace(const AcGePoint3d& p0, const AcGePoint3d& p1, const AcGePoint3d& p2, bool e0vis = true,
             bool e1vis = true, bool e2vis = true, bool e3vis = true);
    // eInvalidIndex for an index outside 0 to 3.
    Acad::ErrorStatus getVertexAt(Adesk::UInt16 index, AcGePoint3d& point) const;
    Acad::ErrorStatus setVertexAt(Adesk::UInt16 index, const AcGePoint3d& point);
    Acad::ErrorStatus isEdgeVisibleAt(Adesk::UInt16 index, Adesk::Boolean& visible) const;
    Acad::ErrorStatus makeEdgeVisibleAt(Adesk::UInt16 index);
    Acad::ErrorStatus makeEdgeInvisibleAt(Adesk::UInt16 index);
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

  private:
    AcGePoint3d m_points[4];
    Adesk::UInt16 m_invisible = 0; // bit i: edge i invisible, as DXF group 70
};

// A 2D solid: corners in the DXF order 0, 1, 2, 3 (3 and 2 make the far side).
class ACAD_API AcDbSolid : public AcDbEntity {
  public:
    ACRX_DECLARE_MEMBERS(AcDbSolid);
    AcDbSolid() = default;
    AcDbSolid(const AcGePoint3d& p0, const AcGePoint3d& p1, const AcGePoint3d& p2, const AcGePoint3d& p3);
    AcDbSolid(const AcGePoint3d& p0, const AcGePoint3d& p1, const AcGePoint3d& p2);
    Acad::ErrorStatus getPointAt(Adesk::UInt16 index, AcGePoint3d& point) const;
    Acad::ErrorStatus setPointAt(Adesk::UInt16 index, const AcGePoint3d& point);
    double thickness() const { return m_thickness; }
    Acad::ErrorStatus setThickness(double thickness);
    AcGeVector3d normal() const { return m_normal; }
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

  private:
    AcGePoint3d m_points[4];
    double m_thickness = 0;
    AcGeVector3d m_normal{0, 0, 1};
};

// A block reference (INSERT): the block's entities placed by its insertion
// point, scales, rotation about the normal and normal. The block is named:
// the reference finds its record in its database's block table. Attributes
// are not modelled: those read with a reference stay with it in the file.
class ACAD_API AcDbBlockReference : public AcDbEntity {
  public:
    ACRX_DECLARE_MEMBERS(AcDbBlockReference);
    AcDbBlockReference() = default;
    AcDbBlockReference(const AcGePoint3d& position, AcDbObjectId blockTableRecord);

    // The null id when the reference is in no database or its block is missing.
    AcDbObjectId blockTableRecord() const;
    Acad::ErrorStatus setBlockTableRecord(AcDbObjectId record);
    const std::wstring& blockName() const { return m_blockName; }
    // The insertion point in world coordinates.
    AcGePoint3d position() const { return m_position; }
    Acad::ErrorStatus setPosition(const AcGePoint3d& position);
    AcGeScale3d scaleFactors() const { return m_scale; }
    // eInvalidInput for a zero scale.
    Acad::ErrorStatus setScaleFactors(const AcGeScale3d& scale);
    double rotation() const { return m_rotation; }
    Acad::ErrorStatus setRotation(double rotation);
    AcGeVector3d normal() const { return m_normal; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    // From the block's coordinates to the world's: the block's base point to
    // the origin, the scales, the rotation about the normal, the plane of the
    // normal, the insertion point.
    AcGeMatrix3d blockTransform() const;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

  private:
    std::wstring m_blockName;
    AcGePoint3d m_position;
    AcGeScale3d m_scale{1, 1, 1};
    double m_rotation = 0;
    AcGeVector3d m_normal{0, 0, 1};
    // MINSERT's grid, kept for the file: counts (70, 71) and spacings (44, 45).
    long m_columns = 1, m_rows = 1;
    double m_columnSpacing = 0, m_rowSpacing = 0;
};

// A single-line text (TEXT): its string, height and style, placed by its
// position and, when it is justified, its alignment point, turned about its
// normal by its rotation.
class ACAD_API AcDbText : public AcDbEntity {
  public:
    ACRX_DECLARE_MEMBERS(AcDbText);
    AcDbText() = default;
    AcDbText(const AcGePoint3d& position, const ACHAR* text, double height = 0.2, double rotation = 0);

    // Positions in world coordinates.
    AcGePoint3d position() const { return m_position; }
    Acad::ErrorStatus setPosition(const AcGePoint3d& position);
    AcGePoint3d alignmentPoint() const { return m_alignment; }
    Acad::ErrorStatus setAlignmentPoint(const AcGePoint3d& point);
    // A copy the caller frees with acutDelString.
    ACHAR* textString() const;
    const std::wstring& textRef() const { return m_text; }
    Acad::ErrorStatus setTextString(const ACHAR* text);
    double height() const { return m_height; }
    // eInvalidInput for a height that is not above zero.
    Acad::ErrorStatus setHeight(double height);
    double rotation() const { return m_rotation; }
    Acad::ErrorStatus setRotation(double rotation);
    double widthFactor() const { return m_widthFactor; }
    double oblique() const { return m_oblique; }
    double thickness() const { return m_thickness; }
    AcGeVector3d normal() const { return m_normal; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    const std::wstring& textStyleName() const { return m_style; }
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

  private:
    AcGePoint3d m_position, m_alignment;
    bool m_hasAlignment = false;
    std::wstring m_text, m_style = L"Standard";
    double m_height = 0.2, m_rotation = 0, m_widthFactor = 1, m_oblique = 0, m_thickness = 0;
    AcGeVector3d m_normal{0, 0, 1};
    // DXF groups 71 (mirrored in x 2, in y 4), 72 (horizontal) and 73 (vertical justification).
    long m_generation = 0, m_horizontal = 0, m_vertical = 0;
};

// A multiline (MLINE): parallel elements along a path of vertices. Each
// vertex holds the direction of the segment that starts there and the miter
// direction along which the elements cross it; each element holds, at each
// vertex, its distance along the miter and the starts and ends of its
// dashes along the segment, as the host computed them from the style.
class ACAD_API AcDbMline : public AcDbEntity {
  public:
    ACRX_DECLARE_MEMBERS(AcDbMline);
    AcDbMline() = default;

    struct Vertex {
        AcGePoint3d position;
        AcGeVector3d direction, miter;
        std::vector<std::vector<double>> elementParams; // one list per element
        std::vector<std::vector<double>> fillParams;    // one list per element
    };
    int numVertices() const { return static_cast<int>(m_vertices.size()); }
    AcGePoint3d vertexAt(int index) const { return m_vertices.at(static_cast<size_t>(index)).position; }
    const std::vector<Vertex>& vertices() const { return m_vertices; }
    int numElements() const { return m_elements; }
    bool closedMline() const { return (m_flags & 2) != 0; }
    double scale() const { return m_scale; }
    const std::wstring& styleName() const { return m_styleName; }
    // The style object (MLINESTYLE) the multiline names; null when the
    // drawing lacks it.
    AcDbObjectId style() const;
    AcGeVector3d normal() const { return m_normal; }

    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    // One line per element per segment, segment by segment, each element's
    // dashes as lines of their own; the pieces take the multiline's layer and
    // the colour and linetype the style gives the element.
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

  private:
    std::wstring m_styleName = L"Standard";
    AcDbHandle m_styleHandle;
    double m_scale = 1;
    long m_justification = 0, m_flags = 1, m_elements = 0;
    AcGePoint3d m_start;
    AcGeVector3d m_normal{0, 0, 1};
    std::vector<Vertex> m_vertices;
};

// A multiline style (MLINESTYLE): the elements' offsets, colours and linetypes.
class ACAD_API AcDbMlineStyle : public AcDbObject {
  public:
    ACRX_DECLARE_MEMBERS(AcDbMlineStyle);
    struct Element {
        double offset = 0;
        AcCmColor color;
        std::wstring linetype = L"BYLAYER";
    };
    const std::wstring& name() const { return m_name; }
    const std::vector<Element>& elements() const { return m_elements; }
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;

  private:
    std::wstring m_name;
    std::vector<Element> m_elements;
};

// A hatch (HATCH): loops of lines, arcs, elliptic arcs and polylines with
// bulges in the plane of its normal, filled solid or with the lines of a
// pattern whose angles, base points, offsets and dashes the hatch holds
// itself. Its DXF groups are kept as read and written back as they are.
class ACAD_API AcDbHatch : public AcDbEntity {
  public:
    ACRX_DECLARE_MEMBERS(AcDbHatch);
    AcDbHatch();
    ~AcDbHatch() override;

    bool isSolidFill() const;
    // 0 odd parity (normal), 1 outermost area only, 2 ignore islands.
    int hatchStyle() const;
    const std::wstring& patternName() const;
    int numLoops() const;
    int numPatternDefinitions() const;
    AcGeVector3d normal() const;
    double elevation() const;

    // Pattern lines: one line per run of a dash inside the filled area; a
    // solid fill: 2D solids covering the filled area. The pieces take the
    // hatch's layer, colour and linetype.
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

    struct Data;

  private:
    std::unique_ptr<Data> m_data;
};

// Base of the sub-objects of vertex-list entities.
class ACAD_API AcDbVertex : public AcDbEntity {
  public:
    ACRX_DECLARE_MEMBERS(AcDbVertex);
    AcDbVertex() = default;
    explicit AcDbVertex(const AcGePoint3d& position) : m_position(position) {}
    AcGePoint3d position() const { return m_position; }
    Acad::ErrorStatus setPosition(const AcGePoint3d& position);
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

  protected:
    AcGePoint3d m_position;
};

class ACAD_API AcDbPolyFaceMeshVertex : public AcDbVertex {
  public:
    ACRX_DECLARE_MEMBERS(AcDbPolyFaceMeshVertex);
    AcDbPolyFaceMeshVertex() = default;
    explicit AcDbPolyFaceMeshVertex(const AcGePoint3d& position) : AcDbVertex(position) {}
};

class ACAD_API AcDbPolygonMeshVertex : public AcDbVertex {
  public:
    ACRX_DECLARE_MEMBERS(AcDbPolygonMeshVertex);
    AcDbPolygonMeshVertex() = default;
    explicit AcDbPolygonMeshVertex(const AcGePoint3d& position) : AcDbVertex(position) {}
};

namespace AcDb {
enum Vertex3dType { k3dSimpleVertex = 0, k3dControlVertex = 1, k3dFitVertex = 2 };
enum Vertex2dType { k2dVertex = 0, k2dSplineCtlVertex = 1, k2dSplineFitVertex = 2, k2dCurveFitVertex = 3 };
} // namespace AcDb

class ACAD_API AcDb3dPolylineVertex : public AcDbVertex {
  public:
    ACRX_DECLARE_MEMBERS(AcDb3dPolylineVertex);
    AcDb3dPolylineVertex() = default;
    explicit AcDb3dPolylineVertex(const AcGePoint3d& position) : AcDbVertex(position) {}
    // Spline-fit 3D polylines keep their frame's control vertices beside the
    // fitted ones (DXF vertex flags 16 and 8).
    AcDb::Vertex3dType vertexType() const { return m_type; }
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;

  private:
    AcDb::Vertex3dType m_type = AcDb::k3dSimpleVertex;
};

// A vertex of a 2D polyline: its position in the polyline's object
// coordinate system (the polyline's elevation, not the position's z, is its
// height), the bulge of the segment that starts here (the tangent of a
// quarter of its angle, positive counter-clockwise), widths and the curve-fit
// tangent.
class ACAD_API AcDb2dVertex : public AcDbVertex {
  public:
    ACRX_DECLARE_MEMBERS(AcDb2dVertex);
    AcDb2dVertex() = default;
    explicit AcDb2dVertex(const AcGePoint3d& position, double bulge = 0, double startWidth = 0,
                          double endWidth = 0, double tangent = 0);
    AcDb::Vertex2dType vertexType() const;
    double bulge() const { return m_bulge; }
    Acad::ErrorStatus setBulge(double bulge);
    double startWidth() const { return m_startWidth; }
    double endWidth() const { return m_endWidth; }
    Acad::ErrorStatus setStartWidth(double width);
    Acad::ErrorStatus setEndWidth(double width);
    double tangent() const { return m_tangent; }
    bool isTangentUsed() const { return (m_flags & 2) != 0; }
    Acad::ErrorStatus setTangent(double tangent);
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

  private:
    double m_bulge = 0, m_startWidth = 0, m_endWidth = 0, m_tangent = 0;
    int m_flags = 0; // DXF group 70: 1 curve-fit, 2 tangent, 8 spline-fit, 16 spline frame
};

// Four signed 16-bit vertex numbers, 1-based; a negative number makes the
// edge that starts at that corner invisible; a fourth 0 makes a triangle.
class ACAD_API AcDbFaceRecord : public AcDbVertex {
  public:
    ACRX_DECLARE_MEMBERS(AcDbFaceRecord);
    AcDbFaceRecord() = default;
    AcDbFaceRecord(Adesk::Int16 v0, Adesk::Int16 v1, Adesk::Int16 v2, Adesk::Int16 v3);
    Acad::ErrorStatus getVertexAt(Adesk::UInt16 faceIndex, Adesk::Int16& vertexIndex) const;
    Acad::ErrorStatus setVertexAt(Adesk::UInt16 faceIndex, Adesk::Int16 vertexIndex);
    Acad::ErrorStatus isEdgeVisibleAt(Adesk::UInt16 faceIndex, Adesk::Boolean& visible) const;
    Acad::ErrorStatus makeEdgeVisibleAt(Adesk::UInt16 faceIndex);
    Acad::ErrorStatus makeEdgeInvisibleAt(Adesk::UInt16 faceIndex);
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

  private:
    Adesk::Int16 m_vertices[4] = {0, 0, 0, 0};
};

// Vertex numbers are signed 16-bit, so a polyface mesh holds at most 32767
// vertices and, by the same rule, 32767 face records: the host refuses the
// vertex or face record past either limit with eInvalidMeshVertexIndex and
// never stores a number that wrapped (a mesh read from a file keeps every
// face record it holds, so numFaces() wraps there). A face record naming a vertex that does
// not exist is refused with eInvalidFaceVertexIndex (0 means no corner); a vertex after the first
// face record with eVertexAfterFace.
class ACAD_API AcDbPolyFaceMesh : public AcDbEntity {
  public:
    ACRX_DECLARE_MEMBERS(AcDbPolyFaceMesh);
    static constexpr int kMaxVertices = 32767;
    static constexpr int kMaxFaces = 32767;

    AcDbPolyFaceMesh();
    ~AcDbPolyFaceMesh() override;
    Adesk::Int16 numVertices() const { return static_cast<Adesk::Int16>(m_numVertices); }
    Adesk::Int16 numFaces() const { return static_cast<Adesk::Int16>(m_numFaces); }
    // The entity must be open for write; on success it owns the sub-object,
    // which stays open for the caller to close.
    Acad::ErrorStatus appendVertex(AcDbPolyFaceMeshVertex* vertex);
    Acad::ErrorStatus appendVertex(AcDbObjectId& id, AcDbPolyFaceMeshVertex* vertex);
    Acad::ErrorStatus appendFaceRecord(AcDbFaceRecord* face);
    Acad::ErrorStatus appendFaceRecord(AcDbObjectId& id, AcDbFaceRecord* face);
    // Vertices first, then face records.
    AcDbObjectIterator* vertexIterator() const;

    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    void subObjectIds(AcDbObjectIdArray& ids) const override;
    AcDbSubObjectList& subObjects() { return m_list; }

  private:
    // The DXF reader keeps a mesh another program wrote with more face
    // records whole (the limit holds for what the API appends); the
    // per-command undo copies the counts.
    friend struct AcDbOpenAccess;
    // Appends a face record whose vertices the mesh holds.
    Acad::ErrorStatus appendFace(AcDbObjectId& id, AcDbFaceRecord* face);
    AcDbSubObjectList m_list;
    int m_numVertices = 0;
    int m_numFaces = 0;
};

namespace AcDb {
enum PolyMeshType { kSimpleMesh = 0, kQuadSurfaceMesh = 5, kCubicSurfaceMesh = 6, kBezierSurfaceMesh = 8 };
enum Poly3dType { k3dSimplePoly = 0, k3dQuadSplinePoly = 1, k3dCubicSplinePoly = 2 };
enum Poly2dType { k2dSimplePoly = 0, k2dFitCurvePoly = 1, k2dQuadSplinePoly = 2, k2dCubicSplinePoly = 3 };
} // namespace AcDb

// M rows of N vertices, appended row by row with the column running fastest.
class ACAD_API AcDbPolygonMesh : public AcDbEntity {
  public:
    ACRX_DECLARE_MEMBERS(AcDbPolygonMesh);
    AcDbPolygonMesh();
    AcDbPolygonMesh(AcDb::PolyMeshType type, Adesk::Int16 mSize, Adesk::Int16 nSize,
                    const AcGePoint3dArray& vertices, bool mClosed = false, bool nClosed = false);
    ~AcDbPolygonMesh() override;

    AcDb::PolyMeshType polyMeshType() const { return m_type; }
    Acad::ErrorStatus setPolyMeshType(AcDb::PolyMeshType type);
    Adesk::Int16 mSize() const { return m_m; }
    Adesk::Int16 nSize() const { return m_n; }
    Acad::ErrorStatus setMSize(Adesk::Int16 m);
    Acad::ErrorStatus setNSize(Adesk::Int16 n);
    Adesk::Boolean isMClosed() const { return m_mClosed; }
    Adesk::Boolean isNClosed() const { return m_nClosed; }
    Acad::ErrorStatus makeMClosed();
    Acad::ErrorStatus makeMOpen();
    Acad::ErrorStatus makeNClosed();
    Acad::ErrorStatus makeNOpen();
    Acad::ErrorStatus appendVertex(AcDbPolygonMeshVertex* vertex);
    Acad::ErrorStatus appendVertex(AcDbObjectId& id, AcDbPolygonMeshVertex* vertex);
    AcDbObjectIterator* vertexIterator() const;

    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    void subObjectIds(AcDbObjectIdArray& ids) const override;
    AcDbSubObjectList& subObjects() { return m_list; }

  private:
    AcDbSubObjectList m_list;
    AcDb::PolyMeshType m_type = AcDb::kSimpleMesh;
    Adesk::Int16 m_m = 0, m_n = 0;
    bool m_mClosed = false, m_nClosed = false;
};

// A polyline of straight segments through its vertices (for a spline-fit
// one, through the fitted vertices, its frame left out). Parameters run by
// vertex: segment i from i to i + 1, the closing segment of a closed
// polyline last.
class ACAD_API AcDb3dPolyline : public AcDbCurve {
  public:
    ACRX_DECLARE_MEMBERS(AcDb3dPolyline);
    AcDb3dPolyline();
    AcDb3dPolyline(AcDb::Poly3dType type, const AcGePoint3dArray& vertices, bool closed = false);
    ~AcDb3dPolyline() override;

    AcDb::Poly3dType polyType() const { return m_type; }
    Adesk::Boolean isClosed() const override { return m_closed; }
    Acad::ErrorStatus makeClosed();
    Acad::ErrorStatus makeOpen();
    Acad::ErrorStatus appendVertex(AcDb3dPolylineVertex* vertex);
    Acad::ErrorStatus appendVertex(AcDbObjectId& id, AcDb3dPolylineVertex* vertex);
    AcDbObjectIterator* vertexIterator() const;

    Acad::ErrorStatus getStartParam(double& param) const override;
    Acad::ErrorStatus getEndParam(double& param) const override;
    Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const override;
    Acad::ErrorStatus getDistAtParam(double param, double& dist) const override;

    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    void subObjectIds(AcDbObjectIdArray& ids) const override;
    AcDbSubObjectList& subObjects() { return m_list; }

  private:
    AcDbSubObjectList m_list;
    AcDb::Poly3dType m_type = AcDb::k3dSimplePoly;
    bool m_closed = false;
};

// A 2D polyline: vertices in the object coordinate system of its normal at
// its elevation, segments straight or, where a vertex has a bulge, circular
// arcs. Parameters run by vertex as for 3D polylines (spline frame vertices
// left out).
class ACAD_API AcDb2dPolyline : public AcDbCurve {
  public:
    ACRX_DECLARE_MEMBERS(AcDb2dPolyline);
    AcDb2dPolyline();
    // Positions in the object coordinate system; the bulges, when given, one per vertex.
    AcDb2dPolyline(AcDb::Poly2dType type, const AcGePoint3dArray& vertices, double elevation = 0,
                   bool closed = false, double defaultStartWidth = 0, double defaultEndWidth = 0,
                   const AcGeDoubleArray* bulges = nullptr);
    ~AcDb2dPolyline() override;

    AcDb::Poly2dType polyType() const { return m_type; }
    Adesk::Boolean isClosed() const override { return (m_flags & 1) != 0; }
    Acad::ErrorStatus makeClosed();
    Acad::ErrorStatus makeOpen();
    double elevation() const { return m_elevation; }
    Acad::ErrorStatus setElevation(double elevation);
    AcGeVector3d normal() const { return m_normal; }
    // eInvalidInput for a zero vector; the normal is kept unit.
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    double thickness() const { return m_thickness; }
    Acad::ErrorStatus setThickness(double thickness);
    double defaultStartWidth() const { return m_startWidth; }
    double defaultEndWidth() const { return m_endWidth; }
    Adesk::Boolean isLinetypeGenerationOn() const { return (m_flags & 128) != 0; }
    Acad::ErrorStatus appendVertex(AcDb2dVertex* vertex);
    Acad::ErrorStatus appendVertex(AcDbObjectId& id, AcDb2dVertex* vertex);
    AcDbObjectIterator* vertexIterator() const;
    // The vertex's position in world coordinates.
    AcGePoint3d vertexPosition(const AcDb2dVertex& vertex) const;

    Acad::ErrorStatus getStartParam(double& param) const override;
    Acad::ErrorStatus getEndParam(double& param) const override;
    Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const override;
    Acad::ErrorStatus getDistAtParam(double param, double& dist) const override;

    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    void subObjectIds(AcDbObjectIdArray& ids) const override;
    AcDbSubObjectList& subObjects() { return m_list; }

  private:
    AcDbSubObjectList m_list;
    AcDb::Poly2dType m_type = AcDb::k2dSimplePoly;
    int m_flags = 0; // DXF group 70: 1 closed, 2 curve-fit, 4 spline-fit, 128 linetype generation
    double m_elevation = 0, m_thickness = 0, m_startWidth = 0, m_endWidth = 0;
    AcGeVector3d m_normal{0, 0, 1};
};
