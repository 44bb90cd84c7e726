// SAT reader in two stages, as ezdxf reads DXF: a tokenizer that turns the text
// into a flat array of records (only the fields the builder needs, pointers as
// record indices), then a builder that walks body -> lump -> shell -> face ->
// loop -> coedge -> edge -> vertex -> point and fills one Polyhedron per body.
//
// The record text is cut into chunks at record ends and tokenized in parallel;
// the per-face work of the builder runs in parallel ranges of faces.
#include "kvformats/sat.h"

#include "kvtoolkit/file_bytes.h"
#include "kvtoolkit/page_array.h"
#include "kvtoolkit/parallel.h"
#include "sat_internal.h"
#include "stage_clock.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace kvf {

const char* satErrorKindName(SatErrorKind kind) {
    switch (kind) {
    case SatErrorKind::None:
        return "no error";
    case SatErrorKind::FileAccess:
        return "file access";
    case SatErrorKind::Truncated:
        return "truncated";
    case SatErrorKind::UnknownVersion:
        return "unknown version";
    case SatErrorKind::NotABody:
        return "not a body";
    case SatErrorKind::CurvedGeometry:
        return "curved geometry";
    case SatErrorKind::Malformed:
        return "malformed";
    case SatErrorKind::InvalidBody:
        return "invalid body";
    }
    return "unknown";
}

std::string SatError::describe() const {
    std::string text = file;
    if (line > 0) text += ":" + std::to_string(line);
    text += ": ";
    text += message;
    return text;
}

namespace {

// ---------------------------------------------------------------------------
// Records

enum class Kind : uint8_t {
    Other, // attributes and every record no topology of ours points to
    Body,
    Lump,
    Shell,
    Subshell,
    Wire,
    Face,
    Loop,
    Coedge,
    Edge,
    Vertex,
    Point,
    PlaneSurface,
    CurvedSurface,
    StraightCurve,
    CurvedCurve,
    Transform,
};

// Slots of Rec::ref per kind.
enum : int { BodyLump = 0, BodyWire = 1, BodyTransform = 2 };
enum : int { LumpNext = 0, LumpShell = 1 };
enum : int { ShellNext = 0, ShellSubshell = 1, ShellFace = 2 };
enum : int { FaceNext = 0, FaceLoop = 1, FaceSurface = 2 };
enum : int { LoopNext = 0, LoopCoedge = 1 };
enum : int { CoedgeNext = 0, CoedgePartner = 1, CoedgeEdge = 2 };
enum : int { EdgeStart = 0, EdgeEnd = 1, EdgeCurve = 2 };
enum : int { VertexPoint = 0 };

enum : uint8_t { FlagReversed = 1, FlagDoubleSided = 2 };

constexpr int32_t kNull = -1;

struct Rec {
    uint64_t offset; // of the record's first character in the text
    union {
        int32_t ref[4];
        double xyz[3];
    };
    Kind kind;
    uint8_t flags;
};

Kind classify(std::string_view name) {
    const size_t dash = name.rfind('-');
    const std::string_view last = dash == std::string_view::npos ? name : name.substr(dash + 1);
    // The component before the last names the geometry of surfaces and curves:
    // "plane-surface", "cone-surface", "straight-curve", "exactcur-intcurve-curve".
    std::string_view before;
    if (dash != std::string_view::npos) {
        const std::string_view head = name.substr(0, dash);
        const size_t dash2 = head.rfind('-');
        before = dash2 == std::string_view::npos ? head : head.substr(dash2 + 1);
    }
    switch (last.size()) {
    case 4:
        if (last == "body") return Kind::Body;
        if (last == "lump") return Kind::Lump;
        if (last == "face") return Kind::Face;
        if (last == "loop") return Kind::Loop;
        if (last == "edge") return Kind::Edge;
        if (last == "wire") return Kind::Wire;
        break;
    case 5:
        if (last == "shell") return Kind::Shell;
        if (last == "point") return Kind::Point;
        if (last == "curve") return before == "straight" ? Kind::StraightCurve : Kind::CurvedCurve;
        break;
    case 6:
        if (last == "coedge") return Kind::Coedge;
        if (last == "vertex") return Kind::Vertex;
        break;
    case 7:
        if (last == "surface") return before == "plane" ? Kind::PlaneSurface : Kind::CurvedSurface;
        break;
    case 8:
        if (last == "subshell") return Kind::Subshell;
        break;
    case 9:
        if (last == "transform") return Kind::Transform;
        break;
    default:
        break;
    }
    return Kind::Other;
}

const char* kindWord(Kind kind) {
    switch (kind) {
    case Kind::Body:
        return "body";
    case Kind::Lump:
        return "lump";
    case Kind::Shell:
        return "shell";
    case Kind::Subshell:
        return "subshell";
    case Kind::Wire:
        return "wire";
    case Kind::Face:
        return "face";
    case Kind::Loop:
        return "loop";
    case Kind::Coedge:
        return "coedge";
    case Kind::Edge:
        return "edge";
    case Kind::Vertex:
        return "vertex";
    case Kind::Point:
        return "point";
    case Kind::PlaneSurface:
        return "plane-surface";
    case Kind::CurvedSurface:
        return "surface";
    case Kind::StraightCurve:
        return "straight-curve";
    case Kind::CurvedCurve:
        return "curve";
    case Kind::Transform:
        return "transform";
    case Kind::Other:
        break;
    }
    return "other";
}

bool carriesPattern(Kind kind) {
    return kind != Kind::Transform && kind != Kind::Other;
}

// ---------------------------------------------------------------------------
// Tokens

using detail::isMarker;
using detail::isSpace;
using detail::parseDouble;
using detail::parseInt;

std::string shown(std::string_view token) {
    if (token.empty()) return "the end of the text";
    std::string text = "'";
    text.append(token.substr(0, 40));
    if (token.size() > 40) text += "...";
    return text + "'";
}

struct Problem {
    SatErrorKind kind = SatErrorKind::None;
    uint64_t offset = 0; // where the fault shows in the text
    std::string message;
};

// Tokenizes the records of [begin, limit) (a record that starts before limit is
// read to its end) into recs.
struct Chunk {
    kvt::PageArray<Rec> recs;
    const char* stop = nullptr; // first character after the last record read
    bool marker = false;        // stopped at an end-of-data line
    bool numbered = false;      // records carry numbers ("-12 face ...")
    long numberBase = 0;        // declared number minus local index
    Problem problem;
};

class Tokenizer {
  public:
    Tokenizer(const char* text, const char* p, const char* end, int version)
        : text_(text), p_(p), end_(end), version_(version) {}

