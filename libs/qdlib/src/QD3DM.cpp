// openNURBS 3DM archives out, through the toolkit's archive writer.
#include "QDLib.h"

#include <cerrno>
#include <cstring>

#include "mesh_io.h"
#include "options_form.h"

namespace {

CString lastError;

int Fail(const CString& text) {
    lastError = text;
    return 0;
}

// Opens the file only when the archive is complete, so a refused object or
// version leaves an existing file as it was.
class DeferredFileArchive : public ON_BinaryArchive {
  public:
    explicit DeferredFileArchive(std::string path)
        : ON_BinaryArchive(ON::write3dm), m_path(std::move(path)) {}

  protected:
    bool Flush(const std::vector<unsigned char>& bytes) override {
        FILE* fp = ON::OpenFile(m_path.c_str(), "wb");
        if (!fp) return Fail("Cannot create " + m_path + ": " + std::strerror(errno));
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
        const bool closed = ON::CloseFile(fp) == 0;
        if (!written || !closed) return Fail("Writing " + m_path + " failed: " + std::strerror(errno));
        return true;
    }

  private:
    std::string m_path;
};

const wchar_t* ObjectTypeName(ON::object_type type) {
    switch (type) {
    case ON::point_object:
        return L"a point";
    case ON::pointset_object:
        return L"a point set";
    case ON::curve_object:
        return L"a curve";
    case ON::surface_object:
        return L"a surface";
    case ON::brep_object:
        return L"a boundary representation";
    case ON::mesh_object:
        return L"a mesh";
    default:
        return L"of an unknown type";
    }
}

} // namespace

int QD3DM::Get3DMExportOptions(int& option, const HWND*) {
    const std::vector<qdlib::FormChoice> choices = {{3, L"Rhino 3"}, {4, L"Rhino 4"}, {5, L"Rhino 5"}};
    return qdlib::AskChoice(L"3DM export options", L"Archive version", choices, 3, option) ? 1 : 0;
}

int QD3DM::GeometryTo3DM(const ON_Geometry* geometry, CString path, int version) {
    if (!geometry) return Fail(L"No geometry to write");
    const ON_Mesh* mesh = dynamic_cast<const ON_Mesh*>(geometry);
    if (!mesh) {
        CString text;
        text.Format(L"Only meshes can be written to a 3DM file; the geometry is %s",
                    ObjectTypeName(geometry->ObjectType()));
        return Fail(text);
    }
    if (path.IsEmpty()) return Fail(L"No file name given for the 3DM file");
    CString problem;
    if (!qdlib::CheckMeshForWriting(*mesh, true, problem)) return Fail(problem);
    DeferredFileArchive archive(qdlib::PosixPath(path));
    if (!ON_WriteOneObjectArchive(archive, version, *mesh)) return Fail(qdlib::FromUtf8(archive.ErrorText()));
    return 1;
}

CString QD3DM::GetError() {
    return lastError;
}
