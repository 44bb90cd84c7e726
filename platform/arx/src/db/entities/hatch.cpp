// Hatches: the DXF groups as read, the boundary and pattern read from them,
// and the explode into pattern lines clipped to the boundary or, for a
// solid fill, into 2D solids covering it.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dbents.h"
#include "dbfiler.h"
#include "curve_path.h"
#include "../dxfregistry.h"

ACRX_DEFINE_MEMBERS(AcDbHatch, AcDbEntity)
static const AcDbDxfKind hatchKind("HATCH", AcDbHatch::desc(), []() -> AcDbEntity* { return new AcDbHatch; });

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

struct Point2 {
    double x = 0, y = 0;
};

// One boundary edge in the hatch's plane: a segment, or a circular arc from
// a to b about its centre, turning by sweep (counter-clockwise positive).
struct Edge {
    Point2 a, b;
    bool arc = false;
    Point2 center;
    double radius = 0, start = 0, sweep = 0;
};

struct Loop {
    std::vector<Edge> edges;
    long flags = 0; // DXF group 92: 1 external, 16 outermost
};

struct PatternLine {
    double angle = 0;
    Point2 base, offset;
    std::vector<double> dashes;
};

Edge Segment(Point2 a, Point2 b) {
    Edge e;
    e.a = a;
    e.b = b;
    return e;
}

Edge Arc(Point2 center, double radius, double start, double sweep) {
    Edge e;
    e.arc = true;
    e.center = center;
    e.radius = radius;
    e.start = start;
    e.sweep = sweep;
    e.a = {center.x + radius * std::cos(start), center.y + radius * std::sin(start)};
    e.b = {center.x + radius * std::cos(start + sweep), center.y + radius * std::sin(start + sweep)};
    return e;
}

// The arc a polyline bulge makes from a to b.
Edge BulgeArc(Point2 a, Point2 b, double bulge) {
    const double chord = std::hypot(b.x - a.x, b.y - a.y);
    const double sweep = 4 * std::atan(bulge);
    const double radius = chord / (2 * std::sin(std::fabs(sweep) / 2));
    // The centre lies off the chord's middle, to the left for a positive bulge.
    const double toCenter = radius * std::cos(std::fabs(sweep) / 2) * (bulge > 0 ? 1 : -1);
    const Point2 mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
    const Point2 left{-(b.y - a.y) / chord, (b.x - a.x) / chord};
    const double sign = std::fabs(sweep) > 3.14159265358979323846 ? -1 : 1;
    const Point2 center{mid.x + left.x * toCenter * sign, mid.y + left.y * toCenter * sign};
    Edge e = Arc(center, radius, std::atan2(a.y - center.y, a.x - center.x), sweep);
    e.a = a; // the vertices as stored: the loop closes exactly
    e.b = b;
    return e;
}

} // namespace

struct AcDbHatch::Data {
    struct Group {
        int code;
        std::string value; // as read, for the groups that are not text
        std::wstring text; // for the text groups
    };
    std::vector<Group> groups; // those of the AcDbHatch subclass, in order
    AcGeVector3d normal{0, 0, 1};
    double elevation = 0;
    std::wstring pattern;
    bool solid = false;
    int style = 0;
    std::vector<Loop> loops;
    std::vector<PatternLine> lines;
    bool readable = true;
};

AcDbHatch::AcDbHatch() : m_data(std::make_unique<Data>()) {}
AcDbHatch::~AcDbHatch() = default;

bool AcDbHatch::isSolidFill() const {
    return m_data->solid;
}
int AcDbHatch::hatchStyle() const {
    return m_data->style;
}
const std::wstring& AcDbHatch::patternName() const {
    return m_data->pattern;
}
int AcDbHatch::numLoops() const {
    return static_cast<int>(m_data->loops.size());
}
int AcDbHatch::numPatternDefinitions() const {
    return static_cast<int>(m_data->lines.size());
}
AcGeVector3d AcDbHatch::normal() const {
    return m_data->normal;
}
double AcDbHatch::elevation() const {
    return m_data->elevation;
}