    void run(const char* limit, Chunk& chunk) {
        // Address space only: pages are touched as records arrive.
        chunk.recs.reserve(static_cast<size_t>(limit - p_) / 40 + 16);
        for (;;) {
            skipSpace();
            if (p_ >= limit || p_ >= end_) break;
            const char* start = p_;
            std::string_view name = token();
            long number = -1;
            if (name.size() > 1 && name[0] == '-' && name[1] >= '0' && name[1] <= '9') {
                if (!parseInt(name.substr(1), number)) {
                    fail(chunk, SatErrorKind::Malformed, start,
                         "expected a record number, found " + shown(name));
                    return;
                }
                name = token();
            }
            if (isMarker(name)) {
                chunk.marker = true;
                p_ = start;
                break;
            }
            if (number >= 0) {
                const long base = number - static_cast<long>(chunk.recs.size());
                if (!chunk.numbered) {
                    chunk.numbered = true;
                    chunk.numberBase = base;
                }
                if (base != chunk.numberBase) {
                    fail(chunk, SatErrorKind::Malformed, start,
                         "record number -" + std::to_string(number) + " is out of sequence");
                    return;
                }
            }
            Rec& rec = chunk.recs.emplace_back();
            rec.offset = static_cast<uint64_t>(start - text_);
            rec.kind = classify(name);
            rec.flags = 0;
            rec.ref[0] = rec.ref[1] = rec.ref[2] = rec.ref[3] = kNull;
            if (!readFields(rec, name) || !skipRecord(start, name)) {
                chunk.problem = std::move(problem_);
                return;
            }
        }
        chunk.stop = p_;
    }

  private:
    void fail(Chunk& chunk, SatErrorKind kind, const char* at, std::string message) {
        chunk.problem = Problem{kind, static_cast<uint64_t>(at - text_), std::move(message)};
    }
    bool fault(SatErrorKind kind, const char* at, std::string message) {
        problem_ = Problem{kind, static_cast<uint64_t>(at - text_), std::move(message)};
        return false;
    }

    void skipSpace() {
        while (p_ < end_ && isSpace(*p_))
            ++p_;
    }
    std::string_view token() {
        skipSpace();
        const char* start = p_;
        while (p_ < end_ && !isSpace(*p_))
            ++p_;
        return {start, static_cast<size_t>(p_ - start)};
    }

    // A missing token at the end of the text is truncation; anything else that
    // does not fit is a malformed record.
    bool expected(std::string_view found, std::string_view name, const char* what) {
        if (found.empty())
            return fault(SatErrorKind::Truncated, p_,
                         "the text ends inside a " + std::string(name) + " record: expected " + what);
        return fault(SatErrorKind::Malformed, found.data(),
                     std::string(name) + " record: expected " + what + ", found " + shown(found));
    }

    bool pointer(std::string_view name, const char* what, int32_t& value) {
        // Nearly every token read is a pointer: "$" and up to nine digits, or
        // "$-1", read here directly; anything else takes the general path.
        skipSpace();
        const char* p = p_;
        if (p < end_ && *p == '$') {
            ++p;
            const bool negative = p < end_ && *p == '-';
            if (negative) ++p;
            const char* digits = p;
            int32_t index = 0;
            while (p < end_ && p - digits < 9 && static_cast<unsigned>(*p - '0') < 10)
                index = index * 10 + (*p++ - '0');
            if (p > digits && (p == end_ || isSpace(*p)) && (!negative || index <= 1)) {
                value = negative ? -index : index;
                p_ = p;
                return true;
            }
        }
        const std::string_view t = token();
        int32_t index = 0;
        if (t.size() < 2 || t[0] != '$' || !parseInt(t.substr(1), index) || index < -1)
            return expected(t, name, what);
        value = index;
        return true;
    }
    bool skipPointer(std::string_view name, const char* what) {
        int32_t ignored;
        return pointer(name, what, ignored);
    }
    bool integer(std::string_view name, const char* what) {
        const std::string_view t = token();
        long value;
        if (!parseInt(t, value)) return expected(t, name, what);
        return true;
    }
    bool number(std::string_view name, const char* what, double& value) {
        const std::string_view t = token();
        if (!parseDouble(t, value)) return expected(t, name, what);
        return true;
    }
    // One of two words; true when it is the first.
    bool word(std::string_view name, std::string_view first, std::string_view second, bool& isFirst) {
        const std::string_view t = token();
        if (t == first || t == second) {
            isFirst = t == first;
            return true;
        }
        const std::string what = "'" + std::string(first) + "' or '" + std::string(second) + "'";
        return expected(t, name, what.c_str());
    }
    // An optional number in front of a pointer (edge parameters from ACIS 5.0 on).
    bool pointerAfterOptionalNumber(std::string_view name, const char* what, int32_t& value) {
        skipSpace();
        if (p_ < end_ && *p_ != '$') {
            double ignored;
            if (!number(name, "a parameter or a pointer", ignored)) return false;
        }
        return pointer(name, what, value);
    }

