#pragma once

#include <memory>
#include "opennurbs_color.h"
#include "opennurbs_object.h"

// Four vertex indices; a triangle repeats its third index in vi[3].
struct ON_CLASS ON_MeshFace {
    int vi[4];

    bool IsTriangle() const { return vi[2] == vi[3]; }
    bool IsQuad() const { return vi[2] != vi[3]; }
    // Indices in range and no repeated corner (a triangle's vi[3] == vi[2] aside).
    bool IsValid(int mesh_vertex_count) const;
};

class ON_Mesh;

// The mesh vertices at one location.
struct ON_CLASS ON_MeshTopologyVertex {
    int m_tope_count;   // edges that meet here
    const int* m_topei; // indices into ON_MeshTopology::m_tope
    int m_v_count;      // mesh vertices at this location
    const int* m_vi;    // indices into ON_Mesh::m_V, ascending
};

struct ON_CLASS ON_MeshTopologyEdge {
    int m_topvi[2];     // topological vertices at the ends
    int m_topf_count;   // faces that use the edge
    const int* m_topfi; // indices into ON_MeshTopology::m_topf
};

// m_topei[k] is the edge from corner k to the next corner; a triangle repeats
// its third edge in place 3. m_reve[k] is 1 when the face runs along the edge
// from m_topvi[1] to m_topvi[0].
struct ON_CLASS ON_MeshTopologyFace {
    int m_topei[4];
    char m_reve[4];

    bool IsTriangle() const { return m_topei[2] == m_topei[3] && m_topei[0] != m_topei[1]; }
    bool IsQuad() const { return !IsTriangle(); }
};

// Connectivity of a mesh in which mesh vertices at the same location share a
// topological vertex. Built by ON_Mesh::Topology(); its arrays point into
// storage the topology owns, so it is not copied.
class ON_CLASS ON_MeshTopology {
  public:
    ON_MeshTopology() = default;
    ON_MeshTopology(const ON_MeshTopology&) = delete;
    ON_MeshTopology& operator=(const ON_MeshTopology&) = delete;

    const ON_Mesh* m_mesh = nullptr;
    ON_SimpleArray<int> m_topv_map; // mesh vertex index -> topological vertex index
    ON_SimpleArray<ON_MeshTopologyVertex> m_topv;
    ON_SimpleArray<ON_MeshTopologyEdge> m_tope;
    ON_SimpleArray<ON_MeshTopologyFace> m_topf;

    bool IsValid() const { return m_mesh != nullptr && m_topv_map.Count() > 0; }
    void Destroy();
    int TopVertexCount() const { return m_topv.Count(); }
    int TopEdgeCount() const { return m_tope.Count(); }
    int TopFaceCount() const { return m_topf.Count(); }
    ON_3fPoint TopVertexPoint(int topv_index) const;
    // Index of the edge between two topological vertices, or -1.
    int TopEdge(int topv0, int topv1) const;

    bool Create(const ON_Mesh& mesh);

  private:
    ON_SimpleArray<int> m_vi_storage;
    ON_SimpleArray<int> m_topei_storage;
    ON_SimpleArray<int> m_topfi_storage;
};

class ON_CLASS ON_Mesh : public ON_Geometry {
  public:
    ON_Mesh();
    ON_Mesh(int initial_face_array_capacity, int initial_vertex_array_capacity, bool has_vertex_normals,
            bool has_texture_coordinates);
    // Copies vertices (both precisions), faces and per-vertex data; the
    // topology is rebuilt on demand.
    ON_Mesh(const ON_Mesh& src);
    ON_Mesh& operator=(const ON_Mesh& src);
    // Takes the arrays over; src is left empty.
    ON_Mesh(ON_Mesh&& src) noexcept;
    ON_Mesh& operator=(ON_Mesh&& src) noexcept;
    ~ON_Mesh() override;

    ON_3fPointArray m_V; // vertices, single precision
    // Vertices in double precision: none, or one per vertex of m_V, each of
    // which m_V holds rounded to single precision (see
    // HasSynchronizedDoubleAndSinglePrecisionVertices). Coordinates far from
    // the origin lose their fraction in m_V; m_dV keeps them.
    ON_3dPointArray m_dV;
    ON_SimpleArray<ON_MeshFace> m_F; // faces
    ON_3fVectorArray m_N;            // vertex normals (none or one per vertex)
    ON_2fPointArray m_T;             // texture coordinates (none or one per vertex)
    ON_SimpleArray<ON_Color> m_C;    // vertex colours (one per vertex to be written)

