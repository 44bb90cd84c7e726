// SAT text with curved geometry: every body read into a kvf::Brep, its faces
// on planes, cones, spheres, tori and B-spline surfaces and its edges on
// straight lines, ellipses and B-spline curves, and the text of each body
// alone, to be kept and written back as it was read.
//
// Curved bodies are small next to faceted ones (a cylinder is a dozen records
// where its facets would be thousands), so this reader takes its time: every
// record is cut into tokens once, and the builder walks the topology from
// each body record as the faceted reader does.
#include "sat_internal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace kvf::detail {
namespace {

struct Record {
    size_t line = 0;
    std::string_view name;
    std::vector<std::string_view> tokens; // after the name, up to the closing '#'
    const char* begin = nullptr;          // the record's first character (its number, if any)
    const char* end = nullptr;            // just after its '#'
};

bool parseNumber(std::string_view token, double& value) {
    return parseDouble(token, value) && std::isfinite(value);
}

// The last component of a record name ("surface" of "cone-surface") and the
// one before it ("cone").
std::pair<std::string_view, std::string_view> nameParts(std::string_view name) {
    const size_t dash = name.rfind('-');
    if (dash == std::string_view::npos) return {name, {}};
    const std::string_view head = name.substr(0, dash);
    const size_t dash2 = head.rfind('-');
    return {name.substr(dash + 1), dash2 == std::string_view::npos ? head : head.substr(dash2 + 1)};
}

bool carriesPattern(std::string_view name) {
    const auto [last, before] = nameParts(name);
    static const char* const kinds[] = {"body",   "lump", "shell",  "subshell", "wire",    "face", "loop",
                                        "coedge", "edge", "vertex", "point",    "surface", "curve"};
    for (const char* kind : kinds)
        if (last == kind) return true;
    return false;
}

class Reader {
  public:
    Reader(std::string_view text, const std::string& name, const SatHeader& header)
        : text_(text), name_(name), header_(header) {}

    bool tokenize(size_t offset) {
        const char* p = text_.data() + offset;
        const char* end = text_.data() + text_.size();
        size_t line = 1 + size_t(std::count(text_.data(), p, '\n'));
        auto skip = [&] {
            while (p < end && isSpace(*p)) {
                if (*p == '\n') ++line;
                ++p;
            }
        };
        auto token = [&] {
            skip();
            const char* start = p;
            while (p < end && !isSpace(*p))
                ++p;
            return std::string_view(start, size_t(p - start));
        };
        for (;;) {
            skip();
            if (p >= end) break;
            Record record;
            record.begin = p;
            record.line = line;
            std::string_view name = token();
            if (name.size() > 1 && name[0] == '-' && name[1] >= '0' && name[1] <= '9') name = token();
            if (isMarker(name)) break;
            record.name = name;
            for (;;) {
                const std::string_view t = token();
                if (t.empty())
                    return fail(record.line, SatErrorKind::Truncated,
                                "the text ends inside the " + std::string(name) + " record: expected '#'");
                if (t == "#") break;
                if (t.size() > 1 && t[0] == '@') {
                    size_t length = 0;
                    if (parseInt(t.substr(1), length)) {
                        if (length >= size_t(end - p))
                            return fail(record.line, SatErrorKind::Truncated,
                                        "the text ends inside a string of the " + std::string(name) +
                                            " record");
                        record.tokens.emplace_back(p + 1, length);
                        p += length + 1;
                        continue;
                    }
                }
                record.tokens.push_back(t);
            }
            record.end = p;
            records_.push_back(std::move(record));
            if (records_.size() >= size_t(INT32_MAX))
                return fail(line, SatErrorKind::Malformed, "too many records");
        }
        return true;
    }

    bool build(SatReadResult& result) {
        for (size_t i = 0; i < records_.size(); ++i) {
            if (nameParts(records_[i].name).first != "body") continue;
            Brep brep;
            if (!buildBody(int32_t(i), brep)) return false;
            result.exactBodies.push_back(std::move(brep));
            result.exactTexts.push_back(bodyText(int32_t(i)));
        }
        if (result.exactBodies.empty()) {
            result.error = SatError{SatErrorKind::NotABody, name_, 0, "the file holds no body record"};
            return false;
        }
        return true;
    }

    SatError error;

  private:
    // ------------------------------------------------------------------
    // Fields

    bool fail(size_t line, SatErrorKind kind, std::string message) {
        if (!error) error = SatError{kind, name_, line, std::move(message)};
        return false;
    }

    class Fields {
      public:
        Fields(Reader& reader, int32_t index) : reader_(reader), record_(reader.records_[size_t(index)]) {}