    bool readFields(Rec& rec, std::string_view name) {
        if (rec.kind == Kind::Other) return true;
        if (!skipPointer(name, "the attribute pointer")) return false;
        if (version_ >= 700 && !integer(name, "the history index")) return false;
        if (version_ >= 700 && carriesPattern(rec.kind)) {
            // Spatial's releases from 10.0 on put one more integer before the
            // pattern pointer; 7.0 and the ASM releases do not.
            skipSpace();
            if (p_ < end_ && *p_ != '$' && !integer(name, "an integer or the pattern pointer")) return false;
            if (!skipPointer(name, "the pattern pointer")) return false;
        }
        bool first = false;
        switch (rec.kind) {
        case Kind::Body:
            return pointer(name, "the lump pointer", rec.ref[BodyLump]) &&
                   pointer(name, "the wire pointer", rec.ref[BodyWire]) &&
                   pointer(name, "the transform pointer", rec.ref[BodyTransform]);
        case Kind::Lump:
            return pointer(name, "the next-lump pointer", rec.ref[LumpNext]) &&
                   pointer(name, "the shell pointer", rec.ref[LumpShell]) &&
                   skipPointer(name, "the body pointer");
        case Kind::Shell:
            return pointer(name, "the next-shell pointer", rec.ref[ShellNext]) &&
                   pointer(name, "the subshell pointer", rec.ref[ShellSubshell]) &&
                   pointer(name, "the face pointer", rec.ref[ShellFace]);
        case Kind::Face:
            if (!pointer(name, "the next-face pointer", rec.ref[FaceNext]) ||
                !pointer(name, "the loop pointer", rec.ref[FaceLoop]) ||
                !skipPointer(name, "the shell pointer") || !skipPointer(name, "the subshell pointer") ||
                !pointer(name, "the surface pointer", rec.ref[FaceSurface]))
                return false;
            if (!word(name, "reversed", "forward", first)) return false;
            if (first) rec.flags |= FlagReversed;
            if (!word(name, "double", "single", first)) return false;
            if (first) rec.flags |= FlagDoubleSided;
            return true;
        case Kind::Loop:
            return pointer(name, "the next-loop pointer", rec.ref[LoopNext]) &&
                   pointer(name, "the coedge pointer", rec.ref[LoopCoedge]);
        case Kind::Coedge:
            if (!pointer(name, "the next-coedge pointer", rec.ref[CoedgeNext]) ||
                !skipPointer(name, "the previous-coedge pointer") ||
                !pointer(name, "the partner pointer", rec.ref[CoedgePartner]) ||
                !pointer(name, "the edge pointer", rec.ref[CoedgeEdge]))
                return false;
            if (!word(name, "reversed", "forward", first)) return false;
            if (first) rec.flags |= FlagReversed;
            return true;
        case Kind::Edge:
            return pointer(name, "the start-vertex pointer", rec.ref[EdgeStart]) &&
                   pointerAfterOptionalNumber(name, "the end-vertex pointer", rec.ref[EdgeEnd]) &&
                   pointerAfterOptionalNumber(name, "the coedge pointer", rec.ref[3]) &&
                   pointer(name, "the curve pointer", rec.ref[EdgeCurve]);
        case Kind::Vertex:
            // ASM 21200 on write a use count between the two pointers.
            return skipPointer(name, "the edge pointer") &&
                   pointerAfterOptionalNumber(name, "the point pointer", rec.ref[VertexPoint]);
        case Kind::Point:
            return number(name, "the x coordinate", rec.xyz[0]) &&
                   number(name, "the y coordinate", rec.xyz[1]) &&
                   number(name, "the z coordinate", rec.xyz[2]);
        default:
            return true;
        }
    }

    // Moves past the record's '#', stepping over "@n text" strings whole.
    bool skipRecord(const char* start, std::string_view name) {
        // Most records hold no string: then the end is the first '#', when it
        // stands alone, found at memchr's speed instead of token by token.
        const size_t left = static_cast<size_t>(end_ - p_);
        if (const char* hash = static_cast<const char*>(std::memchr(p_, '#', left))) {
            const bool alone = (hash == p_ || isSpace(hash[-1])) && (hash + 1 == end_ || isSpace(hash[1]));
            if (alone && !std::memchr(p_, '@', static_cast<size_t>(hash - p_))) {
                p_ = hash + 1;
                return true;
            }
        }
        for (;;) {
            const std::string_view t = token();
            if (t.empty())
                return fault(SatErrorKind::Truncated, start,
                             "the text ends inside the " + std::string(name) + " record: expected '#'");
            if (t == "#") return true;
            if (t.size() > 1 && t[0] == '@') {
                size_t length = 0;
                if (parseInt(t.substr(1), length)) {
                    if (length >= static_cast<size_t>(end_ - p_))
                        return fault(SatErrorKind::Truncated, start,
                                     "the text ends inside a string of the " + std::string(name) + " record");
                    p_ += length + 1;
                }
            }
        }
    }

    const char* text_;
    const char* p_;
    const char* end_;
    int version_;
    Problem problem_;
};

// ---------------------------------------------------------------------------
// Header

bool knownVersion(long version) {
    // ACIS 4.0 .. Spatial's current releases, and Autodesk ASM 208 on.
    return (version >= 400 && version < 4000) || (version >= 20800 && version < 30000);
}

struct Text {
    const char* begin;
    const char* end;
    std::string name;

