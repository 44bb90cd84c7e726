#include "kvformats/sat.h"
#include "mesh_gen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <cctype>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using kvbench::volume;
using kvf::Polyhedron;
using kvf::SatErrorKind;

const std::string kSamples = KV_SAMPLES_DIR;

std::string writeText(const std::vector<const Polyhedron*>& bodies, int version, unsigned threads = 0) {
    kvf::SatWriteOptions options;
    options.version = version;
    options.threads = threads;
    std::string text;
    const kvf::SatError error = kvf::writeSatText(text, bodies, options);
    EXPECT_FALSE(error) << error.describe();
    return text;
}

kvf::SatReadResult readText(const std::string& text, unsigned threads = 0) {
    kvf::SatReadOptions options;
    options.threads = threads;
    return kvf::readSatText(text, "test.sat", options);
}

// Two polyhedra whose faces, loops and loop vertices agree one to one, with
// vertices matched by their exact coordinates.
void expectSameBody(const Polyhedron& expected, const Polyhedron& actual) {
    ASSERT_EQ(expected.faceLoopStart, actual.faceLoopStart);
    ASSERT_EQ(expected.loopStart, actual.loopStart);
    EXPECT_EQ(expected.closed, actual.closed);
    std::vector<std::array<double, 4>> sorted;
    for (size_t v = 0; v < expected.vertexCount(); ++v)
        sorted.push_back(
            {expected.points[3 * v], expected.points[3 * v + 1], expected.points[3 * v + 2], double(v)});
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 0; i < actual.loopVertices.size(); ++i) {
        const double* p = actual.points.data() + 3 * actual.loopVertices[i];
        const auto found =
            std::lower_bound(sorted.begin(), sorted.end(), std::array<double, 4>{p[0], p[1], p[2], -1.0});
        ASSERT_TRUE(found != sorted.end() && (*found)[0] == p[0] && (*found)[1] == p[1] &&
                    (*found)[2] == p[2])
            << "corner " << i << " at (" << p[0] << ", " << p[1] << ", " << p[2]
            << ") is no vertex of the original";
        ASSERT_EQ(uint32_t((*found)[3]), expected.loopVertices[i]) << "corner " << i;
    }
}

void expectIdentical(const Polyhedron& a, const Polyhedron& b) {
    EXPECT_EQ(a.points, b.points);
    EXPECT_EQ(a.loopVertices, b.loopVertices);
    EXPECT_EQ(a.loopStart, b.loopStart);
    EXPECT_EQ(a.faceLoopStart, b.faceLoopStart);
    EXPECT_EQ(a.closed, b.closed);
}

// Concatenates bodies, sharing vertices at equal coordinates.
Polyhedron merged(const std::vector<Polyhedron>& parts) {
    Polyhedron body;
    for (const Polyhedron& part : parts) {
        std::vector<uint32_t> map(part.vertexCount());
        for (size_t v = 0; v < part.vertexCount(); ++v) {
            const double* p = part.points.data() + 3 * v;
            uint32_t found = uint32_t(body.vertexCount());
            for (uint32_t w = 0; w < body.vertexCount(); ++w)
                if (std::equal(p, p + 3, body.points.data() + 3 * w)) found = w;
            map[v] = found == body.vertexCount() ? body.addPoint(p[0], p[1], p[2]) : found;
        }
        for (size_t f = 0; f < part.faceCount(); ++f)
            for (uint32_t l = part.faceLoopStart[f]; l < part.faceLoopStart[f + 1]; ++l) {
                std::vector<uint32_t> loop;
                for (uint32_t i = part.loopStart[l]; i < part.loopStart[l + 1]; ++i)
                    loop.push_back(map[part.loopVertices[i]]);
                if (l == part.faceLoopStart[f])
                    body.addFace(loop.data(), loop.size());
                else
                    body.addHole(loop.data(), loop.size());
            }
    }
    return body;
}

