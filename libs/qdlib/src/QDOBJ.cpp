// Wavefront OBJ out.
#include "QDLib.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>

#include "mesh_io.h"

namespace {

CString lastError;

int Fail(const CString& text) {
    lastError = text;
    return 0;
}

// Text is formatted into one fixed buffer that goes to the file whenever it
// could not take another line.
class LineWriter {
  public:
    explicit LineWriter(FILE* file) : m_file(file), m_buffer(new char[kSize]) {}

    bool Room() { return kSize - m_used >= kLongestLine || Flush(); }
    void Text(const char* text, size_t length) {
        std::memcpy(m_buffer.get() + m_used, text, length);
        m_used += length;
    }
    void Char(char c) { m_buffer[m_used++] = c; }
    template <class T> void Number(T value) {
        char* begin = m_buffer.get() + m_used;
        m_used += static_cast<size_t>(std::to_chars(begin, m_buffer.get() + kSize, value).ptr - begin);
    }
    bool Flush() {
        const bool ok = std::fwrite(m_buffer.get(), 1, m_used, m_file) == m_used;
        m_used = 0;
        return ok;
    }

  private:
    static constexpr size_t kSize = 1 << 20;
    static constexpr size_t kLongestLine = 128; // "v" and three shortest doubles, or "f" and four ints
    FILE* m_file;
    std::unique_ptr<char[]> m_buffer;
    size_t m_used = 0;
};

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

} // namespace

int QDOBJ::MeshToOBJ(const ON_Mesh& mesh, CString path, int option) {
    if (option != 0) {
        CString text;
        text.Format(L"Unsupported OBJ export option %d (0: vertices and faces)", option);
        return Fail(text);
    }
    if (path.IsEmpty()) return Fail(L"No file name given for the OBJ file");
    CString problem;
    if (!qdlib::CheckMeshForWriting(mesh, true, problem)) return Fail(problem);

    const std::string posixPath = qdlib::PosixPath(path);
    std::unique_ptr<FILE, FileCloser> file(std::fopen(posixPath.c_str(), "wb"));
    if (!file) {
        CString text;
        text.Format(L"Cannot create %s: %s", path.GetString(),
                    qdlib::FromUtf8(std::strerror(errno)).GetString());
        return Fail(text);
    }
    LineWriter out(file.get());
    bool ok = true;
    // Each coordinate in the shortest text that reads back to the same
    // number: the double where the mesh has its doubles in step, else the float.
    auto vertexLine = [&out](const auto& p) {
        out.Text("v ", 2);
        out.Number(p.x);
        out.Char(' ');
        out.Number(p.y);
        out.Char(' ');
        out.Number(p.z);
        out.Char('\n');
    };
    const bool doubles = mesh.HasSynchronizedDoubleAndSinglePrecisionVertices();
    for (int v = 0; v < mesh.VertexCount() && ok; ++v) {
        if (!(ok = out.Room())) break;
        if (doubles)
            vertexLine(mesh.m_dV[v]);
        else
            vertexLine(mesh.m_V[v]);
    }
    for (int f = 0; f < mesh.FaceCount() && ok; ++f) {
        if (!(ok = out.Room())) break;
        const ON_MeshFace& face = mesh.m_F[f];
        const int corners = face.IsTriangle() ? 3 : 4;
        out.Char('f');
        for (int k = 0; k < corners; ++k) {
            out.Char(' ');
            out.Number(face.vi[k] + 1);
        }
        out.Char('\n');
    }
    ok = ok && out.Flush();
    FILE* raw = file.release();
    ok = (std::fclose(raw) == 0) && ok;
    if (!ok) {
        CString text;
        text.Format(L"Writing %s failed: %s", path.GetString(),
                    qdlib::FromUtf8(std::strerror(errno)).GetString());
        return Fail(text);
    }
    return 1;
}

CString QDOBJ::GetError() {
    return lastError;
}