    size_t lineOf(uint64_t offset) const {
        const char* at = begin + std::min<uint64_t>(offset, static_cast<uint64_t>(end - begin));
        return static_cast<size_t>(std::count(begin, at, '\n')) + 1;
    }
};

// Reads the three header lines; returns the start of the records.
const char* readHeader(const Text& text, SatHeader& header, SatError& error) {
    const char* p = text.begin;
    while (p < text.end && isSpace(*p))
        ++p;
    auto fail = [&](SatErrorKind kind, const char* at, std::string message) -> const char* {
        error = SatError{kind, text.name, text.lineOf(static_cast<uint64_t>(at - text.begin)),
                         std::move(message)};
        return nullptr;
    };
    if (p == text.end) return fail(SatErrorKind::Truncated, p, "the text is empty: expected the SAT header");
    auto lineEnd = [&](const char* from) {
        const void* nl = std::memchr(from, '\n', static_cast<size_t>(text.end - from));
        return nl ? static_cast<const char*>(nl) : text.end;
    };
    auto tokens = [](const char*& q, const char* end) {
        while (q < end && isSpace(*q))
            ++q;
        const char* start = q;
        while (q < end && !isSpace(*q))
            ++q;
        return std::string_view(start, static_cast<size_t>(q - start));
    };

    const std::string_view start(p, std::min<size_t>(15, static_cast<size_t>(text.end - p)));
    if (start == "ACIS BinaryFile" || start == "ASM BinaryFile4")
        return fail(SatErrorKind::Malformed, p, "binary ACIS data (SAB): expected SAT text");

    // Line 1: version, records, bodies, flags.
    const char* end1 = lineEnd(p);
    const char* q = p;
    const std::string_view versionToken = tokens(q, end1);
    long version = 0;
    if (!parseInt(versionToken, version))
        return fail(SatErrorKind::Malformed, p,
                    "expected the ACIS version number that starts a SAT file, found " + shown(versionToken));
    if (!knownVersion(version))
        return fail(SatErrorKind::UnknownVersion, p,
                    "ACIS version " + std::to_string(version) +
                        " is not one this reader knows (400 to 3999, 20800 on)");
    header.version = static_cast<int>(version);
    long counts[2] = {0, 0};
    for (long& count : counts) {
        const std::string_view t = tokens(q, end1);
        if (t.empty()) break;
        if (!parseInt(t, count))
            return fail(SatErrorKind::Malformed, t.data(),
                        "expected a count in the first header line, found " + shown(t));
    }
    header.recordCount = counts[0];
    header.bodyCount = counts[1];
    const char* p2 = std::min(end1 + 1, text.end);
    if (p2 == text.end) return fail(SatErrorKind::Truncated, p2, "the text ends after the first header line");

    // Line 2: counted strings, "@n text" or "n text": product, ACIS version, date.
    const char* end2 = lineEnd(p2);
    std::string* fields[3] = {&header.product, &header.acisVersion, &header.date};
    q = p2;
    for (std::string* field : fields) {
        std::string_view t = tokens(q, end2);
        if (!t.empty() && t[0] == '@') t.remove_prefix(1);
        size_t length = 0;
        if (t.empty() || !parseInt(t, length)) break;
        const char* s = std::min(q + 1, end2);
        const size_t available = static_cast<size_t>(end2 - s);
        field->assign(s, std::min(length, available));
        while (!field->empty() && (field->back() == '\r'))
            field->pop_back();
        q = s + std::min(length, available);
    }
    const char* p3 = std::min(end2 + 1, text.end);
    if (p3 == text.end)
        return fail(SatErrorKind::Truncated, p3, "the text ends after the second header line");

    // Line 3: millimetres per unit, resabs, resnor.
    const char* end3 = lineEnd(p3);
    q = p3;
    double* values[3] = {&header.unitsInMm, &header.resAbs, &header.resNor};
    for (double* value : values) {
        const std::string_view t = tokens(q, end3);
        if (t.empty())
            return fail(SatErrorKind::Truncated, q,
                        "the third header line ends early: expected units and resolutions");
        if (!parseDouble(t, *value))
            return fail(SatErrorKind::Malformed, t.data(),
                        "expected a number in the third header line, found " + shown(t));
    }
    return end3 == text.end ? end3 : end3 + 1;
}

// ---------------------------------------------------------------------------
// Tokenizing the records in parallel chunks

// The first position at or after `from` that starts a line following a line
// that ends with a lone '#': a record boundary in every file we know.
const char* nextBoundary(const char* from, const char* end) {
    const char* p = from;
    while (p < end) {
        const void* nl = std::memchr(p, '\n', static_cast<size_t>(end - p));
        if (!nl) return end;
        const char* lineEndAt = static_cast<const char*>(nl);
        const char* last = lineEndAt;
        while (last > p && (last[-1] == ' ' || last[-1] == '\r' || last[-1] == '\t'))
            --last;
        if (last > p && last[-1] == '#' && (last - 1 == p || isSpace(last[-2]))) return lineEndAt + 1;
        p = lineEndAt + 1;
    }
    return end;
}

// The records of all chunks, addressed by their index in the file. The chunks
// stay where the tokenizer put them: copying them into one array would touch
// as much fresh memory again.
class Records {
  public:
    size_t size() const { return first_.back(); }
    const Rec& operator[](size_t index) const {
        const size_t chunk = static_cast<size_t>(std::upper_bound(first_.begin() + 1, first_.end(), index) -
                                                 first_.begin() - 1);
        return chunks_[chunk][index - first_[chunk]];
    }
    void add(kvt::PageArray<Rec>&& chunk) {
        first_.push_back(first_.back() + chunk.size());
        chunks_.push_back(std::move(chunk));
    }

    bool marker = false; // the record area ended at an end-of-data line

  private:
    std::vector<kvt::PageArray<Rec>> chunks_;
    std::vector<size_t> first_{0};
};

bool tokenizeRecords(const Text& text, const char* start, int version, unsigned threads, Records& out,
                     Problem& problem) {
    const char* end = text.end;
    const size_t size = static_cast<size_t>(end - start);
    const unsigned parts = kvt::rangesFor(size, size_t(1) << 20, 4 * threads);
    std::vector<const char*> cuts(parts + 1);
    cuts[0] = start;
    cuts[parts] = end;
    for (unsigned i = 1; i < parts; ++i) {
        const char* cut = nextBoundary(start + size * i / parts, end);
        while (cut < end && isSpace(*cut))
            ++cut;
        cuts[i] = std::max(cuts[i - 1], cut);
    }

    std::vector<Chunk> chunks(parts);
    kvt::forEachRange(
        parts, parts,
        [&](size_t begin, size_t stop, unsigned) {
            for (size_t i = begin; i < stop; ++i)
                Tokenizer(text.begin, cuts[i], end, version).run(cuts[i + 1], chunks[i]);
        },
        threads);

    // Every chunk but the last must stop exactly where the next one starts; if
    // a guessed boundary was wrong, read the whole text in one pass instead.
    size_t used = parts;
    for (size_t i = 0; i < parts; ++i) {
        if (chunks[i].problem.kind != SatErrorKind::None || chunks[i].marker) {
            used = i + 1;
            break;
        }
        if (i + 1 < parts && chunks[i].stop != cuts[i + 1]) {
            chunks.clear();
            chunks.emplace_back();
            Tokenizer(text.begin, start, end, version).run(end, chunks[0]);
            used = 1;
            break;
        }
    }
    size_t total = 0;
    for (size_t i = 0; i < used; ++i) {
        const Chunk& chunk = chunks[i];
        if (chunk.problem.kind != SatErrorKind::None) {
            problem = chunk.problem;
            return false;
        }
        if (chunk.numbered && chunk.numberBase != static_cast<long>(total)) {
            problem = Problem{SatErrorKind::Malformed, chunk.recs.empty() ? 0 : chunk.recs[0].offset,
                              "record numbers are out of sequence"};
            return false;
        }
        total += chunk.recs.size();
        out.marker = out.marker || chunk.marker;
    }
    if (total >= static_cast<size_t>(INT32_MAX)) {
        problem = Problem{SatErrorKind::Malformed, 0, "too many records"};
        return false;
    }
    for (size_t i = 0; i < used; ++i)
        out.add(std::move(chunks[i].recs));
    return true;
}

// ---------------------------------------------------------------------------
// Building bodies

struct Transform {
    double a[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}; // rows applied to row vectors, scale included
    double t[3] = {0, 0, 0};
    bool identity = true;