Polyhedron squareSheetWithHole() {
    Polyhedron sheet;
    const double corners[8][2] = {{0, 0}, {6, 0}, {6, 6}, {0, 6}, {2, 2}, {4, 2}, {4, 4}, {2, 4}};
    for (const auto& c : corners)
        sheet.addPoint(c[0], c[1], 5);
    kvbench::addLoopFace(sheet, {0, 1, 2, 3}, {4, 7, 6, 5});
    sheet.closed = false;
    return sheet;
}

// ---------------------------------------------------------------------------

TEST(SatRoundTrip, BodiesComeBackFaceForFace) {
    const Polyhedron cube = kvbench::box(-1, -2, -3, 4, 5, 6);
    const Polyhedron frame = kvbench::frame(4, 1, 3, 1.5);
    const Polyhedron ball = kvbench::geodesicSphere(5, 3.25);
    // Two boxes meeting along one edge: four faces around it, one vertex pair shared.
    const Polyhedron pinched = merged({kvbench::box(0, 0, 0, 1, 1, 1), kvbench::box(1, 1, 0, 2, 2, 1)});
    const Polyhedron sheet = squareSheetWithHole();
    struct Case {
        const char* name;
        std::vector<const Polyhedron*> bodies;
    } cases[] = {
        {"cube", {&cube}},
        {"frame with hole loops", {&frame}},
        {"geodesic sphere", {&ball}},
        {"boxes pinched along an edge", {&pinched}},
        {"sheet with a hole", {&sheet}},
        {"several bodies", {&cube, &ball, &sheet}},
    };
    for (int version : {400, 700})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", version " + std::to_string(version));
            const std::string text = writeText(c.bodies, version);
            const kvf::SatReadResult result = readText(text);
            ASSERT_TRUE(result.ok()) << result.error.describe();
            EXPECT_EQ(result.header.version, version);
            ASSERT_EQ(result.bodies.size(), c.bodies.size());
            for (size_t b = 0; b < c.bodies.size(); ++b) {
                expectSameBody(*c.bodies[b], result.bodies[b]);
                EXPECT_NEAR(volume(result.bodies[b]), volume(*c.bodies[b]),
                            1e-9 * std::fabs(volume(*c.bodies[b])) + 1e-12);
            }
        }
    EXPECT_NEAR(volume(frame), 12 * 1.5, 1e-12);
}

TEST(SatRoundTrip, FileEntriesMatchTextEntries) {
    const Polyhedron ball = kvbench::geodesicSphere(3);
    const std::string path = testing::TempDir() + "sat_roundtrip_" + std::to_string(getpid()) + ".sat";
    ASSERT_FALSE(kvf::writeSatFile(path, ball));
    const kvf::SatReadResult fromFile = kvf::readSatFile(path);
    std::remove(path.c_str());
    ASSERT_TRUE(fromFile.ok()) << fromFile.error.describe();
    const kvf::SatReadResult fromText = readText(writeText({&ball}, 700));
    ASSERT_TRUE(fromText.ok());
    expectIdentical(fromFile.bodies.at(0), fromText.bodies.at(0));
}

// Peak resident memory of this process in KiB, from /proc.
long peakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

TEST(SatWrite, ManySmallBodiesTakeLittleMemory) {
    // Every body's write plan holds a dozen scratch arrays; each once took a
    // huge page of its own, 20 MB a body, all bodies' plans at once.
    std::vector<Polyhedron> boxes;
    for (int i = 0; i < 200; ++i)
        boxes.push_back(kvbench::box(2.0 * i, 0, 0, 2.0 * i + 1, 1, 1));
    std::vector<const Polyhedron*> bodies;
    for (const Polyhedron& b : boxes)
        bodies.push_back(&b);
    // Writing 5 resets the peak to the present size.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = peakResidentKiB();
    ASSERT_GT(before, 0);
    const std::string text = writeText(bodies, 700);
    const long growth = peakResidentKiB() - before;
    EXPECT_LT(growth, 256 * 1024) << "KiB";
    const kvf::SatReadResult read = readText(text);
    ASSERT_TRUE(read.ok()) << read.error.describe();
    EXPECT_EQ(read.bodies.size(), 200u);
}

