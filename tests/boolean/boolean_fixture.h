#pragma once
// The fresh host of every test (testhost.h) with the plug-in's settings, and
// what the bridge and command tests build: meshes, polyface meshes and solids
// in the drawing, volumes, and the host's temporary folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "boolean.h"
#include "cgal_reference.h"
#include "convert.h"
#include "kvdrawing.h"
#include "kvhost.h"
#include "mesh_gen.h"
#include "on_mesh_of.h"
#include "shell.h"
#include "testhost.h"
#include "utf8.h"
#include "utilities.h"

using kvbench::MeshOf;

inline ON_Mesh BoxMesh(double x0, double y0, double z0, double x1, double y1, double z1) {
    return MeshOf(kvbench::box(x0, y0, z0, x1, y1, z1));
}

inline ON_Mesh SphereMesh(size_t triangles, double cx, double cy, double cz, double radius) {
    return MeshOf(kvbench::uvSphere(kvbench::uvSphereRings(triangles), cx, cy, cz, radius));
}

// Signed volume enclosed by a mesh's faces (quads split along 0-2).
inline double MeshVolume(const ON_Mesh& mesh) {
    double volume = 0.0;
    auto triple = [&](int a, int b, int c) {
        const ON_3fPoint& p = mesh.m_V[a];
        const ON_3fPoint& q = mesh.m_V[b];
        const ON_3fPoint& r = mesh.m_V[c];
        return (double(p.x) * (double(q.y) * r.z - double(q.z) * r.y) -
                double(p.y) * (double(q.x) * r.z - double(q.z) * r.x) +
                double(p.z) * (double(q.x) * r.y - double(q.y) * r.x)) /
               6.0;
    };
    for (int j = 0; j < mesh.FaceCount(); ++j) {
        const ON_MeshFace& f = mesh.m_F[j];
        volume += triple(f.vi[0], f.vi[1], f.vi[2]);
        if (f.vi[2] != f.vi[3]) volume += triple(f.vi[0], f.vi[2], f.vi[3]);
    }
    return volume;
}

// The volume of a op b computed by CGAL called directly on the same
// triangles: 0 union, 1 intersection, 2 difference a - b. NaN when CGAL fails.
inline double CgalBooleanVolume(const ON_Mesh& a, const ON_Mesh& b, int operation) {
    return kvbench::DirectVolume(kvbench::DirectOperation(operation), kvbench::PolyhedronOf(a),
                                 kvbench::PolyhedronOf(b));
}

class BooleanHost : public HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        SetLastBooleanErrorText(L"");
        SetLastConversionErrorText(L"");
        Settings(2, 0.5, 0);
    }

    // The three settings as the options dialog stores them.
    void Settings(int result, double facetres, int limit) {
        std::ofstream out(registryFile, std::ios::binary | std::ios::trunc);
        char dword[3][16];
        const int values[2] = {result, limit};
        for (int k = 0; k < 2; ++k)
            std::snprintf(dword[k], sizeof dword[k], "%08x", static_cast<unsigned>(values[k]));
        out << "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Tenvik\\Kelvane for AutoCAD]\r\n"
            << "\"Result\"=dword:" << dword[0] << "\r\n\"Facetres\"=\"" << facetres << "\"\r\n"
            << "\"Limit\"=dword:" << dword[1] << "\r\n";
    }

    // Files in the host's private temporary folder.
    static std::vector<std::string> TempFiles() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(kvwin32::ToUtf8(kvhost::TempFolder())))
            names.push_back(entry.path().filename().string());
        return names;
    }

    AcDbObjectId AddPolyFace(const ON_Mesh& mesh, const wchar_t* layer = L"0", int colorIndex = 256) {
        auto polyFace = std::make_unique<AcDbPolyFaceMesh>();
        EXPECT_EQ(MeshToPolyFaceMesh(mesh, polyFace.get()), 1);
        return AddEntity(std::move(polyFace), layer, colorIndex);
    }

    AcDbObjectId AddSolid(const ON_Mesh& mesh, const wchar_t* layer = L"0", int colorIndex = 256) {
        auto solid = std::make_unique<AcDb3dSolid>();
        EXPECT_EQ(MeshToSolid(mesh, solid.get()), 1) << static_cast<const wchar_t*>(LastBooleanErrorText());
        return AddEntity(std::move(solid), layer, colorIndex);
    }

    AcDbObjectId AddEntity(std::unique_ptr<AcDbEntity> entity, const wchar_t* layer, int colorIndex) {
        AcCmColor color;
        color.setColorIndex(static_cast<Adesk::UInt16>(colorIndex));
        AcDbObjectId id;
        EXPECT_EQ(AppendEntity(entity.get(), layer, color, id, nullptr), Acad::eOk);
        entity.release()->close();
        return id;
    }

    // The entities of model space that are not erased, in drawing order.
    std::vector<AcDbObjectId> ModelSpace() { return modelSpaceIds(false); }

    static std::wstring Handles(std::initializer_list<AcDbObjectId> ids) {
        std::wstring line;
        for (const AcDbObjectId& id : ids)
            line += (line.empty() ? L"" : L" ") + handleText(id);
        return line;
    }

    static bool Highlighted(const AcDbObjectId& id) {
        AcDbEntity* entity = nullptr;
        if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) != Acad::eOk) return false;
        const bool on = entity->isHighlighted();
        entity->close();
        return on;
    }

    // The mesh of a solid in the drawing, through the bridge.
    static ON_Mesh MeshOfSolid(const AcDbObjectId& id) {
        ON_Mesh mesh;
        AcDbEntity* entity = nullptr;
        EXPECT_EQ(acdbOpenAcDbEntity(entity, id, AcDb::kForRead), Acad::eOk);
        EXPECT_EQ(ObjectToMesh(entity, mesh, nullptr), 1);
        entity->close();
        return mesh;
    }
};
