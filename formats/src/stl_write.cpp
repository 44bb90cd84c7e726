// STL writing: the whole binary file, or the ASCII text in large chunks, is
// formatted into one buffer with std::to_chars and written with few calls.
#include "kvformats/stl.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "STL is little-endian; this writer copies floats as they are stored"
#endif

namespace kvf {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

void facetNormal(const double* c, float* normal) {
    const double ux = c[3] - c[0], uy = c[4] - c[1], uz = c[5] - c[2];
    const double vx = c[6] - c[0], vy = c[7] - c[1], vz = c[8] - c[2];
    double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (length > 0.0 && std::isfinite(length)) {
        nx /= length;
        ny /= length;
        nz /= length;
    } else {
        nx = ny = nz = 0.0;
    }
    normal[0] = float(nx);
    normal[1] = float(ny);
    normal[2] = float(nz);
}

class Output {
  public:
    Output(const std::string& path, std::string& error) : path_(path), error_(error) {
        file_.reset(std::fopen(path.c_str(), "wb"));
        if (!file_) error_ = path + ": cannot open for writing: " + std::strerror(errno);
    }
    bool ok() const { return bool(file_); }
    bool write(const char* data, size_t size) {
        if (size != 0 && std::fwrite(data, 1, size, file_.get()) != size) {
            error_ = path_ + ": write error: " + std::strerror(errno);
            return false;
        }
        return true;
    }
    bool close() {
        std::FILE* f = file_.release();
        if (std::fclose(f) != 0) {
            error_ = path_ + ": write error on closing: " + std::strerror(errno);
            return false;
        }
        return true;
    }

  private:
    std::unique_ptr<std::FILE, FileCloser> file_;
    const std::string& path_;
    std::string& error_;
};

template <class TriangleCorners>
bool writeBinary(Output& out, size_t count, const std::string& name, TriangleCorners corners) {
    std::vector<char> buffer(84 + 50 * count, '\0');
    // A header beginning with "solid" would make naive readers take the file for ASCII.
    std::string header = name.compare(0, 5, "solid") == 0 ? "binary " + name : name;
    header.resize(80, ' ');
    std::memcpy(buffer.data(), header.data(), 80);
    const uint32_t count32 = uint32_t(count);
    std::memcpy(buffer.data() + 80, &count32, 4);
    char* facet = buffer.data() + 84;
    double c[9];
    float values[12];
    for (size_t t = 0; t < count; ++t, facet += 50) {
        corners(t, c);
        facetNormal(c, values);
        for (int k = 0; k < 9; ++k)
            values[3 + k] = float(c[k]);
        std::memcpy(facet, values, 48);
    }
    return out.write(buffer.data(), buffer.size());
}

char* appendFloat(char* p, char* end, float v) {
    *p++ = ' ';
    return std::to_chars(p, end, v).ptr;
}

char* appendText(char* p, const char* text) {
    const size_t n = std::strlen(text);
    std::memcpy(p, text, n);
    return p + n;
}

template <class TriangleCorners>
bool writeAscii(Output& out, size_t count, const std::string& name, TriangleCorners corners) {
    // A facet takes at most about 12 numbers of 16 characters and 80 of keywords.
    constexpr size_t kChunk = 1 << 20, kFacetMax = 512;
    std::vector<char> buffer(kChunk + kFacetMax);
    char* const begin = buffer.data();
    char* const end = begin + buffer.size();
    const std::string head = "solid " + name + "\n";
    if (!out.write(head.data(), head.size())) return false;
    char* p = begin;
    double c[9];
    float normal[3];
    for (size_t t = 0; t < count; ++t) {
        corners(t, c);
        facetNormal(c, normal);
        p = appendText(p, "facet normal");
        for (float v : normal)
            p = appendFloat(p, end, v);
        p = appendText(p, "\n  outer loop\n");
        for (int k = 0; k < 3; ++k) {
            p = appendText(p, "    vertex");
            for (int axis = 0; axis < 3; ++axis)
                p = appendFloat(p, end, float(c[3 * k + axis]));
            *p++ = '\n';
        }
        p = appendText(p, "  endloop\nendfacet\n");
        if (size_t(p - begin) >= kChunk) {
            if (!out.write(begin, size_t(p - begin))) return false;
            p = begin;
        }
    }
    const std::string tail = "endsolid " + name + "\n";
    return out.write(begin, size_t(p - begin)) && out.write(tail.data(), tail.size());
}

template <class TriangleCorners>
bool writeAny(const std::string& path, size_t count, StlFormat format, const std::string& solidName,
              std::string& error, TriangleCorners corners) {
    if (count > UINT32_MAX) {
        error = path + ": " + std::to_string(count) + " triangles do not fit in an STL file";
        return false;
    }
    // Names are one line of text in ASCII STL, and text holds no NUL byte:
    // the reader takes a file with one for binary.
    std::string name = solidName;
    for (char& ch : name)
        if (ch == '\n' || ch == '\r' || ch == '\0') ch = ' ';
    Output out(path, error);
    if (!out.ok()) return false;
    const bool written = format == StlFormat::Binary ? writeBinary(out, count, name, corners)
                                                     : writeAscii(out, count, name, corners);
    return out.close() && written;
}

} // namespace

bool writeStl(const std::string& path, const float* corners, size_t triangleCount, StlFormat format,
              const std::string& solidName, std::string& error) {
    return writeAny(path, triangleCount, format, solidName, error, [corners](size_t t, double* c) {
        for (int k = 0; k < 9; ++k)
            c[k] = corners[9 * t + size_t(k)];
    });
}

bool writeStlIndexed(const std::string& path, const double* points, const uint32_t* triangles,
                     size_t triangleCount, StlFormat format, const std::string& solidName,
                     std::string& error) {
    return writeAny(path, triangleCount, format, solidName, error, [points, triangles](size_t t, double* c) {
        for (int k = 0; k < 3; ++k)
            std::memcpy(c + 3 * k, points + 3 * size_t(triangles[3 * t + size_t(k)]), 3 * sizeof(double));
    });
}

} // namespace kvf