TEST(SatRead, ChunkedReadMatchesSingleThread) {
    // Large enough for several chunks of the text and several ranges of faces.
    const Polyhedron ball = kvbench::geodesicSphere(24);
    const std::string text = writeText({&ball}, 700, 5);
    ASSERT_GT(text.size(), size_t(4) << 20);
    const kvf::SatReadResult serial = readText(text, 1);
    const kvf::SatReadResult parallel = readText(text, 8);
    ASSERT_TRUE(serial.ok()) << serial.error.describe();
    ASSERT_TRUE(parallel.ok()) << parallel.error.describe();
    expectIdentical(serial.bodies.at(0), parallel.bodies.at(0));
    expectSameBody(ball, parallel.bodies.at(0));
    // The date line aside, the text does not depend on the number of threads.
    auto withoutDate = [](std::string t) {
        return t.erase(t.find('\n') + 1, t.find('\n', t.find('\n') + 1) - t.find('\n'));
    };
    EXPECT_TRUE(withoutDate(text) == withoutDate(writeText({&ball}, 700, 1)));
}

// The record area of a text we wrote: one record per line after three header lines.
struct Lines {
    std::vector<std::string> header, records, tail;
};

Lines split(const std::string& text) {
    Lines lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (lines.header.size() < 3)
            lines.header.push_back(line);
        else if (line.rfind("End-of-", 0) == 0 || !lines.tail.empty())
            lines.tail.push_back(line);
        else
            lines.records.push_back(line);
    }
    return lines;
}

