#pragma once
// A fresh drawing per test, and what the conversion tests build and read back.
#include <array>
#include <memory>
#include <ostream>
#include <vector>

#include "convert.h"
#include "kvhost.h"
#include "testhost.h"

using Corners = std::array<int, 4>;

class ConvertTest : public HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        SetLastConversionErrorText(L"");
    }

    static ON_Mesh MakeMesh(const std::vector<ON_3fPoint>& vertices, const std::vector<Corners>& faces) {
        ON_Mesh mesh;
        for (const ON_3fPoint& v : vertices)
            mesh.SetVertex(mesh.VertexCount(), v);
        for (const Corners& f : faces)
            mesh.SetQuad(mesh.FaceCount(), f[0], f[1], f[2], f[3]);
        return mesh;
    }
    static std::vector<Corners> FacesOf(const ON_Mesh& mesh) {
        std::vector<Corners> faces;
        for (int j = 0; j < mesh.FaceCount(); ++j)
            faces.push_back({mesh.m_F[j].vi[0], mesh.m_F[j].vi[1], mesh.m_F[j].vi[2], mesh.m_F[j].vi[3]});
        return faces;
    }

    // A polyface mesh's sub-objects as the host keeps them, in order.
    struct PolyFace {
        std::vector<AcGePoint3d> vertices;
        std::vector<Corners> records;
        bool vertexAfterRecord = false;
    };
    PolyFace ReadPolyFace(const AcDbObjectId& id) {
        PolyFace content;
        AcDbPolyFaceMesh* mesh = nullptr;
        EXPECT_EQ(acdbOpenObject(mesh, id, AcDb::kForRead), Acad::eOk);
        std::unique_ptr<AcDbObjectIterator> it(mesh->vertexIterator());
        for (; !it->done(); it->step()) {
            AcDbObject* sub = nullptr;
            EXPECT_EQ(acdbOpenAcDbObject(sub, it->objectId(), AcDb::kForRead), Acad::eOk);
            if (auto* record = AcDbFaceRecord::cast(sub)) {
                Corners c;
                for (Adesk::UInt16 k = 0; k < 4; ++k) {
                    Adesk::Int16 v = 0;
                    record->getVertexAt(k, v);
                    c[k] = v;
                }
                content.records.push_back(c);
            } else if (auto* vertex = AcDbPolyFaceMeshVertex::cast(sub)) {
                content.vertexAfterRecord |= !content.records.empty();
                content.vertices.push_back(vertex->position());
            }
            sub->close();
        }
        mesh->close();
        return content;
    }

    // The entities of model space, in drawing order.
    std::vector<AcDbObjectId> ModelSpace() { return modelSpaceIds(true); }
};

// The corners of face j of a mesh as locations.
inline std::vector<ON_3fPoint> CornersOf(const ON_Mesh& mesh, int j) {
    const ON_MeshFace& f = mesh.m_F[j];
    std::vector<ON_3fPoint> corners;
    for (int k = 0; k < (f.IsTriangle() ? 3 : 4); ++k)
        corners.push_back(mesh.m_V[f.vi[k]]);
    return corners;
}

inline void PrintTo(const ON_3fPoint& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ", " << p.z << ")";
}

// The dispatcher's tests: the geometry list it fills, owned and freed here,
// and the block definitions it looks references up in.
class GeometryListTest : public ConvertTest {
  protected:
    void TearDown() override {
        for (int i = 0; i < geometry.Count(); ++i)
            delete geometry[i];
        ConvertTest::TearDown();
    }
    ON_SimpleArray<ON_Geometry*> geometry;
    ON_ClassArray<ON_InstanceDefinition> definitions;
};