        bool fail(const std::string& what) {
            const std::string found = at_ < record_.tokens.size()
                                          ? "'" + std::string(record_.tokens[at_]) + "'"
                                          : std::string("the end of the record");
            return reader_.fail(record_.line, SatErrorKind::Malformed,
                                std::string(record_.name) + " record: expected " + what + ", found " + found);
        }
        bool more() const { return at_ < record_.tokens.size(); }
        std::string_view peek() const { return more() ? record_.tokens[at_] : std::string_view(); }
        bool pointer(int32_t& value) {
            const std::string_view t = peek();
            if (t.size() < 2 || t[0] != '$' || !parseInt(t.substr(1), value) || value < -1)
                return fail("a pointer");
            ++at_;
            return true;
        }
        bool skipPointer() {
            int32_t ignored;
            return pointer(ignored);
        }
        bool number(double& value) {
            if (!parseNumber(peek(), value)) return fail("a number");
            ++at_;
            return true;
        }
        bool numbers(double* values, int count) {
            for (int i = 0; i < count; ++i)
                if (!number(values[i])) return false;
            return true;
        }
        bool integer(long& value) {
            if (!parseInt(peek(), value)) return fail("an integer");
            ++at_;
            return true;
        }
        // One of two words; true when it is the first.
        bool word(std::string_view first, std::string_view second, bool& isFirst) {
            const std::string_view t = peek();
            if (t != first && t != second)
                return fail("'" + std::string(first) + "' or '" + std::string(second) + "'");
            isFirst = t == first;
            ++at_;
            return true;
        }
        // An optional number before a pointer (edge parameters from ACIS 5.0 on).
        bool pointerAfterOptionalNumber(int32_t& value) {
            double ignored;
            if (more() && !peek().empty() && peek()[0] != '$' && !number(ignored)) return false;
            return pointer(value);
        }
        // An interval: "I" (unbounded) or "F value" at each end, when present.
        void skipInterval() {
            for (int end = 0; end < 2; ++end) {
                if (peek() == "I")
                    ++at_;
                else if (peek() == "F" && at_ + 1 < record_.tokens.size())
                    at_ += 2;
                else
                    return;
            }
        }
        // The entity header: attribute pointer, history index and, from 7.0
        // on, the pattern pointer, Spatial's releases putting one more
        // integer before it.
        bool header() {
            if (!skipPointer()) return false;
            const int version = reader_.header_.version;
            long ignored;
            if (version >= 700 && !integer(ignored)) return false;
            if (version >= 700 && carriesPattern(record_.name)) {
                if (more() && !peek().empty() && peek()[0] != '$' && !integer(ignored)) return false;
                if (!skipPointer()) return false;
            }
            return true;
        }
        size_t position() const { return at_; }
        void seek(size_t at) { at_ = at; }
        const Record& record() const { return record_; }

      private:
        Reader& reader_;
        const Record& record_;
        size_t at_ = 0;
    };

    bool follow(int32_t from, int32_t target, std::string_view want, const char* role, bool nullAllowed,
                int32_t& out) {
        out = -1;
        const Record& record = records_[size_t(from)];
        if (target == -1) {
            if (nullAllowed) return true;
            return fail(record.line, SatErrorKind::Malformed,
                        std::string(record.name) + " record: the " + role + " pointer is null");
        }
        if (size_t(target) >= records_.size())
            return fail(record.line, SatErrorKind::Malformed,
                        std::string(record.name) + " record: the " + role + " pointer $" +
                            std::to_string(target) + " is beyond the last record");
        if (nameParts(records_[size_t(target)].name).first != want)
            return fail(
                record.line, SatErrorKind::Malformed,
                std::string(record.name) + " record: the " + role + " pointer $" + std::to_string(target) +
                    " leads to a " + std::string(records_[size_t(target)].name) + " record (line " +
                    std::to_string(records_[size_t(target)].line) + "), expected " + std::string(want));
        out = target;
        return true;
    }

    // ------------------------------------------------------------------
    // Geometry

    bool unsupported(int32_t index, const char* what) {
        const Record& record = records_[size_t(index)];
        return fail(record.line, SatErrorKind::CurvedGeometry,
                    std::string(what) + " " + std::string(record.name) +
                        " carries no B-spline data this reader can take (a procedural " + what + ")");
    }

    // The B-spline data of a "{ ... }" block: the first "nubs" or "nurbs" in it.
    bool splineBlock(Fields& fields, size_t& start) {
        bool sense = false;
        if (!fields.word("forward", "reversed", sense)) return false;
        if (fields.peek() != "{") return fields.fail("'{'");
        for (size_t at = fields.position(); at < fields.record().tokens.size(); ++at) {
            const std::string_view t = fields.record().tokens[at];
            if (t == "}") break;
            if (t == "ref") return false;
            if (t == "nubs" || t == "nurbs") {
                start = at;
                return true;
            }
            if (t == "nullbs") return false;
        }
        return false;
    }