std::string join(const Lines& lines, const char* eol = "\n") {
    std::string text;
    for (const auto* part : {&lines.header, &lines.records, &lines.tail})
        for (const std::string& line : *part)
            text += line + eol;
    return text;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The record with its token `index` (0: the type) replaced.
std::string withToken(const std::string& record, size_t index, const std::string& value) {
    std::istringstream in(record);
    std::string token, out;
    for (size_t i = 0; in >> token; ++i)
        out += (i ? " " : "") + (i == index ? value : token);
    return out;
}

std::string tokenAt(const std::string& record, size_t index) {
    std::istringstream in(record);
    std::string token;
    for (size_t i = 0; in >> token; ++i)
        if (i == index) return token;
    return {};
}

// Adds `delta` to every non-null pointer of a record line.
std::string shiftPointers(const std::string& record, int delta) {
    std::istringstream in(record);
    std::string token, out;
    while (in >> token) {
        if (token.size() > 1 && token[0] == '$' && token != "$-1")
            token = "$" + std::to_string(std::stol(token.substr(1)) + delta);
        out += (out.empty() ? "" : " ") + token;
    }
    return out;
}

TEST(SatRead, LayoutsOfOtherWritersReadAlike) {
    const Polyhedron frame = kvbench::frame(4, 1, 3, 2);
    const Polyhedron ball = kvbench::geodesicSphere(3);
    const std::string reference = writeText({&frame, &ball}, 700);
    const kvf::SatReadResult expected = readText(reference);
    ASSERT_TRUE(expected.ok()) << expected.error.describe();
    const Lines lines = split(reference);

    Lines numbered = lines;
    for (size_t i = 0; i < numbered.records.size(); ++i)
        numbered.records[i] = "-" + std::to_string(i) + " " + numbered.records[i];

    // Spatial 10.0 on: one more integer before the pattern pointer.
    Lines spatial = lines;
    spatial.header[0] = "1600" + spatial.header[0].substr(3);
    for (std::string& record : spatial.records)
        record.replace(record.find(" $-1 -1 $-1 "), 12, " $-1 -1 -1 $-1 ");

    // ASM: an asmheader record first moves every record up by one.
    Lines asmLayout = lines;
    asmLayout.header[0] = "21500" + asmLayout.header[0].substr(3);
    asmLayout.header[1] = "16 Autodesk AutoCAD 20 ASM 223.0.1.1930 OSX 0  ";
    for (std::string& record : asmLayout.records) {
        record = shiftPointers(record, 1);
        if (record.rfind("vertex ", 0) == 0)
            record.insert(record.rfind(" $"), " 1"); // use count, from ASM 212 on
    }
    asmLayout.records.insert(asmLayout.records.begin(), "asmheader $-1 -1 @12 223.0.1.1930 #");
    asmLayout.tail.clear(); // AutoCAD writes no end marker; the header counts the records

    Lines wrapped = lines;
    for (std::string& record : wrapped.records)
        record = replaceAll(record, " $", "\n$");

    // Windows C runtimes print three exponent digits: 1e-010.
    std::string windowsNumbers;
    for (size_t i = 0; i < reference.size(); ++i) {
        windowsNumbers += reference[i];
        if (i >= 2 && std::isdigit(static_cast<unsigned char>(reference[i - 2])) && reference[i - 1] == 'e' &&
            (reference[i] == '-' || reference[i] == '+'))
            windowsNumbers += '0';
    }
    ASSERT_NE(windowsNumbers, reference);

    struct Variant {
        const char* name;
        std::string text;
    } variants[] = {
        {"record numbers", join(numbered)},        {"CR LF line ends", join(lines, "\r\n")},
        {"three-digit exponents", windowsNumbers}, {"records over several lines", join(wrapped)},
        {"Spatial 16.0 layout", join(spatial)},    {"ASM 215 layout", join(asmLayout)},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        for (unsigned threads : {1u, 4u}) {
            const kvf::SatReadResult result = readText(v.text, threads);
            ASSERT_TRUE(result.ok()) << result.error.describe();
            ASSERT_EQ(result.bodies.size(), 2u);
            for (size_t b = 0; b < 2; ++b)
                expectIdentical(expected.bodies[b], result.bodies[b]);
        }
    }
}

TEST(SatRead, BodyTransformIsApplied) {
    const Polyhedron cube = kvbench::box(0, 0, 0, 1, 1, 1);
    Lines lines = split(writeText({&cube}, 700));
    const std::string transformIndex = "$" + std::to_string(lines.records.size());
    ASSERT_EQ(lines.records[0], "body $-1 -1 $-1 $1 $-1 $-1 #");
    lines.records[0] = "body $-1 -1 $-1 $1 $-1 " + transformIndex + " #";
    lines.header[0] = "700 0 1 0 ";
    lines.records.push_back("");

    // A quarter turn about z (rows are the images of x, y, z), doubled, then moved.
    lines.records.back() = "transform $-1 -1 0 1 0 -1 0 0 0 0 1 10 20 30 2 rotate no_reflect no_shear #";
    kvf::SatReadResult turned = readText(join(lines));
    ASSERT_TRUE(turned.ok()) << turned.error.describe();
    const Polyhedron& body = turned.bodies.at(0);
    EXPECT_NEAR(volume(body), 8, 1e-12);
    bool found = false;
    for (size_t v = 0; v < body.vertexCount(); ++v) // (1, 0, 0) -> 2 * (0, 1, 0) + (10, 20, 30)
        found = found ||
                (body.points[3 * v] == 10 && body.points[3 * v + 1] == 22 && body.points[3 * v + 2] == 30);
    EXPECT_TRUE(found);

    // A mirror keeps the faces facing outwards.
    lines.records.back() = "transform $-1 -1 -1 0 0 0 1 0 0 0 1 0 0 0 1 no_rotate reflect no_shear #";
    const kvf::SatReadResult mirrored = readText(join(lines));
    ASSERT_TRUE(mirrored.ok()) << mirrored.error.describe();
    EXPECT_NEAR(volume(mirrored.bodies.at(0)), 1, 1e-12);
}

TEST(SatRead, BadInputGivesItsErrorKind) {
    const Polyhedron cube = kvbench::box(0, 0, 0, 1, 1, 1);
    const std::string good = writeText({&cube}, 700);
    const Lines lines = split(good);
    auto withRecord = [&](size_t index, const std::string& record) {
        Lines changed = lines;
        changed.records[index] = record;
        return join(changed);
    };
    auto firstRecord = [&](const std::string& type) {
        for (size_t i = 0; i < lines.records.size(); ++i)
            if (lines.records[i].rfind(type + " ", 0) == 0) return i;
        return size_t(0);
    };
    const size_t face = firstRecord("face"), point = firstRecord("point"), loop = firstRecord("loop");
    const size_t plane = firstRecord("plane-surface");
    size_t lastFace = face, secondLoop = loop;
    for (size_t i = 0; i < lines.records.size(); ++i) {
        if (lines.records[i].rfind("face ", 0) == 0) lastFace = i;
        if (lines.records[i].rfind("loop ", 0) == 0 && secondLoop == loop && i != loop) secondLoop = i;
    }
    // Records: type, attribute, history, pattern, then the fields (face: next at 4, loop: coedge at 5).
    Lines cycle = lines;
    cycle.records[lastFace] = withToken(lines.records[lastFace], 4, "$" + std::to_string(face));
    Lines shared = lines;
    shared.records[secondLoop] = withToken(lines.records[secondLoop], 5, tokenAt(lines.records[loop], 5));
    const size_t cut = good.find(" $", good.size() / 2);
    Lines noCount = lines;
    noCount.header[0] = "700 0 1 0 ";
    noCount.records.resize(noCount.records.size() - 3);
    noCount.tail.clear();
    Lines counted = noCount;
    counted.header[0] = lines.header[0];

    struct Case {
        const char* name;
        std::string text;
        SatErrorKind kind;
        size_t line; // 0: not checked
        const char* says;
    } cases[] = {
        {"empty text", "", SatErrorKind::Truncated, 0, "empty"},
        {"first header line only", "700 0 1 0\n", SatErrorKind::Truncated, 2, "after the first header line"},
        {"cut inside a record", good.substr(0, cut), SatErrorKind::Truncated, 0, "ends inside"},
        {"last records missing, no count", join(noCount), SatErrorKind::Truncated, 0,
         "text ends after record"},
        {"last records missing, counted", join(counted), SatErrorKind::Truncated, 0, "declares"},
        {"version 99", "99 0 1 0\n" + good.substr(good.find('\n') + 1), SatErrorKind::UnknownVersion, 1,
         "99"},
        {"version 5000", "5000 0 1 0\n" + good.substr(good.find('\n') + 1), SatErrorKind::UnknownVersion, 1,
         "5000"},
        {"no records", join(Lines{lines.header, {}, lines.tail}), SatErrorKind::NotABody, 0, "no body"},
        {"attribute only",
         join(Lines{lines.header, {"name_attrib-gen-attrib $-1 -1 $-1 $-1 $-1 @4 name #"}, lines.tail}),
         SatErrorKind::NotABody, 0, "no body"},
        {"wire body",
         join(Lines{
             lines.header, {"body $-1 -1 $-1 $-1 $1 $-1 #", "wire $-1 -1 $-1 $-1 $-1 $-1 $0 #"}, lines.tail}),
         SatErrorKind::NotABody, 4, "no faces"},
        {"loop pointer to the body", withRecord(face, withToken(lines.records[face], 5, "$0")),
         SatErrorKind::Malformed, 4 + face, "expected loop"},
        {"pointer past the end", withRecord(face, withToken(lines.records[face], 5, "$9999")),
         SatErrorKind::Malformed, 4 + face, "$9999"},
        {"face list in a cycle", join(cycle), SatErrorKind::Malformed, 4 + face, "reached twice"},
        {"coedges shared by two loops", join(shared), SatErrorKind::Malformed, 0, "reached twice"},
        {"bad coordinate", withRecord(point, "point $-1 -1 $-1 1.2.3 0 0 #"), SatErrorKind::Malformed,
         4 + point, "x coordinate"},
        {"bad face sense", withRecord(face, replaceAll(lines.records[face], "forward", "sideways")),
         SatErrorKind::Malformed, 4 + face, "'reversed' or 'forward'"},
        // A curved record is read exactly, so a plane's fields under a cone's name are bad cone data.
        {"cone face with a plane's data", replaceAll(good, "plane-surface", "cone-surface"),
         SatErrorKind::Malformed, 0, "cone-surface record: expected a number"},
        {"elliptic edge with a line's data", replaceAll(good, "straight-curve", "ellipse-curve"),
         SatErrorKind::Malformed, 0, "ellipse-curve record: expected a number"},
        {"procedural spline surface",
         withRecord(plane, "spline-surface $-1 -1 $-1 forward { exactsur 0 } I I I I #"),
         SatErrorKind::CurvedGeometry, 4 + plane, "procedural surface"},
        {"STL text", "solid cube\n facet normal 0 0 1\n", SatErrorKind::Malformed, 1, "version number"},
        {"binary SAB", std::string("ACIS BinaryFile\0\0\0", 18), SatErrorKind::Malformed, 1, "SAB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const kvf::SatReadResult result = readText(c.text, 2);
        EXPECT_EQ(result.error.kind, c.kind) << result.error.describe();
        EXPECT_TRUE(result.bodies.empty());
        if (c.line) {
            EXPECT_EQ(result.error.line, c.line) << result.error.describe();
        }
        EXPECT_NE(result.error.describe().find(c.says), std::string::npos) << result.error.describe();
        EXPECT_EQ(result.error.describe().rfind("test.sat:", 0), 0u) << result.error.describe();
    }

    const kvf::SatReadResult missing = kvf::readSatFile("/nonexistent/folder/missing.sat");
    EXPECT_EQ(missing.error.kind, SatErrorKind::FileAccess);
    EXPECT_NE(missing.error.describe().find("/nonexistent/folder/missing.sat"), std::string::npos);
}

TEST(SatWrite, RefusesWhatItCannotWrite) {
    const Polyhedron cube = kvbench::box(0, 0, 0, 1, 1, 1);
    Polyhedron farVertex = cube;
    farVertex.loopVertices[5] = 8;
    Polyhedron shortLoop;
    shortLoop.addPoint(0, 0, 0);
    shortLoop.addPoint(1, 0, 0);
    const uint32_t two[2] = {0, 1};
    shortLoop.addFace(two, 2);
    Polyhedron repeated = cube;
    repeated.loopVertices[1] = repeated.loopVertices[0];
    Polyhedron notFinite = cube;
    notFinite.points[4] = std::nan("");
    const Polyhedron empty;
    struct Case {
        const char* name;
        const Polyhedron* body;
        int version;
        SatErrorKind kind;
    } cases[] = {
        {"vertex index past the points", &farVertex, 700, SatErrorKind::InvalidBody},
        {"loop of two vertices", &shortLoop, 700, SatErrorKind::InvalidBody},
        {"vertex repeated next to itself", &repeated, 400, SatErrorKind::InvalidBody},
        {"coordinate not a number", &notFinite, 700, SatErrorKind::InvalidBody},
        {"no faces", &empty, 700, SatErrorKind::InvalidBody},
        {"version 500", &cube, 500, SatErrorKind::UnknownVersion},
    };
    const std::string path = testing::TempDir() + "sat_refused_" + std::to_string(getpid()) + ".sat";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(path) << "kept";
        kvf::SatWriteOptions options;
        options.version = c.version;
        EXPECT_EQ(kvf::writeSatFile(path, *c.body, options).kind, c.kind);
        std::ifstream in(path);
        std::string content;
        in >> content;
        EXPECT_EQ(content, "kept") << "a refused body must leave the file alone";
    }
    std::remove(path.c_str());
    EXPECT_EQ(kvf::writeSatFile("/nonexistent/folder/out.sat", cube).kind, SatErrorKind::FileAccess);
}

// ---------------------------------------------------------------------------
// Files written by other programs (see the samples' PROVENANCE.md)

TEST(SatSamples, PlanarBodiesRead) {
    struct Case {
        const char* file;
        std::vector<double> volumes; // one per body
    } cases[] = {
        {"meshkit_brick.sat", {1}},
        {"cgma_TSTT_brick_acis13.sat", {1}},
        {"cgma_merge_acis6.sat", {1000, 1000}},
        {"cgma_model2_nt.sat", {1000}},
        {"ezdxf_cube777.sat", {777.0 * 777 * 777}},
        {"ezdxf_prism.sat", {20.493389172734968}},
        {"meshkit_simpletet.sat", {0}}, // volume checked against ezdxf in the peer test
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const kvf::SatReadResult result = kvf::readSatFile(kSamples + "/sat/" + c.file);
        ASSERT_TRUE(result.ok()) << result.error.describe();
        ASSERT_EQ(result.bodies.size(), c.volumes.size());
        for (size_t b = 0; b < c.volumes.size(); ++b) {
            EXPECT_TRUE(result.bodies[b].closed);
            if (c.volumes[b] > 0)
                EXPECT_NEAR(volume(result.bodies[b]), c.volumes[b], 1e-9 * c.volumes[b]);
            else
                EXPECT_GT(volume(result.bodies[b]), 0);
        }
    }
}

TEST(SatSamples, CurvedBodiesAreReadExactly) {
    for (const char* file : {"meshkit_sphere.sat", "meshkit_cyl_grps.sat", "meshkit_cylcube.sat",
                             "cgma_hollow.sat", "cgma_testgeom.sat", "meshkit_threeholecube.sat",
                             "meshkit_assygen_default.sat", "inventorloader_Dice.sat"}) {
        SCOPED_TRACE(file);
        const kvf::SatReadResult result = kvf::readSatFile(kSamples + "/sat/" + file);
        ASSERT_TRUE(result.ok()) << result.error.describe();
        EXPECT_TRUE(result.bodies.empty());
        ASSERT_FALSE(result.exactBodies.empty());
        ASSERT_EQ(result.exactTexts.size(), result.exactBodies.size());
        bool curved = false;
        for (size_t b = 0; b < result.exactBodies.size(); ++b) {
            const kvf::Brep& brep = result.exactBodies[b];
            EXPECT_GT(brep.faceCount(), 0u);
            for (const kvf::BrepSurface& s : brep.surfaces)
                curved = curved || s.type != kvf::BrepSurface::Type::Plane;
            // Each body's own text reads back to the same body.
            const kvf::SatReadResult again = readText(result.exactTexts[b]);
            ASSERT_TRUE(again.ok()) << again.error.describe();
            ASSERT_EQ(again.exactBodies.size() + again.bodies.size(), 1u);
            if (again.exactBodies.empty()) { // a planar body beside curved ones
                EXPECT_EQ(again.bodies[0].faceCount(), brep.faceCount());
                continue;
            }
            EXPECT_EQ(again.exactBodies[0].faceCount(), brep.faceCount());
            EXPECT_EQ(again.exactBodies[0].surfaces.size(), brep.surfaces.size());
            EXPECT_EQ(again.exactBodies[0].vertices, brep.vertices);
        }
        EXPECT_TRUE(curved);
    }
}

TEST(SatSamples, TextsOfOneVersionJoinIntoOneFile) {
    const kvf::SatReadResult four = kvf::readSatFile(kSamples + "/sat/meshkit_assygen_default.sat");
    ASSERT_TRUE(four.ok()) << four.error.describe();
    ASSERT_EQ(four.exactTexts.size(), 4u);
    std::vector<std::string_view> texts(four.exactTexts.begin(), four.exactTexts.end());
    std::string joined;
    ASSERT_FALSE(kvf::joinSatTexts(texts, joined));
    const kvf::SatReadResult again = readText(joined);
    ASSERT_TRUE(again.ok()) << again.error.describe();
    ASSERT_EQ(again.exactBodies.size(), 4u);
    for (size_t b = 0; b < 4; ++b) {
        EXPECT_EQ(again.exactBodies[b].faceCount(), four.exactBodies[b].faceCount());
        EXPECT_EQ(again.exactBodies[b].vertices, four.exactBodies[b].vertices);
    }

    // Records of another version would be misread under this header.
    const kvf::SatReadResult dice = kvf::readSatFile(kSamples + "/sat/inventorloader_Dice.sat");
    ASSERT_TRUE(dice.ok()) << dice.error.describe();
    const kvf::SatError refused = kvf::joinSatTexts({texts[0], dice.exactTexts[0]}, joined);
    EXPECT_TRUE(refused);
    EXPECT_NE(refused.message.find("version"), std::string::npos) << refused.message;
    EXPECT_TRUE(joined.empty());
}

} // namespace