    void apply(const double in[3], double* out) const {
        for (int j = 0; j < 3; ++j)
            out[j] = in[0] * a[j] + in[1] * a[3 + j] + in[2] * a[6 + j] + t[j];
    }
    double determinant() const {
        return a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) +
               a[2] * (a[3] * a[7] - a[4] * a[6]);
    }
};

class Builder {
  public:
    Builder(const Text& text, const Records& records, const SatHeader& header, unsigned threads)
        : text_(text), recs_(records), marker_(records.marker), header_(header), threads_(threads) {}

    bool build(std::vector<Polyhedron>& bodies, SatError& error) {
        claimed_ = std::make_unique<std::atomic<uint8_t>[]>(recs_.size());
        vertexMap_.resize(recs_.size());
        std::fill(vertexMap_.begin(), vertexMap_.end(), -1);
        for (size_t i = 0; i < recs_.size(); ++i) {
            if (recs_[i].kind != Kind::Body) continue;
            Polyhedron& body = bodies.emplace_back();
            if (!buildBody(static_cast<int32_t>(i), body)) {
                error = error_;
                return false;
            }
        }
        if (bodies.empty()) {
            error = SatError{SatErrorKind::NotABody, text_.name, 0, "the file holds no body record"};
            return false;
        }
        return true;
    }

  private:
    size_t lineOfRecord(int32_t index) const {
        return text_.lineOf(recs_[static_cast<size_t>(index)].offset);
    }

    // The record's type name as written.
    std::string nameOf(int32_t index) const {
        const char* p = text_.begin + recs_[static_cast<size_t>(index)].offset;
        auto token = [&]() {
            while (p < text_.end && isSpace(*p))
                ++p;
            const char* start = p;
            while (p < text_.end && !isSpace(*p))
                ++p;
            return std::string(start, p);
        };
        std::string name = token();
        if (name.size() > 1 && name[0] == '-') name = token();
        return name;
    }

    bool fail(SatErrorKind kind, int32_t at, std::string message) {
        if (!error_) error_ = SatError{kind, text_.name, at >= 0 ? lineOfRecord(at) : 0, std::move(message)};
        return false;
    }

    // Follows a pointer of record `from`; the target must be of kind `want`
    // (or null when allowed). Reports into `error`; safe on worker threads.
    bool resolve(int32_t from, int32_t target, Kind want, const char* role, bool nullAllowed, int32_t& out,
                 SatError& error) const {
        out = kNull;
        auto fault = [&](SatErrorKind kind, std::string message) {
            if (!error)
                error = SatError{kind, text_.name, lineOfRecord(from), nameOf(from) + " record: " + message};
            return false;
        };
        if (target == kNull)
            return nullAllowed ||
                   fault(SatErrorKind::Malformed, "the " + std::string(role) + " pointer is null");
        const std::string last = std::to_string(recs_.size() - 1);
        if (static_cast<size_t>(target) >= recs_.size())
            return marker_ ? fault(SatErrorKind::Malformed, "points to $" + std::to_string(target) +
                                                                ", beyond the last record $" + last)
                           : fault(SatErrorKind::Truncated, "points to $" + std::to_string(target) +
                                                                ", but the text ends after record $" + last);
        if (recs_[static_cast<size_t>(target)].kind != want)
            return fault(SatErrorKind::Malformed,
                         "the " + std::string(role) + " pointer $" + std::to_string(target) + " leads to a " +
                             nameOf(target) + " record (line " + std::to_string(lineOfRecord(target)) +
                             "), expected " + kindWord(want));
        out = target;
        return true;
    }
    bool follow(int32_t from, int32_t target, Kind want, const char* role, bool nullAllowed, int32_t& out) {
        return resolve(from, target, want, role, nullAllowed, out, error_);
    }

    // Every list member and coedge belongs to one owner; a second visit means
    // a cycle or shared topology. Safe on worker threads.
    bool claim(int32_t index, SatError& error) const {
        if (claimed_[static_cast<size_t>(index)].exchange(1, std::memory_order_relaxed) == 0) return true;
        if (!error)
            error = SatError{SatErrorKind::Malformed, text_.name, lineOfRecord(index),
                             nameOf(index) +
                                 " record is reached twice: its list or loop does not close on itself"};
        return false;
    }

    bool readTransform(int32_t index, Transform& transform) {
        const Rec& rec = recs_[static_cast<size_t>(index)];
        const char* p = text_.begin + rec.offset;
        auto token = [&]() {
            while (p < text_.end && isSpace(*p))
                ++p;
            const char* start = p;
            while (p < text_.end && !isSpace(*p))
                ++p;
            return std::string_view(start, static_cast<size_t>(p - start));
        };
        std::string_view t = token();
        if (t.size() > 1 && t[0] == '-') t = token();
        token(); // attribute pointer
        if (header_.version >= 700) token();
        double values[13];
        for (double& value : values) {
            t = token();
            if (!parseDouble(t, value))
                return fail(SatErrorKind::Malformed, index,
                            "transform record: expected 13 numbers, found " + shown(t));
        }
        const double scale = values[12];
        for (int i = 0; i < 9; ++i)
            transform.a[i] = values[i] * scale;
        for (int i = 0; i < 3; ++i)
            transform.t[i] = values[9 + i];
        transform.identity = scale == 1 && values[0] == 1 && values[4] == 1 && values[8] == 1 &&
                             values[1] == 0 && values[2] == 0 && values[3] == 0 && values[5] == 0 &&
                             values[6] == 0 && values[7] == 0 && values[9] == 0 && values[10] == 0 &&
                             values[11] == 0;
        return true;
    }