    // ON_Object / ON_Geometry
    // Besides counts, indices and finite coordinates: m_dV empty or one per
    // vertex and in step with m_V, and no face with two corners at one place
    // (in double precision when the mesh has it).
    bool IsValid(ON_TextLog* text_log = nullptr) const override;
    ON::object_type ObjectType() const override { return ON::mesh_object; }
    ON_UUID ClassId() const override;
    int Dimension() const override { return 3; }
    // Transform and Translate move the double-precision vertices and round
    // them into m_V when the two were in step, so nothing is lost to single
    // precision; without doubles, a mesh that starts or ends beyond where
    // single precision serves (openNURBS's ON_BeyondSinglePrecision) gets
    // them first. Otherwise each array is moved as it is.
    bool Transform(const ON_Xform& xform) override;
    bool Translate(const ON_3dVector& delta) override;
    // Of the vertices Vertex() gives.
    ON_BoundingBox BoundingBox() const override;

    void Destroy();

    int VertexCount() const { return m_V.Count(); }
    int FaceCount() const { return m_F.Count(); }
    int TriangleCount() const;
    int QuadCount() const;
    bool HasVertexNormals() const { return m_V.Count() > 0 && m_N.Count() == m_V.Count(); }
    bool HasTextureCoordinates() const { return m_V.Count() > 0 && m_T.Count() == m_V.Count(); }
    bool HasVertexColors() const { return m_V.Count() > 0 && m_C.Count() == m_V.Count(); }

    // One double-precision vertex per vertex.
    bool HasDoublePrecisionVertices() const;
    // Double-precision vertices whose rounding to single precision is m_V
    // exactly; only such doubles are to be trusted over m_V.
    bool HasSynchronizedDoubleAndSinglePrecisionVertices() const;
    // m_V from m_dV, rounded.
    void UpdateSinglePrecisionVertices();
    // m_dV from m_V. Where m_dV already has a vertex that rounds to its m_V,
    // that double is kept: only vertices changed in m_V lose their precision.
    void UpdateDoublePrecisionVertices();
    void DestroyDoublePrecisionVertices();
    // Vertex i in double precision when m_dV holds it in step with m_V,
    // otherwise m_V's vertex; ON_3dPoint::UnsetPoint for an index out of range.
    ON_3dPoint Vertex(int vertex_index) const;

    // Sets vertex i; i == VertexCount() appends. False for any other index.
    // The double-precision vertices are set as well while there is one per
    // vertex (an empty mesh starts with both).
    bool SetVertex(int vertex_index, const ON_3dPoint& vertex_location);
    bool SetVertex(int vertex_index, const ON_3fPoint& vertex_location);
    // Sets face i (i == FaceCount() appends); the result tells whether the face
    // is valid for the current vertex count, but the face is stored either way.
    bool SetTriangle(int face_index, int a, int b, int c);
    bool SetQuad(int face_index, int a, int b, int c, int d);

    // Removes degenerate faces first, then every vertex no face uses, and
    // renumbers the faces. Returns the number of vertices removed.
    int CullUnusedVertices();
    // Faces with an index out of range are removed. Corners are compared by
    // location: a quad with two coincident neighbouring corners becomes a
    // triangle, a face with fewer than three distinct corners (or coincident
    // opposite corners) is removed; locations are the ones Vertex() gives.
    // Returns the number of faces repaired or removed.
    int CullDegenerateFaces();
    // Drops unused vertices and releases spare capacity.
    bool Compact();

    const ON_MeshTopology& Topology() const;
    void DestroyTopology();

  private:
    // Moves every vertex by an affine map; see Transform for the precision rules.
    template <class Move> void MoveVertices(Move move);
    // m_dV when it is in step with m_V, else null: the locations to trust.
    const ON_3dPoint* SynchronizedDoubles() const;

    mutable std::unique_ptr<ON_MeshTopology> m_top;
};
