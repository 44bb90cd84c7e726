// SAT writer for faceted bodies.
//
// Every record's index follows from counts alone, so the text can be formatted
// in independent pieces. Per body the records are laid out in blocks:
//   body, lump, shell
//   per face: face, plane-surface, its loops
//   per corner of every loop: coedge
//   per edge: edge, straight-curve
//   per used vertex: vertex, point
// Edges are found by sorting the corners by their lower vertex (a counting
// sort) and then by the higher one; the corners of one edge form the partner
// ring of its coedges.
#include "kvformats/sat.h"

#include "kvtoolkit/page_array.h"
#include "kvtoolkit/parallel.h"

#include <tbb/parallel_pipeline.h>
#include "stage_clock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <functional>
#include <memory>

namespace kvf {

namespace {

constexpr uint32_t kNone = UINT32_MAX;

struct Vec {
    double x, y, z;
};
inline Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec operator*(Vec a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline double dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec cross(Vec a, Vec b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(Vec a) {
    return std::sqrt(dot(a, a));
}

// ---------------------------------------------------------------------------
// Layout of one body

// Three shortest round-trip doubles (24 characters at most) and their spaces,
// plus a length byte.
constexpr size_t kPointStride = 80;

struct BodyPlan {
    const Polyhedron* body = nullptr;
    uint64_t base = 0;       // body record; lump and shell follow
    uint64_t faceBase = 0;   // first face record
    uint64_t coedgeBase = 0; // first coedge record
    uint64_t edgeBase = 0;   // first edge record
    uint64_t vertexBase = 0; // first vertex record
    uint64_t end = 0;        // one past the last record of the body

    kvt::PageArray<uint32_t> loopFace;   // face of each loop
    kvt::PageArray<uint32_t> cornerEdge; // edge of each loop corner (the coedge from this corner to the next)
    kvt::PageArray<uint32_t> partner;    // next corner on the same edge, kNone when the edge has one coedge
    kvt::PageArray<uint32_t> edgeLow;    // edges run from the lower to the higher vertex index
    kvt::PageArray<uint32_t> edgeHigh;
    kvt::PageArray<uint32_t> edgeCorner; // first corner of each edge
    kvt::PageArray<uint32_t> vertexSlot; // body vertex -> used-vertex number, kNone when unused
    kvt::PageArray<uint32_t> usedVertex; // used-vertex number -> body vertex
    kvt::PageArray<uint32_t> vertexEdge; // used-vertex number -> an edge ending there
    // Used-vertex number -> its coordinates as written ("x y z "), kPointStride
    // bytes each, the length in the last byte. A vertex's point is written in
    // its point record, in the curve of every edge starting there and in the
    // surface of every face starting there: formatted once, copied after.
    kvt::PageArray<char> pointText;

    std::string_view pointOf(uint32_t vertex) const {
        const char* text = pointText.data() + kPointStride * size_t(vertexSlot[vertex]);
        return std::string_view(text, static_cast<unsigned char>(text[kPointStride - 1]));
    }
    uint64_t faceRecord(uint32_t face) const { return faceBase + 2ull * face + body->faceLoopStart[face]; }
    uint64_t loopRecord(uint32_t loop) const { return faceBase + 2ull * loopFace[loop] + 2 + loop; }
    uint64_t coedgeRecord(uint32_t corner) const { return coedgeBase + corner; }
    uint64_t edgeRecord(uint32_t edge) const { return edgeBase + 2ull * edge; }
    uint64_t vertexRecord(uint32_t vertex) const { return vertexBase + 2ull * vertexSlot[vertex]; }
    Vec point(uint32_t vertex) const {
        const double* p = body->points.data() + 3ull * vertex;
        return {p[0], p[1], p[2]};
    }
};

std::string bodyFault(size_t bodyIndex, const std::string& what) {
    return "body " + std::to_string(bodyIndex) + ": " + what;
}

// Checks that the arrays describe faces with loops of at least three distinct
// corners and finite points; returns an empty text when they do.
std::string validate(const Polyhedron& body, size_t bodyIndex) {
    if (body.points.size() % 3 != 0)
        return bodyFault(bodyIndex, "the point array does not hold whole points");
    if (body.loopStart.empty() || body.faceLoopStart.empty() || body.loopStart.front() != 0 ||
        body.faceLoopStart.front() != 0)
        return bodyFault(bodyIndex, "the loop or face start arrays do not begin with 0");
    if (body.empty()) return bodyFault(bodyIndex, "the body has no faces");
    if (body.loopStart.back() != body.loopVertices.size())
        return bodyFault(bodyIndex, "the loop starts do not end at the number of loop vertices");
    if (body.faceLoopStart.back() != body.loopCount())
        return bodyFault(bodyIndex, "the face loop starts do not end at the number of loops");
    if (body.loopVertices.size() >= kNone || body.vertexCount() >= kNone)
        return bodyFault(bodyIndex, "the body is too large");
    for (size_t f = 0; f < body.faceCount(); ++f)
        if (body.faceLoopStart[f + 1] <= body.faceLoopStart[f])
            return bodyFault(bodyIndex, "face " + std::to_string(f) + " has no loop");
    const uint32_t vertices = static_cast<uint32_t>(body.vertexCount());
    for (size_t l = 0; l < body.loopCount(); ++l) {
        const uint32_t begin = body.loopStart[l];
        const uint32_t end = body.loopStart[l + 1];
        if (end < begin + 3)
            return bodyFault(bodyIndex, "loop " + std::to_string(l) + " has fewer than 3 vertices");
        for (uint32_t i = begin; i < end; ++i) {
            const uint32_t v = body.loopVertices[i];
            if (v >= vertices)
                return bodyFault(bodyIndex, "loop " + std::to_string(l) + " uses vertex " +
                                                std::to_string(v) + ", beyond the last vertex " +
                                                std::to_string(vertices - 1));
            if (v == body.loopVertices[i + 1 < end ? i + 1 : begin])
                return bodyFault(bodyIndex, "loop " + std::to_string(l) + " repeats vertex " +
                                                std::to_string(v) + " next to itself");
        }
    }
    for (double value : body.points)
        if (!std::isfinite(value)) return bodyFault(bodyIndex, "a point has a coordinate that is not finite");
    return {};
}

// Fills `array` with `count` copies of `value`.
void assign(kvt::PageArray<uint32_t>& array, size_t count, uint32_t value) {
    array.resize(count);
    std::fill(array.begin(), array.end(), value);
}

// The arrays here are as large as the body; they live in huge pages because
// fresh 4 KiB pages, one fault each, cost more than the sorting itself.
void planBody(BodyPlan& plan) {
    const Polyhedron& body = *plan.body;
    const uint32_t corners = static_cast<uint32_t>(body.loopVertices.size());
    const uint32_t loops = static_cast<uint32_t>(body.loopCount());
    const uint32_t faces = static_cast<uint32_t>(body.faceCount());
    const uint32_t vertices = static_cast<uint32_t>(body.vertexCount());
    const uint32_t* lv = body.loopVertices.data();

    plan.loopFace.resize(loops);
    for (uint32_t f = 0; f < faces; ++f)
        std::fill(plan.loopFace.begin() + body.faceLoopStart[f],
                  plan.loopFace.begin() + body.faceLoopStart[f + 1], f);

    // Each corner's segment to the next corner, by lower then higher vertex.
    kvt::PageArray<uint32_t> higher, bucket, lowerOf;
    higher.resize(corners);
    lowerOf.resize(corners);
    assign(bucket, static_cast<size_t>(vertices) + 1, 0);
    for (uint32_t l = 0; l < loops; ++l) {
        const uint32_t begin = body.loopStart[l], end = body.loopStart[l + 1];
        for (uint32_t c = begin; c < end; ++c) {
            const uint32_t a = lv[c], b = lv[c + 1 < end ? c + 1 : begin];
            lowerOf[c] = std::min(a, b);
            higher[c] = std::max(a, b);
            ++bucket[lowerOf[c] + 1];
        }
    }
    for (uint32_t v = 0; v < vertices; ++v)
        bucket[v + 1] += bucket[v];
    kvt::PageArray<uint32_t> order;
    order.resize(corners);
    {
        kvt::PageArray<uint32_t> fill;
        fill.resize(vertices);
        std::copy(bucket.begin(), bucket.end() - 1, fill.begin());
        for (uint32_t c = 0; c < corners; ++c)
            order[fill[lowerOf[c]]++] = c;
    }
    kvt::PageArray<uint32_t>().swap(lowerOf);

    plan.cornerEdge.resize(corners);
    assign(plan.partner, corners, kNone);
    plan.edgeLow.clear();
    plan.edgeHigh.clear();
    plan.edgeCorner.clear();
    plan.edgeLow.reserve(corners / 2 + 1);
    plan.edgeHigh.reserve(corners / 2 + 1);
    plan.edgeCorner.reserve(corners / 2 + 1);
    auto byHigher = [&](uint32_t a, uint32_t b) {
        return higher[a] != higher[b] ? higher[a] < higher[b] : a < b;
    };
    for (uint32_t v = 0; v < vertices; ++v) {
        uint32_t* first = order.data() + bucket[v];
        uint32_t* last = order.data() + bucket[v + 1];
        if (last - first > 24)
            std::sort(first, last, byHigher);
        else
            for (uint32_t* i = first + 1; i < last; ++i)
                for (uint32_t* j = i; j > first && byHigher(j[0], j[-1]); --j)
                    std::swap(j[0], j[-1]);
        for (uint32_t* run = first; run < last;) {
            uint32_t* runEnd = run + 1;
            while (runEnd < last && higher[*runEnd] == higher[*run])
                ++runEnd;
            const uint32_t edge = static_cast<uint32_t>(plan.edgeLow.size());
            plan.edgeLow.push_back(v);
            plan.edgeHigh.push_back(higher[*run]);
            plan.edgeCorner.push_back(*run);
            for (uint32_t* c = run; c < runEnd; ++c) {
                plan.cornerEdge[*c] = edge;
                if (runEnd - run > 1) plan.partner[*c] = c + 1 < runEnd ? c[1] : *run;
            }
            run = runEnd;
        }
    }

    assign(plan.vertexSlot, vertices, kNone);
    for (uint32_t c = 0; c < corners; ++c)
        plan.vertexSlot[lv[c]] = 0;
    plan.usedVertex.clear();
    plan.usedVertex.reserve(vertices);
    for (uint32_t v = 0; v < vertices; ++v)
        if (plan.vertexSlot[v] != kNone) {
            plan.vertexSlot[v] = static_cast<uint32_t>(plan.usedVertex.size());
            plan.usedVertex.push_back(v);
        }
    assign(plan.vertexEdge, plan.usedVertex.size(), kNone);
    for (uint32_t e = static_cast<uint32_t>(plan.edgeLow.size()); e-- > 0;) {
        plan.vertexEdge[plan.vertexSlot[plan.edgeLow[e]]] = e;
        plan.vertexEdge[plan.vertexSlot[plan.edgeHigh[e]]] = e;
    }

    const uint64_t edges = plan.edgeLow.size();
    plan.faceBase = plan.base + 3;
    plan.coedgeBase = plan.faceBase + 2ull * faces + loops;
    plan.edgeBase = plan.coedgeBase + corners;
    plan.vertexBase = plan.edgeBase + 2 * edges;
    plan.end = plan.vertexBase + 2ull * plan.usedVertex.size();
}

// Formats the points of used vertices [begin, end) into plan.pointText.
void formatPoints(BodyPlan& plan, size_t begin, size_t end) {
    for (size_t slot = begin; slot < end; ++slot) {
        char* const text = plan.pointText.data() + kPointStride * slot;
        char* p = text;
        const double* xyz = plan.body->points.data() + 3ull * plan.usedVertex[slot];
        for (int k = 0; k < 3; ++k) {
            p = std::to_chars(p, text + kPointStride - 1, xyz[k]).ptr;
            *p++ = ' ';
        }
        text[kPointStride - 1] = static_cast<char>(p - text);
    }
}

// ---------------------------------------------------------------------------
// Formatting

// Writes into a reused buffer that holds room for the worst case.
class Out {
  public:
    explicit Out(kvt::PageArray<char>& buffer) : buffer_(buffer) {}
    void reserve(size_t bytes) {
        buffer_.resize(bytes);
        p_ = buffer_.data();
    }
    size_t used() const { return static_cast<size_t>(p_ - buffer_.data()); }

    void text(std::string_view s) {
        std::memcpy(p_, s.data(), s.size());
        p_ += s.size();
    }
    void integer(uint64_t value) { p_ = std::to_chars(p_, p_ + 24, value).ptr; }
    void pointer(uint64_t record) {
        *p_++ = '$';
        integer(record);
        *p_++ = ' ';
    }
    void null() { text("$-1 "); }
    void number(double value) {
        p_ = std::to_chars(p_, p_ + 32, value).ptr;
        *p_++ = ' ';
    }
    void vec(Vec v) {
        number(v.x);
        number(v.y);
        number(v.z);
    }

  private:
    kvt::PageArray<char>& buffer_;
    char* p_ = nullptr;
};

// Room for one record of each kind, generously: 32 bytes per pointer or number.
constexpr size_t kFaceRoom = 24 * 32;
constexpr size_t kLoopRoom = 10 * 32;
constexpr size_t kCoedgeRoom = 14 * 32;
constexpr size_t kEdgeRoom = 30 * 32;
constexpr size_t kVertexRoom = 20 * 32;

class Formatter {
  public:
    Formatter(int version, bool sheet) : v7_(version >= 700), sheet_(sheet) {}

    // Type, attribute pointer and, from 7.0 on, history index and pattern pointer.
    void start(Out& out, std::string_view type, bool pattern = true) const {
        out.text(type);
        out.text(v7_ ? (pattern ? " $-1 -1 $-1 " : " $-1 -1 ") : " $-1 ");
    }

    void shellRecords(Out& out, const BodyPlan& plan) const {
        start(out, "body");
        out.pointer(plan.base + 1);
        out.text("$-1 $-1 #\n");
        start(out, "lump");
        out.null();
        out.pointer(plan.base + 2);
        out.pointer(plan.base);
        out.text("#\n");
        start(out, "shell");
        out.text("$-1 $-1 ");
        out.pointer(plan.faceBase);
        out.null();
        out.pointer(plan.base + 1);
        out.text("#\n");
    }

    void faceRecords(Out& out, const BodyPlan& plan, uint32_t face) const {
        const Polyhedron& body = *plan.body;
        const uint32_t firstLoop = body.faceLoopStart[face];
        const uint32_t lastLoop = body.faceLoopStart[face + 1];
        const uint64_t faceRecord = plan.faceRecord(face);
        start(out, "face");
        if (face + 1 < body.faceCount())
            out.pointer(plan.faceRecord(face + 1));
        else
            out.null();
        out.pointer(plan.loopRecord(firstLoop));
        out.pointer(plan.base + 2);
        out.null();
        out.pointer(faceRecord + 1);
        out.text(sheet_ ? "forward double out #\n" : "forward single #\n");

        // The outer loop runs counter-clockwise about the outward normal.
        const uint32_t begin = body.loopStart[firstLoop];
        double newell[3];
        body.loopNormal(firstLoop, newell);
        Vec normal{newell[0], newell[1], newell[2]};
        const double n = length(normal);
        normal = n > 0 ? normal * (1 / n) : Vec{0, 0, 1};
        const Vec origin = plan.point(body.loopVertices[begin]);
        Vec u = plan.point(body.loopVertices[begin + 1]) - origin;
        u = u - normal * dot(u, normal);
        double ul = length(u);
        if (!(ul > 0)) {
            const Vec axis = std::fabs(normal.x) < 0.9 ? Vec{1, 0, 0} : Vec{0, 1, 0};
            u = cross(normal, axis);
            ul = length(u);
        }
        u = u * (1 / ul);
        start(out, "plane-surface");
        out.text(plan.pointOf(body.loopVertices[begin]));
        out.vec(normal);
        out.vec(u);
        out.text("forward_v I I I I #\n");

        for (uint32_t l = firstLoop; l < lastLoop; ++l) {
            start(out, "loop");
            if (l + 1 < lastLoop)
                out.pointer(plan.loopRecord(l + 1));
            else
                out.null();
            out.pointer(plan.coedgeRecord(body.loopStart[l]));
            out.pointer(faceRecord);
            out.text("#\n");
        }
    }

    void coedgeRecords(Out& out, const BodyPlan& plan, uint32_t loop) const {
        const Polyhedron& body = *plan.body;
        const uint32_t begin = body.loopStart[loop], end = body.loopStart[loop + 1];
        const uint64_t loopRecord = plan.loopRecord(loop);
        for (uint32_t c = begin; c < end; ++c) {
            start(out, "coedge");
            out.pointer(plan.coedgeRecord(c + 1 < end ? c + 1 : begin));
            out.pointer(plan.coedgeRecord(c > begin ? c - 1 : end - 1));
            if (plan.partner[c] != kNone)
                out.pointer(plan.coedgeRecord(plan.partner[c]));
            else
                out.null();
            const uint32_t edge = plan.cornerEdge[c];
            out.pointer(plan.edgeRecord(edge));
            out.text(body.loopVertices[c] == plan.edgeLow[edge] ? "forward " : "reversed ");
            out.pointer(loopRecord);
            out.text("$-1 #\n");
        }
    }

    void edgeRecords(Out& out, const BodyPlan& plan, uint32_t edge) const {
        const uint32_t low = plan.edgeLow[edge], high = plan.edgeHigh[edge];
        const Vec a = plan.point(low);
        const Vec d = plan.point(high) - a;
        const double len = length(d);
        const uint64_t record = plan.edgeRecord(edge);
        start(out, "edge");
        out.pointer(plan.vertexRecord(low));
        if (v7_) out.number(0);
        out.pointer(plan.vertexRecord(high));
        if (v7_) out.number(len);
        out.pointer(plan.coedgeRecord(plan.edgeCorner[edge]));
        out.pointer(record + 1);
        out.text(v7_ ? "forward @7 unknown #\n" : "forward #\n");
        start(out, "straight-curve");
        out.text(plan.pointOf(low));
        out.vec(len > 0 ? d * (1 / len) : Vec{1, 0, 0});
        out.text("I I #\n");
    }

    void vertexRecords(Out& out, const BodyPlan& plan, uint32_t slot) const {
        const uint64_t record = plan.vertexBase + 2ull * slot;
        start(out, "vertex");
        out.pointer(plan.edgeRecord(plan.vertexEdge[slot]));
        out.pointer(record + 1);
        out.text("#\n");
        start(out, "point");
        out.text(plan.pointOf(plan.usedVertex[slot]));
        out.text("#\n");
    }

  private:
    bool v7_;
    bool sheet_;
};

// ---------------------------------------------------------------------------
// Pieces of text, formatted in parallel and handed on in order

enum class Block { Shell, Faces, Coedges, Edges, Vertices };

struct Piece {
    size_t body;
    Block block;
    uint32_t begin, end; // faces, loops, edges or used vertices
};

// Returns the number of bytes written to the buffer.
size_t formatPiece(const Piece& piece, const BodyPlan& plan, const Formatter& formatter,
                   kvt::PageArray<char>& buffer) {
    Out out(buffer);
    const Polyhedron& body = *plan.body;
    switch (piece.block) {
    case Block::Shell:
        out.reserve(3 * kFaceRoom);
        formatter.shellRecords(out, plan);
        break;
    case Block::Faces:
        out.reserve((piece.end - piece.begin) * (2 * kFaceRoom) +
                    (body.faceLoopStart[piece.end] - body.faceLoopStart[piece.begin]) * kLoopRoom);
        for (uint32_t f = piece.begin; f < piece.end; ++f)
            formatter.faceRecords(out, plan, f);
        break;
    case Block::Coedges:
        out.reserve((body.loopStart[piece.end] - body.loopStart[piece.begin]) * kCoedgeRoom);
        for (uint32_t l = piece.begin; l < piece.end; ++l)
            formatter.coedgeRecords(out, plan, l);
        break;
    case Block::Edges:
        out.reserve((piece.end - piece.begin) * kEdgeRoom);
        for (uint32_t e = piece.begin; e < piece.end; ++e)
            formatter.edgeRecords(out, plan, e);
        break;
    case Block::Vertices:
        out.reserve((piece.end - piece.begin) * kVertexRoom);
        for (uint32_t v = piece.begin; v < piece.end; ++v)
            formatter.vertexRecords(out, plan, v);
        break;
    }
    return out.used();
}

std::string headerText(const SatWriteOptions& options, uint64_t records, size_t bodies) {
    const bool v7 = options.version >= 700;
    const std::string acis = v7 ? "ACIS 7.00 NT" : "ACIS 4.00 NT";
    char date[64] = "";
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    if (gmtime_r(&now, &utc)) std::strftime(date, sizeof date, "%a %b %e %H:%M:%S %Y", &utc);
    const std::string at = v7 ? "@" : "";
    auto counted = [&](const std::string& s) { return at + std::to_string(s.size()) + " " + s + " "; };
    char units[32];
    const auto end = std::to_chars(units, units + sizeof units, options.unitsInMm).ptr;
    return std::to_string(options.version) + " " + std::to_string(records) + " " + std::to_string(bodies) +
           " 0 \n" + counted(options.product) + counted(acis) + counted(date) + "\n" +
           std::string(units, end) + " 9.9999999999999995e-07 1e-10 \n";
}

// Formats all bodies and hands the text to `sink` in order, piece by piece,
// with at most a few pieces per thread held in memory. Returns the sink's
// first failure.
std::string writeBodies(const std::vector<const Polyhedron*>& bodies, const SatWriteOptions& options,
                        const std::function<std::string(std::string_view)>& sink, SatErrorKind& kind) {
    kind = SatErrorKind::InvalidBody;
    if (options.version != 400 && options.version != 700) {
        kind = SatErrorKind::UnknownVersion;
        return "ACIS version " + std::to_string(options.version) + " cannot be written (400 or 700)";
    }
    if (bodies.empty()) return "no body to write";
    detail::StageClock clock;
    if (!std::isfinite(options.unitsInMm)) return "the units are not a finite number";
    if (options.product.find('\n') != std::string::npos) return "the product name holds a line break";
    for (size_t b = 0; b < bodies.size(); ++b) {
        if (!bodies[b]) return bodyFault(b, "null body");
        std::string fault = validate(*bodies[b], b);
        if (!fault.empty()) return fault;
    }
    const unsigned threads = kvt::threadCount(options.threads);
    clock.lap("write: check bodies");

    std::vector<BodyPlan> plans(bodies.size());
    uint64_t records = 0;
    for (size_t b = 0; b < bodies.size(); ++b) {
        plans[b].body = bodies[b];
        plans[b].base = records;
        planBody(plans[b]);
        records = plans[b].end;
        BodyPlan& plan = plans[b];
        plan.pointText.resize(kPointStride * plan.usedVertex.size());
        const size_t used = plan.usedVertex.size();
        kvt::forEachRange(
            used, kvt::rangesFor(used, 4096, threads),
            [&](size_t begin, size_t end, unsigned) { formatPoints(plan, begin, end); }, threads);
    }
    clock.lap("write: plan (edges, vertices, point texts)");

    constexpr uint32_t kPieceItems = 8192;
    std::vector<Piece> pieces;
    for (size_t b = 0; b < plans.size(); ++b) {
        const BodyPlan& plan = plans[b];
        pieces.push_back({b, Block::Shell, 0, 0});
        const uint32_t counts[4] = {
            static_cast<uint32_t>(plan.body->faceCount()), static_cast<uint32_t>(plan.body->loopCount()),
            static_cast<uint32_t>(plan.edgeLow.size()), static_cast<uint32_t>(plan.usedVertex.size())};
        const Block blocks[4] = {Block::Faces, Block::Coedges, Block::Edges, Block::Vertices};
        for (int k = 0; k < 4; ++k)
            for (uint32_t begin = 0; begin < counts[k]; begin += kPieceItems)
                pieces.push_back({b, blocks[k], begin, std::min(counts[k], begin + kPieceItems)});
    }
    std::vector<Formatter> formatters;
    for (const BodyPlan& plan : plans)
        formatters.emplace_back(options.version, !plan.body->closed);

    std::string failure = sink(headerText(options, records, bodies.size()));
    if (!failure.empty()) {
        kind = SatErrorKind::FileAccess;
        return failure;
    }

    // Pieces are formatted in parallel, at most a window ahead of the sink,
    // and handed to the sink in order. Piece i is formatted into buffer
    // i % window, free again once piece i - window has gone to the sink: the
    // pipeline lets no more than `window` pieces be under way at once.
    const size_t window = 3 * static_cast<size_t>(threads);
    std::vector<kvt::PageArray<char>> buffers(window);
    std::vector<size_t> lengths(pieces.size(), 0);
    size_t next = 0;
    std::atomic<bool> failed{false};
    double sinkSeconds = 0; // of the thread handing the text on
    kvt::withThreads(threads, [&] {
        tbb::parallel_pipeline(
            window,
            tbb::make_filter<void, size_t>(tbb::filter_mode::serial_in_order,
                                           [&](tbb::flow_control& control) -> size_t {
                                               if (next == pieces.size() || failed) {
                                                   control.stop();
                                                   return 0;
                                               }
                                               return next++;
                                           }) &
                tbb::make_filter<size_t, size_t>(tbb::filter_mode::parallel,
                                                 [&](size_t i) {
                                                     const Piece& piece = pieces[i];
                                                     lengths[i] = formatPiece(piece, plans[piece.body],
                                                                              formatters[piece.body],
                                                                              buffers[i % window]);
                                                     return i;
                                                 }) &
                tbb::make_filter<size_t, void>(tbb::filter_mode::serial_in_order, [&](size_t i) {
                    if (failed) return;
                    const auto sinkStart = std::chrono::steady_clock::now();
                    failure = sink(std::string_view(buffers[i % window].data(), lengths[i]));
                    sinkSeconds +=
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - sinkStart).count();
                    if (!failure.empty()) failed = true;
                }));
    });
    if (failure.empty()) failure = sink("End-of-ACIS-data \n");
    clock.lap("write: format and hand on");
    if (detail::stageReport) detail::stageReport("write:   of which handing on (file write)", sinkSeconds);
    if (!failure.empty()) {
        kind = SatErrorKind::FileAccess;
        return failure;
    }
    kind = SatErrorKind::None;
    return {};
}

} // namespace

namespace {

// `produce(sink, kind)` hands the text to the sink. The file is created only
// once the first piece arrives, so that a refused body leaves an existing
// file alone, and is removed when writing fails.
template <class Produce> SatError writeFile(const std::string& path, Produce produce) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(nullptr, &std::fclose);
    auto sink = [&](std::string_view text) -> std::string {
        if (!file) {
            file.reset(std::fopen(path.c_str(), "wb"));
            if (!file) return std::string("cannot create the SAT file: ") + std::strerror(errno);
        }
        if (std::fwrite(text.data(), 1, text.size(), file.get()) != text.size())
            return std::string("cannot write the SAT file: ") + std::strerror(errno);
        return {};
    };
    SatErrorKind kind;
    std::string message = produce(sink, kind);
    if (kind == SatErrorKind::None && std::fclose(file.release()) != 0) {
        kind = SatErrorKind::FileAccess;
        message = std::string("cannot write the SAT file: ") + std::strerror(errno);
        std::remove(path.c_str());
    }
    if (kind != SatErrorKind::None) {
        if (file) {
            file.reset();
            std::remove(path.c_str());
        }
        return SatError{kind, path, 0, message};
    }
    return {};
}

} // namespace

SatError writeSatFile(const std::string& path, const std::vector<const Polyhedron*>& bodies,
                      const SatWriteOptions& options) {
    return writeFile(
        path, [&](const auto& sink, SatErrorKind& kind) { return writeBodies(bodies, options, sink, kind); });
}

SatError writeSatTextFile(const std::string& path, std::string_view text) {
    return writeFile(path, [&](const auto& sink, SatErrorKind& kind) {
        std::string message = sink(text);
        kind = message.empty() ? SatErrorKind::None : SatErrorKind::FileAccess;
        return message;
    });
}

SatError writeSatFile(const std::string& path, const Polyhedron& body, const SatWriteOptions& options) {
    return writeSatFile(path, std::vector<const Polyhedron*>{&body}, options);
}

SatError writeSatStream(const std::function<void(std::string_view)>& sink,
                        const std::vector<const Polyhedron*>& bodies, const SatWriteOptions& options) {
    SatErrorKind kind;
    std::string message = writeBodies(
        bodies, options,
        [&](std::string_view piece) -> std::string {
            sink(piece);
            return {};
        },
        kind);
    if (kind != SatErrorKind::None) return SatError{kind, "<SAT text>", 0, message};
    return {};
}

SatError writeSatText(std::string& text, const std::vector<const Polyhedron*>& bodies,
                      const SatWriteOptions& options) {
    text.clear();
    auto sink = [&](std::string_view piece) -> std::string {
        text.append(piece);
        return {};
    };
    SatErrorKind kind;
    std::string message = writeBodies(bodies, options, sink, kind);
    if (kind != SatErrorKind::None) {
        text.clear();
        return SatError{kind, "<SAT text>", 0, message};
    }
    return {};
}

} // namespace kvf