    // The faces of a body, in the order of its lump, shell and face lists.
    bool collectFaces(int32_t body, std::vector<int32_t>& faces) {
        int32_t lump = kNull;
        if (!follow(body, recs_[static_cast<size_t>(body)].ref[BodyLump], Kind::Lump, "lump", true, lump))
            return false;
        while (lump != kNull) {
            if (!claim(lump, error_)) return false;
            int32_t shell = kNull;
            if (!follow(lump, recs_[static_cast<size_t>(lump)].ref[LumpShell], Kind::Shell, "shell", true,
                        shell))
                return false;
            while (shell != kNull) {
                if (!claim(shell, error_)) return false;
                const Rec& shellRec = recs_[static_cast<size_t>(shell)];
                if (shellRec.ref[ShellSubshell] != kNull)
                    return fail(SatErrorKind::Malformed, shell,
                                "shell record uses subshells, which this reader does not take");
                int32_t face = kNull;
                if (!follow(shell, shellRec.ref[ShellFace], Kind::Face, "face", true, face)) return false;
                while (face != kNull) {
                    if (!claim(face, error_)) return false;
                    faces.push_back(face);
                    if (!follow(face, recs_[static_cast<size_t>(face)].ref[FaceNext], Kind::Face, "next-face",
                                true, face))
                        return false;
                }
                if (!follow(shell, shellRec.ref[ShellNext], Kind::Shell, "next-shell", true, shell))
                    return false;
            }
            if (!follow(lump, recs_[static_cast<size_t>(lump)].ref[LumpNext], Kind::Lump, "next-lump", true,
                        lump))
                return false;
        }
        return true;
    }

    // Per range of faces: the vertex records of every loop in coedge order.
    struct FacePart {
        std::vector<int32_t> vertices;   // vertex record per loop corner
        std::vector<uint32_t> loopSizes; // corners per loop
        std::vector<uint32_t> faceLoops; // loops per face
        bool open = false;               // a coedge without partner, or a double-sided face
        SatError error;
    };

    // Walks the loops of faces [begin, end) into part. Runs on worker threads:
    // reads only shared state and reports through part.error.
    void walkFaces(const std::vector<int32_t>& faces, size_t begin, size_t end, FacePart& part) const {
        part.vertices.reserve((end - begin) * 4);
        part.loopSizes.reserve(end - begin);
        part.faceLoops.reserve(end - begin);
        for (size_t f = begin; f < end; ++f) {
            const int32_t face = faces[f];
            const Rec& faceRec = recs_[static_cast<size_t>(face)];
            if (faceRec.flags & FlagDoubleSided) part.open = true;
            int32_t surface = faceRec.ref[FaceSurface];
            if (surface != kNull && static_cast<size_t>(surface) < recs_.size() &&
                recs_[static_cast<size_t>(surface)].kind == Kind::CurvedSurface) {
                partFail(part, SatErrorKind::CurvedGeometry, face,
                         "face lies on a " + nameOf(surface) + " (line " +
                             std::to_string(lineOfRecord(surface)) +
                             "); only plane-surface faces can be read");
                return;
            }
            if (!resolve(face, surface, Kind::PlaneSurface, "surface", false, surface, part.error)) return;
            int32_t loop = kNull;
            if (!resolve(face, faceRec.ref[FaceLoop], Kind::Loop, "loop", true, loop, part.error)) return;
            if (loop == kNull) {
                partFail(part, SatErrorKind::Malformed, face, "face record has no loop: an unbounded plane");
                return;
            }
            uint32_t loops = 0;
            while (loop != kNull) {
                if (!claim(loop, part.error) || !walkLoop(part, loop)) return;
                ++loops;
                if (!resolve(loop, recs_[static_cast<size_t>(loop)].ref[LoopNext], Kind::Loop, "next-loop",
                             true, loop, part.error))
                    return;
            }
            part.faceLoops.push_back(loops);
        }
    }

    bool walkLoop(FacePart& part, int32_t loop) const {
        int32_t first = kNull;
        if (!resolve(loop, recs_[static_cast<size_t>(loop)].ref[LoopCoedge], Kind::Coedge, "coedge", false,
                     first, part.error))
            return false;
        const size_t loopBegin = part.vertices.size();
        int32_t coedge = first;
        do {
            if (!claim(coedge, part.error)) return false;
            const Rec& coedgeRec = recs_[static_cast<size_t>(coedge)];
            int32_t edge = kNull;
            if (!resolve(coedge, coedgeRec.ref[CoedgeEdge], Kind::Edge, "edge", false, edge, part.error))
                return false;
            if (coedgeRec.ref[CoedgePartner] == kNull) part.open = true;
            const Rec& edgeRec = recs_[static_cast<size_t>(edge)];
            const int32_t curve = edgeRec.ref[EdgeCurve];
            if (curve != kNull) {
                if (static_cast<size_t>(curve) < recs_.size() &&
                    recs_[static_cast<size_t>(curve)].kind == Kind::CurvedCurve)
                    return partFail(part, SatErrorKind::CurvedGeometry, edge,
                                    "edge lies on a " + nameOf(curve) + " (line " +
                                        std::to_string(lineOfRecord(curve)) +
                                        "); only straight-curve edges can be read");
                int32_t ignored;
                if (!resolve(edge, curve, Kind::StraightCurve, "curve", false, ignored, part.error))
                    return false;
            }
            const bool reversed = coedgeRec.flags & FlagReversed;
            int32_t vertex = kNull;
            if (!resolve(edge, edgeRec.ref[reversed ? EdgeEnd : EdgeStart], Kind::Vertex,
                         reversed ? "end-vertex" : "start-vertex", false, vertex, part.error))
                return false;
            // A zero-length edge (no curve) repeats its vertex; keep it once.
            if (part.vertices.size() == loopBegin || part.vertices.back() != vertex)
                part.vertices.push_back(vertex);
            if (!resolve(coedge, coedgeRec.ref[CoedgeNext], Kind::Coedge, "next-coedge", true, coedge,
                         part.error))
                return false;
            if (coedge == kNull)
                return partFail(part, SatErrorKind::Malformed, loop,
                                "the coedges of the loop end before they close");
        } while (coedge != first);
        if (part.vertices.size() - loopBegin > 1 && part.vertices.back() == part.vertices[loopBegin])
            part.vertices.pop_back();
        const size_t corners = part.vertices.size() - loopBegin;
        if (corners < 3)
            return partFail(part, SatErrorKind::Malformed, loop,
                            "loop has " + std::to_string(corners) +
                                " distinct vertices; a planar face needs 3");
        part.loopSizes.push_back(static_cast<uint32_t>(corners));
        return true;
    }

