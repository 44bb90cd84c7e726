#pragma once
// The entity kinds of the host that the drawing models: points, lines, 3D
// faces, 2D solids and the vertex-list entities (polyface meshes, polygon
// meshes, 3D polylines) with their vertices and face records.
#include <vector>

#include "dbmain.h"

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

class ACAD_API AcDbLine : public AcDbEntity {
  public:
    ACRX_DECLARE_MEMBERS(AcDbLine);
    AcDbLine() = default;
    AcDbLine(const AcGePoint3d& start, const AcGePoint3d& end) : m_start(start), m_end(end) {}
    AcGePoint3d startPoint() const { return m_start; }
    AcGePoint3d endPoint() const { return m_end; }
    Acad::ErrorStatus setStartPoint(const AcGePoint3d& point);
    Acad::ErrorStatus setEndPoint(const AcGePoint3d& point);
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

  private:
    AcGePoint3d m_start, m_end;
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

class ACAD_API AcDb3dPolylineVertex : public AcDbVertex {
  public:
    ACRX_DECLARE_MEMBERS(AcDb3dPolylineVertex);
    AcDb3dPolylineVertex() = default;
    explicit AcDb3dPolylineVertex(const AcGePoint3d& position) : AcDbVertex(position) {}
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

class ACAD_API AcDb3dPolyline : public AcDbEntity {
  public:
    ACRX_DECLARE_MEMBERS(AcDb3dPolyline);
    AcDb3dPolyline();
    AcDb3dPolyline(AcDb::Poly3dType type, const AcGePoint3dArray& vertices, bool closed = false);
    ~AcDb3dPolyline() override;

    AcDb::Poly3dType polyType() const { return m_type; }
    Adesk::Boolean isClosed() const { return m_closed; }
    Acad::ErrorStatus makeClosed();
    Acad::ErrorStatus makeOpen();
    Acad::ErrorStatus appendVertex(AcDb3dPolylineVertex* vertex);
    Acad::ErrorStatus appendVertex(AcDbObjectId& id, AcDb3dPolylineVertex* vertex);
    AcDbObjectIterator* vertexIterator() const;

    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    void subObjectIds(AcDbObjectIdArray& ids) const override;
    AcDbSubObjectList& subObjects() { return m_list; }

  private:
    AcDbSubObjectList m_list;
    AcDb::Poly3dType m_type = AcDb::k3dSimplePoly;
    bool m_closed = false;
};