    // Knots and multiplicities as ACIS writes them (an open spline's end
    // knots once less than its degree plus one), made clamped.
    bool knots(Fields& fields, long count, int degree, std::vector<double>& values, std::vector<int>& mults) {
        if (count < 2 || count > 1000000) return fields.fail("a knot count of 2 or more");
        for (long k = 0; k < count; ++k) {
            double value;
            long multiplicity;
            if (!fields.number(value) || !fields.integer(multiplicity)) return false;
            if (multiplicity < 1 || multiplicity > degree + 1)
                return fields.fail("a knot multiplicity from 1 to degree + 1");
            if (!values.empty() && !(value > values.back())) return fields.fail("increasing knots");
            values.push_back(value);
            mults.push_back(int(multiplicity));
        }
        mults.front() = degree + 1;
        mults.back() = degree + 1;
        return true;
    }

    bool poles(Fields& fields, size_t count, bool rational, std::vector<double>& points,
               std::vector<double>& weights) {
        points.resize(3 * count);
        if (rational) weights.resize(count);
        for (size_t i = 0; i < count; ++i) {
            if (!fields.numbers(&points[3 * i], 3)) return false;
            if (rational && !fields.number(weights[i])) return false;
            if (rational && !(weights[i] > 0)) return fields.fail("a positive weight");
        }
        return true;
    }

    static size_t poleCount(const std::vector<int>& mults, int degree) {
        size_t sum = 0;
        for (const int m : mults)
            sum += size_t(m);
        return sum > size_t(degree) + 1 ? sum - size_t(degree) - 1 : 0;
    }

    bool splineCurve(Fields& fields, BrepSpline& spline) {
        bool rational = false;
        if (!fields.word("nurbs", "nubs", rational)) return false;
        long degree = 0, count = 0;
        if (!fields.integer(degree)) return false;
        if (degree < 1 || degree > 25) return fields.fail("a degree from 1 to 25");
        const std::string_view closure = fields.peek();
        if (closure != "open" && closure != "closed" && closure != "periodic")
            return fields.fail("'open', 'closed' or 'periodic'");
        fields.seek(fields.position() + 1);
        if (!fields.integer(count)) return false;
        spline.degree = int(degree);
        spline.rational = rational;
        if (!knots(fields, count, spline.degree, spline.knots, spline.multiplicities)) return false;
        const size_t n = poleCount(spline.multiplicities, spline.degree);
        if (n < size_t(degree) + 1) return fields.fail("knots for at least degree + 1 control points");
        return poles(fields, n, rational, spline.poles, spline.weights);
    }

    bool splineSurface(Fields& fields, BrepSplineSurface& spline) {
        bool rational = false;
        if (!fields.word("nurbs", "nubs", rational)) return false;
        long degreeU = 0, degreeV = 0, countU = 0, countV = 0;
        if (!fields.integer(degreeU) || !fields.integer(degreeV)) return false;
        if (degreeU < 1 || degreeU > 25 || degreeV < 1 || degreeV > 25)
            return fields.fail("degrees from 1 to 25");
        for (int k = 0; k < 4; ++k) // closure in u and v, singularity in u and v
            fields.seek(fields.position() + 1);
        if (!fields.integer(countU) || !fields.integer(countV)) return false;
        spline.degreeU = int(degreeU);
        spline.degreeV = int(degreeV);
        spline.rational = rational;
        if (!knots(fields, countU, spline.degreeU, spline.knotsU, spline.multiplicitiesU) ||
            !knots(fields, countV, spline.degreeV, spline.knotsV, spline.multiplicitiesV))
            return false;
        spline.countU = poleCount(spline.multiplicitiesU, spline.degreeU);
        spline.countV = poleCount(spline.multiplicitiesV, spline.degreeV);
        if (spline.countU <= size_t(degreeU) || spline.countV <= size_t(degreeV))
            return fields.fail("knots for at least degree + 1 control points in each direction");
        return poles(fields, spline.countU * spline.countV, rational, spline.poles, spline.weights);
    }