    bool partFail(FacePart& part, SatErrorKind kind, int32_t at, std::string message) const {
        if (part.error.kind == SatErrorKind::None)
            part.error = SatError{kind, text_.name, lineOfRecord(at), std::move(message)};
        return false;
    }
    bool buildBody(int32_t bodyIndex, Polyhedron& body) {
        const Rec& bodyRec = recs_[static_cast<size_t>(bodyIndex)];
        Transform transform;
        int32_t transformIndex = kNull;
        if (!follow(bodyIndex, bodyRec.ref[BodyTransform], Kind::Transform, "transform", true,
                    transformIndex))
            return false;
        if (transformIndex != kNull && !readTransform(transformIndex, transform)) return false;

        std::vector<int32_t> faces;
        if (!collectFaces(bodyIndex, faces)) return false;
        if (faces.empty())
            return fail(SatErrorKind::NotABody, bodyIndex,
                        "body record holds no faces (a wire or empty body)");

        const unsigned parts = kvt::rangesFor(faces.size(), 4096, 4 * threads_);
        std::vector<FacePart> partsOut(parts);
        kvt::forEachRange(
            faces.size(), parts,
            [&](size_t begin, size_t end, unsigned part) { walkFaces(faces, begin, end, partsOut[part]); },
            threads_);
        bool open = false;
        for (FacePart& part : partsOut) {
            if (part.error) {
                error_ = part.error;
                return false;
            }
            open = open || part.open;
        }

        // Concatenate the parts, numbering vertices by first use.
        size_t corners = 0, loops = 0;
        for (const FacePart& part : partsOut) {
            corners += part.vertices.size();
            loops += part.loopSizes.size();
        }
        body.clear();
        body.closed = !open;
        body.loopVertices.resize(corners);
        body.loopStart.reserve(loops + 1);
        body.faceLoopStart.reserve(faces.size() + 1);
        touched_.clear();
        size_t out = 0;
        for (const FacePart& part : partsOut) {
            for (int32_t vertex : part.vertices) {
                int32_t& mapped = vertexMap_[static_cast<size_t>(vertex)];
                if (mapped < 0) {
                    mapped = static_cast<int32_t>(touched_.size());
                    touched_.push_back(vertex);
                }
                body.loopVertices[out++] = static_cast<uint32_t>(mapped);
            }
            for (uint32_t size : part.loopSizes)
                body.loopStart.push_back(body.loopStart.back() + size);
            for (uint32_t count : part.faceLoops)
                body.faceLoopStart.push_back(body.faceLoopStart.back() + count);
        }
        body.points.resize(touched_.size() * 3);
        for (size_t v = 0; v < touched_.size(); ++v) {
            const int32_t vertex = touched_[v];
            vertexMap_[static_cast<size_t>(vertex)] = -1;
            int32_t point = kNull;
            if (!follow(vertex, recs_[static_cast<size_t>(vertex)].ref[VertexPoint], Kind::Point, "point",
                        false, point))
                return false;
            const double* xyz = recs_[static_cast<size_t>(point)].xyz;
            if (transform.identity)
                std::copy(xyz, xyz + 3, body.points.begin() + static_cast<ptrdiff_t>(3 * v));
            else
                transform.apply(xyz, body.points.data() + 3 * v);
        }
        orderLoops(body, transform.determinant() < 0);
        return true;
    }

    // Puts the loop that bounds the most area first in each face; holes run
    // against it. A mirroring transform turns every loop around.
    void orderLoops(Polyhedron& body, bool mirrored) const {
        const size_t faceCount = body.faceCount();
        const unsigned parts = kvt::rangesFor(faceCount, 8192, threads_);
        kvt::forEachRange(faceCount, parts, [&](size_t begin, size_t end, unsigned) {
            std::vector<uint32_t> sizes;
            for (size_t f = begin; f < end; ++f) {
                const uint32_t firstLoop = body.faceLoopStart[f];
                const uint32_t lastLoop = body.faceLoopStart[f + 1];
                uint32_t* vertices = body.loopVertices.data();
                if (mirrored)
                    for (uint32_t l = firstLoop; l < lastLoop; ++l)
                        std::reverse(vertices + body.loopStart[l] + 1, vertices + body.loopStart[l + 1]);
                if (lastLoop - firstLoop < 2) continue;
                std::array<double, 3> outerNormal{};
                double best = -1;
                uint32_t outer = firstLoop;
                for (uint32_t l = firstLoop; l < lastLoop; ++l) {
                    const std::array<double, 3> n = loopNormal(body, l);
                    const double area = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
                    if (area > best) {
                        best = area;
                        outer = l;
                        outerNormal = n;
                    }
                }
                for (uint32_t l = firstLoop; l < lastLoop; ++l) {
                    if (l == outer) continue;
                    const std::array<double, 3> n = loopNormal(body, l);
                    if (n[0] * outerNormal[0] + n[1] * outerNormal[1] + n[2] * outerNormal[2] > 0)
                        std::reverse(vertices + body.loopStart[l] + 1, vertices + body.loopStart[l + 1]);
                }
                if (outer == firstLoop) continue;
                sizes.clear();
                for (uint32_t l = firstLoop; l < lastLoop; ++l)
                    sizes.push_back(body.loopStart[l + 1] - body.loopStart[l]);
                std::rotate(vertices + body.loopStart[firstLoop], vertices + body.loopStart[outer],
                            vertices + body.loopStart[outer + 1]);
                uint32_t at = body.loopStart[firstLoop] + sizes[outer - firstLoop];
                for (uint32_t l = firstLoop; l < outer; ++l) {
                    body.loopStart[l + 1] = at;
                    at += sizes[l - firstLoop];
                }
                // The loop count per face is unchanged, so only the starts of
                // loops firstLoop+1 .. outer move; later ones are the same.
            }
        });
    }