namespace {

bool IsTextCode(int code) {
    return (code >= 1 && code <= 9) || (code >= 1000 && code <= 1009);
}

// Reads the hatch's subclass groups in their order; false where they do
// not follow the layout DXF gives them.
class Reader {
  public:
    Reader(const std::vector<AcDbHatch::Data::Group>& groups) : m_groups(groups) {}
    bool at(int code) const { return m_i < m_groups.size() && m_groups[m_i].code == code; }
    bool done() const { return m_i >= m_groups.size(); }
    double number(int code) {
        if (!at(code)) {
            m_ok = false;
            return 0;
        }
        return AcDbDxfFiler::toDouble(m_groups[m_i++].value);
    }
    long integer(int code) { return static_cast<long>(number(code)); }
    Point2 point(int code) {
        Point2 p;
        p.x = number(code);
        p.y = number(code + 10);
        return p;
    }
    void skip() { ++m_i; }
    bool ok() const { return m_ok; }
    void fail() { m_ok = false; }

  private:
    const std::vector<AcDbHatch::Data::Group>& m_groups;
    size_t m_i = 0;
    bool m_ok = true;
};

// An angle as a turn in the given sense (1 counter-clockwise), above 0 and
// at most a full turn.
double Turn(double angle, double sense) {
    const double full = 2 * 3.14159265358979323846;
    double turn = std::fmod(angle * sense, full);
    if (turn <= 0) turn += full;
    return turn * sense;
}

void ReadLoop(Reader& in, std::vector<Loop>& loops) {
    const long flags = in.integer(92);
    Loop loop;
    loop.flags = flags;
    if (flags & 2) {
        const bool bulges = in.integer(72) != 0;
        const bool closed = in.integer(73) != 0;
        const long count = in.integer(93);
        std::vector<std::pair<Point2, double>> vertices;
        for (long v = 0; v < count && in.ok(); ++v) {
            const Point2 p = in.point(10);
            const double bulge = bulges && in.at(42) ? in.number(42) : 0;
            vertices.emplace_back(p, bulge);
        }
        // A polyline loop is closed whatever its flag says: the host fills it so.
        (void)closed;
        for (size_t v = 0; v < vertices.size(); ++v) {
            const auto& [a, bulge] = vertices[v];
            const Point2 b = vertices[(v + 1) % vertices.size()].first;
            if (a.x == b.x && a.y == b.y) continue;
            loop.edges.push_back(bulge != 0 ? BulgeArc(a, b, bulge) : Segment(a, b));
        }
    } else {
        const long count = in.integer(93);
        for (long k = 0; k < count && in.ok(); ++k) {
            const long type = in.integer(72);
            if (type == 1) {
                const Point2 a = in.point(10), b = in.point(11);
                loop.edges.push_back(Segment(a, b));
            } else if (type == 2) {
                const Point2 c = in.point(10);
                const double r = in.number(40);
                const double start = in.number(50) * kDegree, end = in.number(51) * kDegree;
                const bool ccw = in.integer(73) != 0;
                const double sweep = Turn(end - start, 1);
                if (!std::isfinite(sweep + start + r + c.x + c.y)) in.fail();
                // Clockwise arcs store their angles mirrored.
                loop.edges.push_back(ccw ? Arc(c, r, start, sweep) : Arc(c, r, -start, -sweep));
            } else if (type == 3) {
                const Point2 c = in.point(10), major = in.point(11);
                const double ratio = in.number(40);
                double start = in.number(50) * kDegree, end = in.number(51) * kDegree;
                const bool ccw = in.integer(73) != 0;
                if (!ccw) start = -start, end = -end;
                const double sweep = Turn(end - start, ccw ? 1 : -1);
                if (!std::isfinite(sweep + start + ratio + c.x + c.y + major.x + major.y)) {
                    in.fail();
                    break;
                }
                // Elliptic arcs go in as chords, fine enough for a drawing.
                const int steps =
                    std::max(16, static_cast<int>(std::fabs(sweep) / (2 * 3.14159265358979323846) * 720));
                const Point2 minor{-major.y * ratio, major.x * ratio};
                Point2 previous;
                for (int i = 0; i <= steps; ++i) {
                    const double t = start + sweep * i / steps;
                    const Point2 p{c.x + major.x * std::cos(t) + minor.x * std::sin(t),
                                   c.y + major.y * std::cos(t) + minor.y * std::sin(t)};
                    if (i > 0) loop.edges.push_back(Segment(previous, p));
                    previous = p;
                }
            } else {
                // Spline edges are not read: the explode fails rather than guess.
                in.fail();
            }
        }
    }
    // Coordinates that are no numbers leave nothing to fill.
    for (const Edge& e : loop.edges)
        if (!std::isfinite(e.a.x + e.a.y + e.b.x + e.b.y + e.center.x + e.center.y + e.radius + e.start +
                           e.sweep))
            in.fail();
    const long sources = in.at(97) ? in.integer(97) : 0;
    for (long k = 0; k < sources; ++k)
        if (in.at(330)) in.skip();
    loops.push_back(std::move(loop));
}

void Parse(AcDbHatch::Data& data) {
    Reader in(data.groups);
    data.loops.clear();
    data.lines.clear();
    data.readable = false;
    // The header: elevation, normal, name, fill and associativity flags.
    while (!in.done() && !in.at(91)) {
        if (in.at(30)) {
            data.elevation = in.number(30);
            continue;
        }
        in.skip();
    }
    const long loops = in.integer(91);
    for (long k = 0; k < loops && in.ok(); ++k)
        ReadLoop(in, data.loops);
    if (!in.ok()) return;
    data.style = static_cast<int>(in.at(75) ? in.integer(75) : 0);
    if (in.at(76)) in.skip();
    if (!data.solid) {
        if (in.at(52)) in.skip();
        if (in.at(41)) in.skip();
        if (in.at(77)) in.skip();
        const long count = in.at(78) ? in.integer(78) : 0;
        for (long k = 0; k < count && in.ok(); ++k) {
            PatternLine line;
            line.angle = in.number(53) * kDegree;
            line.base.x = in.number(43);
            line.base.y = in.number(44);
            line.offset.x = in.number(45);
            line.offset.y = in.number(46);
            const long dashes = in.integer(79);
            for (long d = 0; d < dashes && in.ok(); ++d)
                line.dashes.push_back(in.number(49));
            data.lines.push_back(std::move(line));
        }
    }
    data.readable = in.ok();
}

// Where a line (origin o, direction d, normal n) crosses a loop: the
// distances along it at which the loop passes from one side to the other.
// A point on the line counts on its positive side, so a vertex on the line
// is one crossing or none, never two.
void Crossings(const Loop& loop, Point2 o, Point2 d, std::vector<double>& at) {
    const Point2 n{-d.y, d.x};
    auto side = [&](Point2 p) { return (p.x - o.x) * n.x + (p.y - o.y) * n.y; };
    auto along = [&](Point2 p) { return (p.x - o.x) * d.x + (p.y - o.y) * d.y; };
    for (const Edge& e : loop.edges) {
        if (!e.arc) {
            const double sa = side(e.a), sb = side(e.b);
            if ((sa >= 0) == (sb >= 0)) continue;
            at.push_back(along(e.a) + (along(e.b) - along(e.a)) * sa / (sa - sb));
            continue;
        }
        // The arc's points on the line, in the order the arc meets them.
        const double sc = side(e.center);
        std::vector<std::pair<double, Point2>> roots; // angle from the start, point
        if (std::fabs(sc) < e.radius) {
            const double h = std::sqrt(e.radius * e.radius - sc * sc);
            const Point2 foot{e.center.x - n.x * sc, e.center.y - n.y * sc};
            for (const double k : {-h, h}) {
                const Point2 p{foot.x + d.x * k, foot.y + d.y * k};
                double turn = std::atan2(p.y - e.center.y, p.x - e.center.x) - e.start;
                const double full = 2 * 3.14159265358979323846;
                if (e.sweep > 0) {
                    turn = std::fmod(std::fmod(turn, full) + full, full);
                    if (turn > 0 && turn < e.sweep) roots.emplace_back(turn, p);
                } else {
                    turn = -std::fmod(std::fmod(-turn, full) + full, full);
                    if (turn < 0 && turn > e.sweep) roots.emplace_back(-turn, p);
                }
            }
        }
        std::sort(roots.begin(), roots.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
        // The side before each root, at the middle of each stretch, and at the ends.
        std::vector<double> stops{0};
        for (const auto& r : roots)
            stops.push_back(r.first);
        stops.push_back(std::fabs(e.sweep));
        const double dir = e.sweep > 0 ? 1 : -1;
        auto pointAt = [&](double t) {
            return Point2{e.center.x + e.radius * std::cos(e.start + dir * t),
                          e.center.y + e.radius * std::sin(e.start + dir * t)};
        };
        bool previous = side(e.a) >= 0;
        for (size_t k = 0; k + 1 < stops.size(); ++k) {
            const bool middle = side(pointAt((stops[k] + stops[k + 1]) / 2)) >= 0;
            if (middle != previous) at.push_back(along(k == 0 ? e.a : roots[k - 1].second));
            previous = middle;
        }
        if ((side(e.b) >= 0) != previous) at.push_back(along(e.b));
    }
}

// The loops the hatch's style fills, by the marks the host gives its loops:
// all of them for odd parity, the external and outermost ones for the outer
// style, the external ones when islands are ignored.
std::vector<const Loop*> FilledLoops(const AcDbHatch::Data& data) {
    std::vector<const Loop*> kept;
    for (const Loop& loop : data.loops) {
        const bool external = (loop.flags & 1) != 0, outermost = (loop.flags & 16) != 0;
        if (data.style == 0 || external || (data.style == 1 && outermost)) kept.push_back(&loop);
    }
    return kept;
}

// The stretches of a line inside the filled area, by parity.
std::vector<std::pair<double, double>> Inside(const std::vector<const Loop*>& loops, Point2 o, Point2 d) {
    std::vector<double> at;
    for (const Loop* loop : loops)
        Crossings(*loop, o, d, at);
    std::sort(at.begin(), at.end());
    std::vector<std::pair<double, double>> runs;
    for (size_t k = 0; k + 1 < at.size(); k += 2) {
        if (!(at[k + 1] > at[k])) continue;
        // A line that grazes a vertex of an island goes on unbroken.
        if (!runs.empty() && runs.back().second == at[k])
            runs.back().second = at[k + 1];
        else
            runs.emplace_back(at[k], at[k + 1]);
    }
    return runs;
}

// The loops as polygons: arcs as chords, for the solid fill.
std::vector<std::vector<Point2>> Polygons(const std::vector<const Loop*>& loops) {
    std::vector<std::vector<Point2>> polygons;
    for (const Loop* loop : loops) {
        std::vector<Point2> polygon;
        for (const Edge& e : loop->edges) {
            polygon.push_back(e.a);
            if (!e.arc) continue;
            const int steps =
                std::max(4, static_cast<int>(std::fabs(e.sweep) / (2 * 3.14159265358979323846) * 360));
            for (int i = 1; i < steps; ++i) {
                const double t = e.start + e.sweep * i / steps;
                polygon.push_back({e.center.x + e.radius * std::cos(t), e.center.y + e.radius * std::sin(t)});
            }
        }
        if (polygon.size() >= 3) polygons.push_back(std::move(polygon));
    }
    return polygons;
}

} // namespace

Acad::ErrorStatus AcDbHatch::explode(AcDbVoidPtrArray& entitySet) const {
    const Data& data = *m_data;
    if (!data.readable) return Acad::eInvalidInput;
    const AcGeMatrix3d toWorld = AcGeMatrix3d::planeToWorld(data.normal);
    auto world = [&](Point2 p) {
        return AcGePoint3d::kOrigin + AcGeVector3d(p.x, p.y, data.elevation).transformBy(toWorld);
    };
    const std::vector<const Loop*> loops = FilledLoops(data);
    std::vector<std::unique_ptr<AcDbEntity>> pieces;
    if (data.solid) {
        // Slabs between the polygons' vertex heights; within a slab the edges
        // that cross it pair up by parity into trapezoids.
        const std::vector<std::vector<Point2>> polygons = Polygons(loops);
        std::vector<double> heights;
        for (const auto& polygon : polygons)
            for (const Point2& p : polygon)
                heights.push_back(p.y);
        std::sort(heights.begin(), heights.end());
        heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
        for (size_t h = 0; h + 1 < heights.size(); ++h) {
            const double y0 = heights[h], y1 = heights[h + 1], ym = (y0 + y1) / 2;
            struct Cut {
                double x0, x1, xm;
            };
            std::vector<Cut> cuts;
            for (const auto& polygon : polygons) {
                for (size_t i = 0; i < polygon.size(); ++i) {
                    const Point2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
                    if ((a.y <= y0 && b.y >= y1) || (b.y <= y0 && a.y >= y1)) {
                        auto xAt = [&](double y) { return a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y); };
                        cuts.push_back({xAt(y0), xAt(y1), xAt(ym)});
                    }
                }
            }
            std::sort(cuts.begin(), cuts.end(), [](const Cut& l, const Cut& r) { return l.xm < r.xm; });
            for (size_t k = 0; k + 1 < cuts.size(); k += 2) {
                const Cut &l = cuts[k], &r = cuts[k + 1];
                auto solid = std::make_unique<AcDbSolid>(world({l.x0, y0}), world({r.x0, y0}),
                                                         world({l.x1, y1}), world({r.x1, y1}));
                pieces.push_back(std::move(solid));
            }
        }
    } else {
        double extent[4] = {1e300, 1e300, -1e300, -1e300};
        auto grow = [&](Point2 p) {
            extent[0] = std::min(extent[0], p.x), extent[1] = std::min(extent[1], p.y);
            extent[2] = std::max(extent[2], p.x), extent[3] = std::max(extent[3], p.y);
        };
        for (const Loop* loop : loops)
            for (const Edge& e : loop->edges) {
                grow(e.a);
                grow(e.b);
                if (e.arc) {
                    grow({e.center.x - e.radius, e.center.y - e.radius});
                    grow({e.center.x + e.radius, e.center.y + e.radius});
                }
            }
        // Pieces shorter than this are rounding at a vertex, not the pattern.
        const double tiny = 1e-9 * std::hypot(extent[2] - extent[0], extent[3] - extent[1]);
        for (const PatternLine& family : data.lines) {
            const Point2 d{std::cos(family.angle), std::sin(family.angle)};
            const Point2 n{-d.y, d.x};
            const double spacing = family.offset.x * n.x + family.offset.y * n.y;
            if (std::fabs(spacing) < 1e-12 || extent[0] > extent[2]) continue;
            // The lines of the family that can meet the boundary's extents.
            double lo = 1e300, hi = -1e300;
            for (const Point2& c : {Point2{extent[0], extent[1]}, Point2{extent[2], extent[1]},
                                    Point2{extent[0], extent[3]}, Point2{extent[2], extent[3]}}) {
                const double s = ((c.x - family.base.x) * n.x + (c.y - family.base.y) * n.y) / spacing;
                lo = std::min(lo, s), hi = std::max(hi, s);
            }
            double period = 0;
            for (const double dash : family.dashes)
                period += std::fabs(dash);
            // A pattern far too dense to explode, or one of values that are no numbers.
            const double cycles = period > 0 ? (extent[2] - extent[0] + extent[3] - extent[1]) / period : 1;
            if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(cycles) ||
                (hi - lo) * cycles > 1e7)
                return Acad::eInvalidInput;
            for (long k = static_cast<long>(std::floor(lo)); k <= static_cast<long>(std::ceil(hi)); ++k) {
                const Point2 o{family.base.x + family.offset.x * k, family.base.y + family.offset.y * k};
                for (const auto& [a, b] : Inside(loops, o, d)) {
                    auto piece = [&](double from, double to) {
                        if (to - from > 0 && to - from <= tiny) return;
                        if (to - from > 0)
                            pieces.push_back(
                                std::make_unique<AcDbLine>(world({o.x + d.x * from, o.y + d.y * from}),
                                                           world({o.x + d.x * to, o.y + d.y * to})));
                        else
                            pieces.push_back(
                                std::make_unique<AcDbPoint>(world({o.x + d.x * from, o.y + d.y * from})));
                    };
                    if (family.dashes.empty() || period <= 0) {
                        piece(a, b);
                        continue;
                    }
                    // The dashes repeat from the line's origin in both directions.
                    for (double cycle = std::floor(a / period) * period; cycle < b; cycle += period) {
                        double at = cycle;
                        for (const double dash : family.dashes) {
                            const double next = at + std::fabs(dash);
                            if (dash >= 0) {
                                const double from = std::max(a, at), to = std::min(b, next);
                                if (dash == 0 ? (at >= a && at < b) : to > from)
                                    piece(from, dash == 0 ? from : to);
                            }
                            at = next;
                        }
                    }
                }
            }
        }
    }
    for (std::unique_ptr<AcDbEntity>& piece : pieces) {
        piece->setPropertiesFrom(this);
        entitySet.append(piece.release());
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    Data& data = *m_data;
    data.groups.clear();
    bool mine = false;
    for (const AcDbDxfTag& tag : *filer) {
        if (tag.code == 100 && AcDbDxfFiler::trimmed(tag.value) == "AcDbHatch") {
            mine = true;
            continue;
        }
        if (!mine) continue;
        Data::Group group{tag.code, std::string(AcDbDxfFiler::trimmed(tag.value)), {}};
        if (IsTextCode(tag.code)) group.text = filer->toText(tag.value);
        switch (tag.code) {
        case 2:
            data.pattern = group.text;
            break;
        case 70:
            data.solid = (filer->readInt(tag) & 1) != 0;
            break;
        default:
            break;
        }
        data.groups.push_back(std::move(group));
    }
    data.normal = kvcurve::readNormal(filer);
    Parse(data);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    filer->writeSubclass("AcDbHatch");
    for (const Data::Group& group : m_data->groups) {
        if (IsTextCode(group.code))
            filer->writeText(group.code, group.text);
        else
            filer->writeString(group.code, group.value);
    }
    return Acad::eOk;
}