    bool surface(int32_t index, int32_t& out) {
        if (const auto known = surfaceOf_.find(index); known != surfaceOf_.end()) {
            out = known->second;
            return true;
        }
        Fields fields(*this, index);
        if (!fields.header()) return false;
        const std::string_view kind = nameParts(records_[size_t(index)].name).second;
        BrepSurface s;
        bool first = false;
        if (kind == "plane") {
            s.type = BrepSurface::Type::Plane;
            if (!fields.numbers(s.origin, 3) || !fields.numbers(s.axis, 3) || !fields.numbers(s.reference, 3))
                return false;
        } else if (kind == "cone") {
            s.type = BrepSurface::Type::Cone;
            if (!fields.numbers(s.origin, 3) || !fields.numbers(s.axis, 3) ||
                !fields.numbers(s.reference, 3) || !fields.number(s.ratio))
                return false;
            fields.skipInterval();
            if (!fields.number(s.sine) || !fields.number(s.cosine)) return false;
            double scale;
            if (parseNumber(fields.peek(), scale)) fields.seek(fields.position() + 1);
            if (!fields.word("reversed", "forward", first)) return false;
            s.reversed = first;
        } else if (kind == "sphere") {
            s.type = BrepSurface::Type::Sphere;
            if (!fields.numbers(s.origin, 3) || !fields.number(s.radius) || !fields.numbers(s.reference, 3) ||
                !fields.numbers(s.axis, 3))
                return false;
            s.reversed = s.radius < 0;
        } else if (kind == "torus") {
            s.type = BrepSurface::Type::Torus;
            if (!fields.numbers(s.origin, 3) || !fields.numbers(s.axis, 3) || !fields.number(s.major) ||
                !fields.number(s.minor) || !fields.numbers(s.reference, 3))
                return false;
            s.reversed = s.minor < 0;
        } else if (kind == "spline") {
            s.type = BrepSurface::Type::Spline;
            const size_t senseAt = fields.position();
            size_t start = 0;
            if (!splineBlock(fields, start)) return error ? false : unsupported(index, "surface");
            s.reversed = fields.record().tokens[senseAt] == "reversed";
            fields.seek(start);
            if (!splineSurface(fields, s.spline)) return false;
        } else {
            return unsupported(index, "surface");
        }
        if (!validSurface(s))
            return fail(records_[size_t(index)].line, SatErrorKind::Malformed,
                        std::string(records_[size_t(index)].name) +
                            " record: degenerate geometry (a zero axis, direction or radius)");
        out = int32_t(brep_.surfaces.size());
        brep_.surfaces.push_back(std::move(s));
        surfaceOf_[index] = out;
        return true;
    }

    static double length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

    static bool validSurface(const BrepSurface& s) {
        switch (s.type) {
        case BrepSurface::Type::Plane:
            return length(s.axis) > 0;
        case BrepSurface::Type::Cone:
            return length(s.axis) > 0 && length(s.reference) > 0 && s.ratio > 0 &&
                   std::hypot(s.sine, s.cosine) > 0 && std::fabs(s.sine) < std::hypot(s.sine, s.cosine);
        case BrepSurface::Type::Sphere:
            return length(s.axis) > 0 && length(s.reference) > 0 && s.radius != 0;
        case BrepSurface::Type::Torus:
            return length(s.axis) > 0 && length(s.reference) > 0 && s.major > 0 && s.minor != 0;
        case BrepSurface::Type::Spline:
            return true;
        }
        return false;
    }

    bool curve(int32_t index, int32_t& out) {
        if (const auto known = curveOf_.find(index); known != curveOf_.end()) {
            out = known->second;
            return true;
        }
        Fields fields(*this, index);
        if (!fields.header()) return false;
        const std::string_view kind = nameParts(records_[size_t(index)].name).second;
        BrepCurve c;
        if (kind == "straight") {
            c.type = BrepCurve::Type::Straight;
            if (!fields.numbers(c.origin, 3) || !fields.numbers(c.direction, 3)) return false;
            if (!(length(c.direction) > 0)) return fields.fail("a direction that is not zero");
        } else if (kind == "ellipse") {
            c.type = BrepCurve::Type::Ellipse;
            if (!fields.numbers(c.origin, 3) || !fields.numbers(c.direction, 3) ||
                !fields.numbers(c.major, 3) || !fields.number(c.ratio))
                return false;
            if (!(length(c.direction) > 0 && length(c.major) > 0 && c.ratio > 0))
                return fields.fail("a normal, a major axis and a ratio that are not zero");
        } else if (kind == "intcurve") {
            c.type = BrepCurve::Type::Spline;
            size_t start = 0;
            if (!splineBlock(fields, start)) return error ? false : unsupported(index, "curve");
            fields.seek(start);
            if (!splineCurve(fields, c.spline)) return false;
        } else {
            return unsupported(index, "curve");
        }
        out = int32_t(brep_.curves.size());
        brep_.curves.push_back(std::move(c));
        curveOf_[index] = out;
        return true;
    }

    // ------------------------------------------------------------------
    // Topology