    static std::array<double, 3> loopNormal(const Polyhedron& body, uint32_t loop) {
        std::array<double, 3> n{};
        body.loopNormal(loop, n.data());
        return n;
    }

    const Text& text_;
    const Records& recs_;
    bool marker_;
    const SatHeader& header_;
    unsigned threads_;
    kvt::PageArray<int32_t> vertexMap_;               // record -> body vertex, -1 when not yet used
    std::unique_ptr<std::atomic<uint8_t>[]> claimed_; // per record: reached once from a list or loop
    std::vector<int32_t> touched_;                    // vertex records in order of first use
    SatError error_;
};

SatReadResult readText(const Text& text, const SatReadOptions& options) {
    detail::StageClock clock;
    SatReadResult result;
    const char* records = readHeader(text, result.header, result.error);
    if (!records) return result;
    const unsigned threads = kvt::threadCount(options.threads);
    Records parsed;
    Problem problem;
    const bool tokenized = tokenizeRecords(text, records, result.header.version, threads, parsed, problem);
    clock.lap("read: tokenize");
    if (!tokenized) {
        result.error =
            SatError{problem.kind, text.name, text.lineOf(problem.offset), std::move(problem.message)};
        return result;
    }
    if (!parsed.marker && result.header.recordCount > 0 &&
        parsed.size() < static_cast<size_t>(result.header.recordCount)) {
        result.error = SatError{SatErrorKind::Truncated, text.name,
                                text.lineOf(static_cast<uint64_t>(text.end - text.begin)),
                                "the header declares " + std::to_string(result.header.recordCount) +
                                    " records, the text ends after " + std::to_string(parsed.size())};
        return result;
    }
    Builder builder(text, parsed, result.header, threads);
    if (!builder.build(result.bodies, result.error)) {
        result.bodies.clear();
        if (result.error.kind == SatErrorKind::CurvedGeometry) {
            result.error = SatError();
            detail::readSatBreps(std::string_view(text.begin, size_t(text.end - text.begin)), text.name,
                                 result.header, size_t(records - text.begin), result);
        }
    }
    clock.lap("read: build bodies");
    return result;
}

} // namespace

SatError joinSatTexts(const std::vector<std::string_view>& texts, std::string& out) {
    out.clear();
    SatError error;
    if (texts.empty()) return SatError{SatErrorKind::NotABody, "<SAT texts>", 0, "no text to join"};
    std::vector<detail::SatPiece> pieces(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        detail::SatPiece& piece = pieces[i];
        piece.text = texts[i];
        piece.name = "<SAT text " + std::to_string(i + 1) + ">";
        const Text text{texts[i].data(), texts[i].data() + texts[i].size(), piece.name};
        const char* records = readHeader(text, piece.header, error);
        if (!records) return error;
        if (piece.header.version != pieces[0].header.version)
            return SatError{SatErrorKind::Malformed, piece.name, 1,
                            "version " + std::to_string(piece.header.version) + " cannot join version " +
                                std::to_string(pieces[0].header.version)};
        piece.recordsOffset = size_t(records - text.begin);
    }
    if (!detail::joinSatBodies(pieces, out, error)) out.clear();
    return error;
}

SatError transformSatText(std::string_view text, const double matrix[12], std::string& out) {
    out.clear();
    SatError error;
    detail::SatPiece piece;
    piece.text = text;
    piece.name = "<SAT text>";
    const Text whole{text.data(), text.data() + text.size(), piece.name};
    const char* records = readHeader(whole, piece.header, error);
    if (!records) return error;
    piece.recordsOffset = size_t(records - whole.begin);
    detail::transformSatBodies(piece, matrix, out, error);
    return error;
}

SatReadResult readSatText(std::string_view text, const std::string& sourceName,
                          const SatReadOptions& options) {
    try {
        return readText(Text{text.data(), text.data() + text.size(), sourceName}, options);
    } catch (const std::bad_alloc&) {
        SatReadResult result;
        result.error =
            SatError{SatErrorKind::FileAccess, sourceName, 0, "not enough memory to read the SAT text"};
        return result;
    }
}

SatReadResult readSatFile(const std::string& path, const SatReadOptions& options) {
    try {
        detail::StageClock clock;
        kvt::FileBytes bytes;
        const bool loaded = bytes.load(path, kvt::FileBytes::Hold::Mapping);
        clock.lap("read: open and map");
        if (!loaded) {
            SatReadResult result;
            const std::string why = bytes.failure() == kvt::FileBytes::Failure::Open
                                        ? "cannot open the SAT file: "
                                        : "cannot read the SAT file: ";
            result.error =
                SatError{SatErrorKind::FileAccess, path, 0,
                         why + (bytes.error() == EISDIR ? "it is a folder" : std::strerror(bytes.error()))};
            return result;
        }
        const std::string_view text = bytes.bytes();
        return readText(Text{text.data(), text.data() + text.size(), path}, options);
    } catch (const std::bad_alloc&) {
        SatReadResult result;
        result.error = SatError{SatErrorKind::FileAccess, path, 0, "not enough memory to read the SAT file"};
        return result;
    }
}

} // namespace kvf
