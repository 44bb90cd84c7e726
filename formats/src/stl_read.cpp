// STL reading: the size decides between binary and ASCII, then one linear pass
// over the bytes fills the flat corner array.
#include "kvformats/stl.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include <sys/stat.h>

#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "STL is little-endian; this reader copies floats as they are stored"
#endif

namespace kvf {
namespace {

// A binary STL is an 80-byte header, a 4-byte little-endian triangle count (84 bytes in all), then
// 50 bytes per triangle: a 12-byte normal, three 12-byte vertices and a 2-byte attribute field.
constexpr size_t kHeaderSize = 80;
constexpr size_t kBinaryPrefix = 84;
constexpr size_t kBinaryFacetSize = 50;

// Lets the unique_ptr in readStl close the file on every return path, including the early error
// returns.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Drops trailing NULs and whitespace, then leading spaces and tabs. Binary headers are usually
// padded with NULs or spaces, so an all-padding header gives an empty name.
std::string trimName(const char* begin, const char* end) {
    while (end > begin &&
           (end[-1] == '\0' || end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r' || end[-1] == '\n'))
        --end;
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    return std::string(begin, end);
}

// The caller has already checked that size equals 84 + 50 * count, so every facet read here lies
// inside the buffer. Reading stops at the first non-finite vertex coordinate, while a non-finite
// normal component is only replaced by zero.
bool readBinary(const char* data, size_t size, const std::string& source, StlMesh& mesh, std::string& error,
                bool keepNormals) {
    uint32_t count = 0;
    std::memcpy(&count, data + kHeaderSize, 4);
    mesh.name = trimName(data, data + kHeaderSize);
    mesh.binary = true;
    // The count comes from the file, but the size check in readStlBuffer keeps it within what the
    // file really holds.
    mesh.corners.resize(size_t(count) * 9);
    if (keepNormals) mesh.normals.resize(size_t(count) * 3);
    float* out = mesh.corners.data();
    const char* facet = data + kBinaryPrefix;
    for (uint32_t t = 0; t < count; ++t, facet += kBinaryFacetSize, out += 9) {
        // Skips the 12-byte normal and copies the nine vertex floats in one block. memcpy is used
        // because the 50-byte stride leaves most facets unaligned for float.
        std::memcpy(out, facet + 12, 36);
        for (int k = 0; k < 9; ++k) {
            if (!std::isfinite(out[k])) {
                // This is the byte offset of the bad float in the file. For example, the first
                // coordinate of triangle 1 is at 84 + 12 + 0 = 96.
                const size_t offset = size_t(facet - data) + 12 + 4 * size_t(k);
                error = source + ": offset " + std::to_string(offset) + " (triangle " +
                        std::to_string(t + 1) + "): expected a finite coordinate, found " +
                        (std::isnan(out[k]) ? "NaN" : "infinity");
                return false;
            }
        }
        if (keepNormals) {
            float* n = mesh.normals.data() + 3 * size_t(t);
            std::memcpy(n, facet, 12);
            for (int k = 0; k < 3; ++k)
                if (!std::isfinite(n[k])) n[k] = 0.0f;
        }
    }
    return true;
}

// Whitespace-separated tokens with the line they start on, for messages.
class AsciiTokenizer {
  public:
    AsciiTokenizer(const char* data, size_t size) : pos_(data), end_(data + size) {}

    // Returns false at the end of the data.
    bool next(const char*& begin, const char*& end) {
        skipBlanks();
        if (pos_ == end_) return false;
        begin = pos_;
        while (pos_ != end_ && !isBlank(*pos_))
            ++pos_;
        end = pos_;
        return true;
    }
    // The rest of the current line (for solid names).
    std::string restOfLine() {
        const char* begin = pos_;
        while (pos_ != end_ && *pos_ != '\n')
            ++pos_;
        return trimName(begin, pos_);
    }
    size_t line() const { return line_; }

  private:
    static bool isBlank(char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
    }
    void skipBlanks() {
        while (pos_ != end_ && isBlank(*pos_)) {
            if (*pos_ == '\n') ++line_;
            ++pos_;
        }
    }
    const char* pos_;
    const char* end_;
    size_t line_ = 1;
};

// Matches case-insensitively, but only the token's letters are folded, so keyword must be
// lowercase. The lengths must match exactly, so "facets" does not match "facet".
bool equalsKeyword(const char* begin, const char* end, const char* keyword) {
    const size_t n = std::strlen(keyword);
    if (size_t(end - begin) != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = begin[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != keyword[i]) return false;
    }
    return true;
}

class AsciiReader {
  public:
    AsciiReader(const char* data, size_t size, const std::string& source, StlMesh& mesh, std::string& error,
                bool keepNormals)
        : tokens_(data, size), size_(size), source_(source), mesh_(mesh), error_(error),
          keepNormals_(keepNormals) {}

    // A solid with zero facets is accepted. The reserve is only a size guess: a 20000-byte file
    // reserves 100 * 9 floats.
    bool run() {
        mesh_.binary = false;
        mesh_.corners.reserve(size_ / 200 * 9);
        if (!expect("solid")) return false;
        // Whatever follows "solid" on the same line becomes the name, and it may be empty.
        mesh_.name = tokens_.restOfLine();
        for (;;) {
            if (!token("\"facet\" or \"endsolid\"")) return false;
            if (equalsKeyword(begin_, end_, "endsolid")) {
                // The name after "endsolid" is read and discarded without being checked against
                // the solid's name.
                tokens_.restOfLine();
                if (!tokens_.next(begin_, end_)) return true;
                // Several solids may follow each other in one file.
                if (!equalsKeyword(begin_, end_, "solid")) return fail("\"solid\" or the end of the file");
                tokens_.restOfLine();
                continue;
            }
            if (!equalsKeyword(begin_, end_, "facet")) return fail("\"facet\" or \"endsolid\"");
            if (!expect("normal")) return false;
            float normal[3];
            for (float& v : normal)
                if (!number(v, "a normal component")) return false;
            if (!expect("outer") || !expect("loop")) return false;
            for (int corner = 0; corner < 3; ++corner) {
                if (!expect("vertex")) return false;
                for (int axis = 0; axis < 3; ++axis) {
                    float v;
                    if (!number(v, "a vertex coordinate")) return false;
                    mesh_.corners.push_back(v);
                }
            }
            if (!expect("endloop") || !expect("endfacet")) return false;
            // Normals are appended only once the whole facet has parsed, so on success there are
            // exactly 3 normal floats for every 9 corner floats.
            if (keepNormals_) mesh_.normals.insert(mesh_.normals.end(), normal, normal + 3);
        }
    }

  private:
    bool token(const char* expected) {
        if (tokens_.next(begin_, end_)) return true;
        error_ = source_ + ": line " + std::to_string(tokens_.line()) + ": expected " + expected +
                 ", found the end of the file";
        return false;
    }
    bool expect(const char* keyword) {
        const std::string quoted = std::string("\"") + keyword + "\"";
        if (!token(quoted.c_str())) return false;
        // fail always returns false, so a keyword mismatch makes expect return false after the
        // error is set.
        return equalsKeyword(begin_, end_, keyword) || fail(quoted.c_str());
    }
    bool number(float& value, const char* what) {
        if (!token(what)) return false;
        const char* first = begin_;
        // std::from_chars rejects a leading '+', so it is skipped here. The first == end_ test
        // below then rejects a token that is only "+".
        if (first != end_ && *first == '+') ++first;
        const auto result = std::from_chars(first, end_, value);
        // The whole token must be consumed, so "1.5x" is rejected. Values out of float range also
        // fail through ec.
        if (result.ec != std::errc() || result.ptr != end_ || first == end_) return fail(what);
        // from_chars accepts "inf" and "nan", so those are rejected here instead.
        if (!std::isfinite(value)) return fail((std::string(what) + " that is finite").c_str());
        return true;
    }
    bool fail(const char* expected) {
        // At most 40 bytes of the token go into the message. If any of them is a control or
        // non-ASCII byte, the message says "binary data" instead.
        std::string found(begin_, size_t(std::min<ptrdiff_t>(end_ - begin_, 40)));
        bool printable = true;
        for (char c : found)
            printable =
                printable && static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 127;
        error_ = source_ + ": line " + std::to_string(tokens_.line()) + ": expected " + expected +
                 ", found " + (printable ? "\"" + found + "\"" : std::string("binary data"));
        return false;
    }

    AsciiTokenizer tokens_;
    size_t size_;
    // These are references, so the reader must not outlive its arguments. readStlBuffer only uses
    // it as a temporary.
    const std::string& source_;
    StlMesh& mesh_;
    std::string& error_;
    bool keepNormals_;
    const char* begin_ = nullptr;
    const char* end_ = nullptr;
};

bool startsWithSolid(const char* data, size_t size) {
    size_t i = 0;
    while (i < size && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    // Only the first five letters are checked. A token such as "solidx" passes here and is then
    // rejected by AsciiReader's expect("solid").
    return size - i >= 5 && equalsKeyword(data + i, data + i + 5, "solid");
}

} // namespace

// An exact binary size match is tested first. Many binary headers also begin with "solid", so a
// header alone cannot decide the format. For example, count 2 needs exactly 84 + 100 = 184 bytes.
bool readStlBuffer(const char* data, size_t size, const std::string& sourceName, StlMesh& mesh,
                   std::string& error, bool keepNormals) {
    mesh = StlMesh();
    bool ok = false;
    uint32_t count = 0;
    // When size is under 84, count stays 0 and binarySize is 84, so the binary branch cannot be
    // taken.
    if (size >= kBinaryPrefix) std::memcpy(&count, data + kHeaderSize, 4);
    // The product is done in 64 bits, so even a count of 2^32 - 1 cannot overflow.
    const uint64_t binarySize = kBinaryPrefix + uint64_t(kBinaryFacetSize) * count;
    if (size >= kBinaryPrefix && binarySize == size) {
        ok = readBinary(data, size, sourceName, mesh, error, keepNormals);
    } else if (startsWithSolid(data, size) && std::memchr(data, '\0', size) == nullptr) {
        // Text never holds NUL bytes; binary headers and counts nearly always do.
        ok = AsciiReader(data, size, sourceName, mesh, error, keepNormals).run();
    } else if (size < kBinaryPrefix) {
        error =
            sourceName + ": " + std::to_string(size) +
            " bytes: expected a binary STL (84 bytes of header and triangle count at least) or an ASCII STL "
            "beginning with \"solid\"";
    } else {
        error = sourceName + ": offset 80: binary STL announces " + std::to_string(count) +
                " triangles, which need " + std::to_string(binarySize) + " bytes, but the file has " +
                std::to_string(size) + " bytes";
    }
    // On failure the caller gets an empty mesh rather than the triangles parsed before the error.
    if (!ok) mesh = StlMesh();
    return ok;
}

bool readStl(const std::string& path, StlMesh& mesh, std::string& error, bool keepNormals) {
    mesh = StlMesh();
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = path + ": cannot open for reading: " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    // Rejects directories, pipes and devices, whose st_size is not a byte count to read.
    if (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) {
        error = path + ": not a regular file";
        return false;
    }
    std::vector<char> bytes(size_t(info.st_size));
    // An empty file skips fread and reaches readStlBuffer, which reports that 0 bytes are too few.
    if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        error = path + ": read error: " + std::strerror(errno);
        return false;
    }
    return readStlBuffer(bytes.data(), bytes.size(), path, mesh, error, keepNormals);
}

} // namespace kvf