    bool vertex(int32_t index, uint32_t& out) {
        if (const auto known = vertexOf_.find(index); known != vertexOf_.end()) {
            out = known->second;
            return true;
        }
        Fields fields(*this, index);
        int32_t point = -1;
        if (!fields.header() || !fields.skipPointer() || !fields.pointerAfterOptionalNumber(point))
            return false;
        if (!follow(index, point, "point", "point", false, point)) return false;
        Fields coordinates(*this, point);
        double xyz[3];
        if (!coordinates.header() || !coordinates.numbers(xyz, 3)) return false;
        out = uint32_t(brep_.vertices.size() / 3);
        brep_.vertices.insert(brep_.vertices.end(), xyz, xyz + 3);
        vertexOf_[index] = out;
        return true;
    }

    bool edge(int32_t index, uint32_t& out) {
        if (const auto known = edgeOf_.find(index); known != edgeOf_.end()) {
            out = known->second;
            return true;
        }
        Fields fields(*this, index);
        int32_t start = -1, end = -1, coedge = -1, curveRecord = -1;
        bool forward = true;
        if (!fields.header() || !fields.pointer(start) || !fields.pointerAfterOptionalNumber(end) ||
            !fields.pointerAfterOptionalNumber(coedge) || !fields.pointer(curveRecord) ||
            !fields.word("forward", "reversed", forward))
            return false;
        BrepEdge e;
        e.reversed = !forward;
        if (!follow(index, start, "vertex", "start-vertex", false, start) ||
            !follow(index, end, "vertex", "end-vertex", false, end) || !vertex(start, e.start) ||
            !vertex(end, e.end))
            return false;
        if (curveRecord != -1) {
            if (size_t(curveRecord) >= records_.size() ||
                nameParts(records_[size_t(curveRecord)].name).first != "curve")
                return follow(index, curveRecord, "curve", "curve", false, curveRecord);
            if (!curve(curveRecord, e.curve)) return false;
        }
        out = uint32_t(brep_.edges.size());
        brep_.edges.push_back(e);
        edgeOf_[index] = out;
        return true;
    }

    bool loop(int32_t index) {
        Fields fields(*this, index);
        int32_t next = -1, first = -1;
        if (!fields.header() || !fields.pointer(next) || !fields.pointer(first)) return false;
        if (!follow(index, first, "coedge", "coedge", false, first)) return false;
        int32_t coedge = first;
        size_t guard = 0;
        do {
            if (++guard > records_.size())
                return fail(records_[size_t(index)].line, SatErrorKind::Malformed,
                            "loop record: its coedges do not close on themselves");
            Fields c(*this, coedge);
            int32_t nextCoedge = -1, partner = -1, edgeRecord = -1;
            bool reversed = false;
            if (!c.header() || !c.pointer(nextCoedge) || !c.skipPointer() || !c.pointer(partner) ||
                !c.pointer(edgeRecord) || !c.word("reversed", "forward", reversed))
                return false;
            if (partner == -1) brep_.closed = false;
            BrepCoedge entry;
            entry.reversed = reversed;
            if (!follow(coedge, edgeRecord, "edge", "edge", false, edgeRecord) ||
                !edge(edgeRecord, entry.edge))
                return false;
            brep_.coedges.push_back(entry);
            if (!follow(coedge, nextCoedge, "coedge", "next-coedge", false, coedge)) return false;
        } while (coedge != first);
        brep_.loopStart.push_back(uint32_t(brep_.coedges.size()));
        return true;
    }

    bool face(int32_t index) {
        Fields fields(*this, index);
        int32_t loopRecord = -1, surfaceRecord = -1;
        bool reversed = false, doubleSided = false;
        if (!fields.header() || !fields.skipPointer() || !fields.pointer(loopRecord) ||
            !fields.skipPointer() || !fields.skipPointer() || !fields.pointer(surfaceRecord) ||
            !fields.word("reversed", "forward", reversed) || !fields.word("double", "single", doubleSided))
            return false;
        if (doubleSided) brep_.closed = false;
        BrepFace f;
        f.reversed = reversed;
        f.doubleSided = doubleSided;
        if (surfaceRecord == -1 || size_t(surfaceRecord) >= records_.size() ||
            nameParts(records_[size_t(surfaceRecord)].name).first != "surface")
            return follow(index, surfaceRecord, "surface", "surface", false, surfaceRecord);
        if (!surface(surfaceRecord, f.surface)) return false;
        if (!follow(index, loopRecord, "loop", "loop", true, loopRecord)) return false;
        size_t guard = 0;
        while (loopRecord != -1) {
            if (++guard > records_.size())
                return fail(records_[size_t(index)].line, SatErrorKind::Malformed,
                            "face record: its loops do not end");
            if (!loop(loopRecord)) return false;
            Fields l(*this, loopRecord);
            int32_t next = -1;
            if (!l.header() || !l.pointer(next) ||
                !follow(loopRecord, next, "loop", "next-loop", true, loopRecord))
                return false;
        }
        brep_.faces.push_back(f);
        brep_.faceLoopStart.push_back(uint32_t(brep_.loopStart.size() - 1));
        return true;
    }

    bool transform(int32_t index) {
        Fields fields(*this, index);
        if (!fields.skipPointer()) return false;
        long ignored;
        if (header_.version >= 700 && !fields.integer(ignored)) return false;
        double v[13];
        if (!fields.numbers(v, 13)) return false;
        // Rows applied to row vectors, then the scale: as columns of ours.
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column)
                brep_.transform[4 * row + column] = v[3 * column + row] * v[12];
            brep_.transform[4 * row + 3] = v[9 + row];
        }
        return true;
    }

    bool buildBody(int32_t index, Brep& out) {
        brep_ = Brep();
        surfaceOf_.clear();
        curveOf_.clear();
        edgeOf_.clear();
        vertexOf_.clear();
        Fields fields(*this, index);
        int32_t lump = -1, transformRecord = -1;
        if (!fields.header() || !fields.pointer(lump) || !fields.skipPointer() ||
            !fields.pointer(transformRecord))
            return false;
        if (!follow(index, transformRecord, "transform", "transform", true, transformRecord)) return false;
        if (transformRecord != -1 && !transform(transformRecord)) return false;
        if (!follow(index, lump, "lump", "lump", true, lump)) return false;
        size_t guard = 0;
        while (lump != -1) {
            Fields l(*this, lump);
            int32_t nextLump = -1, shell = -1;
            if (!l.header() || !l.pointer(nextLump) || !l.pointer(shell)) return false;
            if (!follow(lump, shell, "shell", "shell", true, shell)) return false;
            while (shell != -1) {
                if (++guard > records_.size())
                    return fail(records_[size_t(shell)].line, SatErrorKind::Malformed,
                                "shell record: the shell list does not end");
                Fields s(*this, shell);
                int32_t nextShell = -1, subshell = -1, faceRecord = -1;
                if (!s.header() || !s.pointer(nextShell) || !s.pointer(subshell) || !s.pointer(faceRecord))
                    return false;
                if (subshell != -1)
                    return fail(records_[size_t(shell)].line, SatErrorKind::Malformed,
                                "shell record uses subshells, which this reader does not take");
                if (!follow(shell, faceRecord, "face", "face", true, faceRecord)) return false;
                while (faceRecord != -1) {
                    if (++guard > records_.size())
                        return fail(records_[size_t(faceRecord)].line, SatErrorKind::Malformed,
                                    "face record: the face list does not end");
                    if (!face(faceRecord)) return false;
                    Fields f(*this, faceRecord);
                    int32_t nextFace = -1;
                    if (!f.header() || !f.pointer(nextFace) ||
                        !follow(faceRecord, nextFace, "face", "next-face", true, faceRecord))
                        return false;
                }
                if (!follow(shell, nextShell, "shell", "next-shell", true, shell)) return false;
            }
            if (++guard > records_.size() || !follow(lump, nextLump, "lump", "next-lump", true, lump))
                return false;
        }
        if (brep_.faces.empty())
            return fail(records_[size_t(index)].line, SatErrorKind::NotABody,
                        "body record holds no faces (a wire or empty body)");
        out = std::move(brep_);
        return true;
    }

    // ------------------------------------------------------------------
    // The text of one body: the header, the records the body reaches (other
    // bodies' records left out), renumbered, and the end marker.

    std::string bodyText(int32_t body) const {
        std::vector<char> keep(records_.size(), 0);
        std::vector<int32_t> stack{body};
        keep[size_t(body)] = 1;
        // An ASM file's first record describes the modeller, not a body.
        if (!records_.empty() && records_[0].name == "asmheader") keep[0] = 1;
        while (!stack.empty()) {
            const Record& record = records_[size_t(stack.back())];
            stack.pop_back();
            for (const std::string_view t : record.tokens) {
                int32_t target = -1;
                if (t.size() < 2 || t[0] != '$' || !parseInt(t.substr(1), target) || target < 0 ||
                    size_t(target) >= records_.size() || keep[size_t(target)])
                    continue;
                if (nameParts(records_[size_t(target)].name).first == "body") continue;
                keep[size_t(target)] = 1;
                stack.push_back(target);
            }
        }
        std::vector<int32_t> renumbered(records_.size(), -1);
        int32_t kept = 0;
        for (size_t i = 0; i < records_.size(); ++i)
            if (keep[i]) renumbered[i] = kept++;
        std::string out = header(size_t(kept), keep[0] && records_[0].name == "asmheader" ? 2 : 1);
        appendRecords(renumbered, out);
        out += endMarker();
        return out;
    }

  public:
    // What joining texts needs of each.

    // The header as written, but for the counts of records and bodies (a
    // record count of 0, "not counted", stays 0).
    std::string header(size_t records, size_t bodies) const {
        const char* first = records_.empty() ? text_.data() + text_.size() : records_[0].begin;
        std::string_view head(text_.data(), size_t(first - text_.data()));
        const size_t firstLineEnd = head.find('\n');
        std::string_view line = head.substr(0, firstLineEnd);
        std::string_view rest =
            firstLineEnd == std::string_view::npos ? std::string_view() : head.substr(firstLineEnd);
        size_t at = 0;
        auto field = [&] {
            while (at < line.size() && isSpace(line[at]))
                ++at;
            const size_t from = at;
            while (at < line.size() && !isSpace(line[at]))
                ++at;
            return line.substr(from, at - from);
        };
        const std::string_view version = field();
        const std::string_view recordCount = field();
        field();
        return std::string(version) + " " +
               (recordCount == "0" || recordCount.empty() ? "0" : std::to_string(records)) + " " +
               std::to_string(bodies) + std::string(line.substr(at)) + std::string(rest);
    }

    std::string endMarker() const {
        return header_.version >= 20800 ? "End-of-ASM-data \n" : "End-of-ACIS-data \n";
    }

    size_t recordCount() const { return records_.size(); }
    bool isBody(size_t i) const { return nameParts(records_[i].name).first == "body"; }
    bool isAsmHeader(size_t i) const { return records_[i].name == "asmheader"; }

    // Appends the records with a number in `renumbered` (-1: left out), their
    // own numbers and their pointers renumbered by it.
    void appendRecords(const std::vector<int32_t>& renumbered, std::string& out) const {
        for (size_t i = 0; i < records_.size(); ++i) {
            if (renumbered[i] < 0) continue;
            const Record& record = records_[i];
            const char* p = record.begin;
            const bool numbered = *p == '-' && p + 1 < record.end && p[1] >= '0' && p[1] <= '9';
            if (numbered) {
                while (p < record.end && !isSpace(*p))
                    ++p;
                out += "-" + std::to_string(renumbered[i]);
            }
            const char* nameEnd = record.name.data() + record.name.size();
            out.append(p, nameEnd);
            p = nameEnd;
            for (const std::string_view t : record.tokens) {
                out.append(p, t.data());
                int32_t target = -1;
                if (t.size() >= 2 && t[0] == '$' && parseInt(t.substr(1), target) && target >= 0) {
                    const bool inside = size_t(target) < records_.size();
                    out += "$" + std::to_string(inside ? renumbered[size_t(target)] : -1);
                } else {
                    out.append(t);
                }
                p = t.data() + t.size();
            }
            out.append(p, record.end);
            out += "\n";
        }
    }

    // The whole text with `matrix` (3 rows of 4, applied to column vectors)
    // applied after each body's own transform: a body's transform record is
    // rewritten, or one is added for a body without.
    bool transformedText(const double* matrix, std::string& out) {
        struct Edit {
            size_t at, length;
            std::string text;
        };
        std::vector<Edit> edits;
        std::string added;
        int32_t next = int32_t(records_.size());
        const bool numbered = !records_.empty() && records_[0].begin != records_[0].name.data();
        size_t bodies = 0;
        for (size_t i = 0; i < records_.size(); ++i) {
            bodies += isBody(i) || isAsmHeader(i);
            if (!isBody(i)) continue;
            Fields fields(*this, int32_t(i));
            int32_t lump = -1, record = -1;
            if (!fields.header() || !fields.pointer(lump) || !fields.skipPointer()) return false;
            const std::string_view pointer = fields.peek();
            if (!fields.pointer(record)) return false;
            if (!follow(int32_t(i), record, "transform", "transform", true, record)) return false;
            brep_ = Brep();
            if (record != -1 && !transform(record)) return false;
            double moved[12];
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c) {
                    double sum = c == 3 ? matrix[4 * r + 3] : 0;
                    for (int k = 0; k < 3; ++k)
                        sum += matrix[4 * r + k] * brep_.transform[4 * k + c];
                    moved[4 * r + c] = sum;
                }
            const std::string text = transformRecord(moved);
            if (record != -1) {
                const Record& old = records_[size_t(record)];
                const size_t at = size_t(old.name.data() - text_.data());
                edits.push_back({at, size_t(old.end - text_.data()) - at, text});
            } else {
                edits.push_back(
                    {size_t(pointer.data() - text_.data()), pointer.size(), "$" + std::to_string(next)});
                added += (numbered ? "-" + std::to_string(next) + " " : std::string()) + text + "\n";
                ++next;
            }
        }
        const char* first = records_.empty() ? text_.data() + text_.size() : records_[0].begin;
        out = header(size_t(next), bodies);
        size_t at = size_t(first - text_.data());
        const size_t lastEnd = records_.empty() ? at : size_t(records_.back().end - text_.data());
        std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at < b.at; });
        for (const Edit& edit : edits) {
            out.append(text_.substr(at, edit.at - at));
            out += edit.text;
            at = edit.at + edit.length;
        }
        out.append(text_.substr(at, lastEnd - at));
        if (!added.empty()) out += "\n" + added.substr(0, added.size() - 1);
        out.append(text_.substr(lastEnd));
        return true;
    }

  private:
    // A transform record: ACIS keeps a rotation applied to row vectors, a
    // translation and a uniform scale, with words saying what the rotation
    // holds.
    std::string transformRecord(const double* m) const {
        const double det = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
                           m[2] * (m[4] * m[9] - m[5] * m[8]);
        const double scale = std::cbrt(std::fabs(det));
        const double unit = scale > 0 ? scale : 1;
        double r[9]; // rows applied to row vectors: the transpose of ours
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                r[3 * row + column] = m[4 * column + row] / unit;
        bool rotates = false, shears = false;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                rotates = rotates || std::fabs(r[3 * i + j] - (i == j)) > 1e-12;
                double dot = 0;
                for (int k = 0; k < 3; ++k)
                    dot += r[3 * i + k] * r[3 * j + k];
                shears = shears || std::fabs(dot - (i == j)) > 1e-9;
            }
        std::string text = header_.version >= 700 ? "transform $-1 -1" : "transform $-1";
        char number[32];
        auto add = [&](double v) {
            std::snprintf(number, sizeof number, " %.17g", v);
            text += number;
        };
        for (double v : r)
            add(v);
        for (int row = 0; row < 3; ++row)
            add(m[4 * row + 3]);
        add(unit);
        text += rotates ? " rotate" : " no_rotate";
        text += det < 0 ? " reflect" : " no_reflect";
        text += shears ? " shear" : " no_shear";
        return text + " #";
    }

  public:
  private:
    std::string_view text_;
    const std::string& name_;
    const SatHeader& header_;
    std::vector<Record> records_;
    Brep brep_;
    std::map<int32_t, int32_t> surfaceOf_, curveOf_;
    std::map<int32_t, uint32_t> edgeOf_, vertexOf_;
};

} // namespace

bool readSatBreps(std::string_view text, const std::string& name, const SatHeader& header,
                  size_t recordsOffset, SatReadResult& result) {
    Reader reader(text, name, header);
    if (!reader.tokenize(recordsOffset) || !reader.build(result)) {
        result.error = reader.error;
        result.exactBodies.clear();
        result.exactTexts.clear();
        return false;
    }
    return true;
}

bool joinSatBodies(const std::vector<SatPiece>& pieces, std::string& out, SatError& error) {
    std::vector<std::unique_ptr<Reader>> readers;
    size_t records = 0, bodies = 0;
    for (const SatPiece& piece : pieces) {
        readers.push_back(std::make_unique<Reader>(piece.text, piece.name, piece.header));
        Reader& reader = *readers.back();
        if (!reader.tokenize(piece.recordsOffset)) {
            error = reader.error;
            return false;
        }
        for (size_t i = 0; i < reader.recordCount(); ++i) {
            if (reader.isAsmHeader(i) && readers.size() > 1) continue;
            ++records;
            bodies += reader.isBody(i) || reader.isAsmHeader(i);
        }
    }
    out = readers.front()->header(records, bodies);
    int32_t base = 0;
    for (size_t k = 0; k < readers.size(); ++k) {
        const Reader& reader = *readers[k];
        // The first text's modeller record serves them all.
        std::vector<int32_t> renumbered(reader.recordCount(), -1);
        for (size_t i = 0; i < reader.recordCount(); ++i)
            if (!(k > 0 && reader.isAsmHeader(i))) renumbered[i] = base++;
        reader.appendRecords(renumbered, out);
    }
    out += readers.front()->endMarker();
    return true;
}

bool transformSatBodies(const SatPiece& piece, const double* matrix, std::string& out, SatError& error) {
    Reader reader(piece.text, piece.name, piece.header);
    if (!reader.tokenize(piece.recordsOffset) || !reader.transformedText(matrix, out)) {
        error = reader.error;
        out.clear();
        return false;
    }
    return true;
}

} // namespace kvf::detail
