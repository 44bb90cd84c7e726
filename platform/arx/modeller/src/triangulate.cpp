// Triangulation of planar faces: triangles pass through, quads are split
// along the diagonal that lies inside, everything else (polygons, holes) goes
// through a constrained Delaunay triangulation in the face's plane.
#include "mesh_cgal.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Projection_traits_xy_3.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <cmath>

namespace kvm {
namespace detail {
namespace {

using Point2 = Kernel::Point_2;

struct FaceInfo {
    int nesting = -1;
};
using Vb = CGAL::Triangulation_vertex_base_with_info_2<uint32_t, Kernel>;
using Fb0 = CGAL::Constrained_triangulation_face_base_2<Kernel>;
using Fb = CGAL::Triangulation_face_base_with_info_2<FaceInfo, Kernel, Fb0>;
using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<Kernel, Tds, CGAL::Exact_predicates_tag>;

class FaceTriangulator {
  public:
    FaceTriangulator(const kvf::Polyhedron& body, std::vector<uint32_t>& out) : body_(body), out_(out) {}

    bool face(size_t f) {
        const uint32_t firstLoop = body_.faceLoopStart[f], endLoop = body_.faceLoopStart[f + 1];
        const uint32_t* outer = body_.loopVertices.data() + body_.loopStart[firstLoop];
        const size_t n = body_.loopStart[firstLoop + 1] - body_.loopStart[firstLoop];
        for (uint32_t l = firstLoop; l < endLoop; ++l) {
            const uint32_t begin = body_.loopStart[l], end = body_.loopStart[l + 1];
            for (uint32_t i = begin; i < end; ++i)
                if (body_.loopVertices[i] == body_.loopVertices[i + 1 < end ? i + 1 : begin])
                    return false; // a collapsed edge
        }
        if (endLoop - firstLoop == 1 && n == 3) {
            out_.insert(out_.end(), outer, outer + 3);
            return true;
        }
        chooseProjection(firstLoop);
        if (endLoop - firstLoop == 1 && n == 4 && quad(outer)) return true;
        return general(firstLoop, endLoop);
    }

  private:
    Point2 project(uint32_t v) const {
        const double* p = body_.points.data() + 3 * size_t(v);
        return Point2(p[u_], p[w_]);
    }

    // Drops the axis along which the outer loop's Newell normal is largest;
    // the projection keeps the loop counter-clockwise when `flip_` is false.
    void chooseProjection(uint32_t loop) {
        double normal[3];
        body_.loopNormal(loop, normal);
        int axis = 0;
        for (int k = 1; k < 3; ++k)
            if (std::fabs(normal[k]) > std::fabs(normal[axis])) axis = k;
        u_ = (axis + 1) % 3;
        w_ = (axis + 2) % 3;
        flip_ = normal[axis] < 0;
    }

    void emit(uint32_t a, uint32_t b, uint32_t c) {
        if (flip_) std::swap(b, c);
        out_.push_back(a);
        out_.push_back(b);
        out_.push_back(c);
    }

    bool quad(const uint32_t* v) {
        const CGAL::Orientation want = flip_ ? CGAL::CLOCKWISE : CGAL::COUNTERCLOCKWISE;
        const Point2 p[4] = {project(v[0]), project(v[1]), project(v[2]), project(v[3])};
        for (int d = 0; d < 2; ++d) {
            const Point2 &a = p[d], &b = p[d + 1], &c = p[d + 2], &e = p[(d + 3) % 4];
            if (CGAL::orientation(a, b, c) == want && CGAL::orientation(a, c, e) == want) {
                out_.insert(out_.end(), {v[d], v[d + 1], v[d + 2], v[d], v[d + 2], v[(d + 3) % 4]});
                return true;
            }
        }
        return false;
    }

    bool general(uint32_t firstLoop, uint32_t endLoop) {
        cdt_.clear();
        size_t distinct = 0;
        for (uint32_t l = firstLoop; l < endLoop; ++l) {
            const uint32_t* v = body_.loopVertices.data() + body_.loopStart[l];
            const size_t n = body_.loopStart[l + 1] - body_.loopStart[l];
            Cdt::Vertex_handle first, previous;
            for (size_t i = 0; i < n; ++i) {
                const size_t before = cdt_.number_of_vertices();
                Cdt::Vertex_handle h = cdt_.insert(project(v[i]));
                if (cdt_.number_of_vertices() != before) {
                    h->info() = v[i];
                    ++distinct;
                } else if (h->info() != v[i]) {
                    return false; // two vertices of the face project onto one point
                }
                if (i == 0)
                    first = h;
                else if (h != previous)
                    cdt_.insert_constraint(previous, h);
                previous = h;
            }
            if (previous != first) cdt_.insert_constraint(previous, first);
        }
        // Crossing loops make the triangulation add intersection points.
        if (cdt_.number_of_vertices() != distinct) return false;
        markNesting();
        const size_t before = out_.size();
        for (auto fh = cdt_.finite_faces_begin(); fh != cdt_.finite_faces_end(); ++fh)
            if (fh->info().nesting % 2 == 1)
                emit(fh->vertex(0)->info(), fh->vertex(1)->info(), fh->vertex(2)->info());
        return out_.size() > before;
    }

    // Faces between the outer loop and the holes have odd nesting depth.
    void markNesting() {
        for (auto fh = cdt_.all_faces_begin(); fh != cdt_.all_faces_end(); ++fh)
            fh->info().nesting = -1;
        std::vector<Cdt::Edge> border;
        flood(cdt_.infinite_face(), 0, border);
        while (!border.empty()) {
            const Cdt::Edge e = border.back();
            border.pop_back();
            Cdt::Face_handle next = e.first->neighbor(e.second);
            if (next->info().nesting == -1) flood(next, e.first->info().nesting + 1, border);
        }
    }

    void flood(Cdt::Face_handle start, int level, std::vector<Cdt::Edge>& border) {
        if (start->info().nesting != -1) return;
        stack_.assign(1, start);
        while (!stack_.empty()) {
            Cdt::Face_handle fh = stack_.back();
            stack_.pop_back();
            if (fh->info().nesting != -1) continue;
            fh->info().nesting = level;
            for (int i = 0; i < 3; ++i) {
                Cdt::Face_handle n = fh->neighbor(i);
                if (n->info().nesting != -1) continue;
                if (cdt_.is_constrained(Cdt::Edge(fh, i)))
                    border.emplace_back(fh, i);
                else
                    stack_.push_back(n);
            }
        }
    }

    const kvf::Polyhedron& body_;
    std::vector<uint32_t>& out_;
    Cdt cdt_;
    std::vector<Cdt::Face_handle> stack_;
    int u_ = 0, w_ = 1;
    bool flip_ = false;
};

} // namespace

Status validate(const kvf::Polyhedron& body) {
    const size_t vertexCount = body.vertexCount();
    if (body.points.size() % 3 != 0 || body.faceLoopStart.empty() || body.loopStart.empty() ||
        body.faceLoopStart.back() != body.loopCount() || body.loopStart.back() != body.loopVertices.size())
        return Status::InvalidData;
    for (double c : body.points)
        if (!std::isfinite(c)) return Status::InvalidData;
    for (size_t f = 0; f < body.faceCount(); ++f)
        if (body.faceLoopStart[f + 1] <= body.faceLoopStart[f]) return Status::InvalidData;
    for (size_t l = 0; l < body.loopCount(); ++l)
        if (body.loopStart[l + 1] < body.loopStart[l] + 3) return Status::InvalidData;
    for (uint32_t v : body.loopVertices)
        if (v >= vertexCount) return Status::InvalidData;
    return Status::Ok;
}

} // namespace detail

Status triangulate(const kvf::Polyhedron& body, std::vector<uint32_t>& triangles) {
    triangles.clear();
    const Status valid = detail::validate(body);
    if (valid != Status::Ok) return valid;
    size_t count = 0;
    for (size_t f = 0; f < body.faceCount(); ++f) {
        const uint32_t loops = body.faceLoopStart[f + 1] - body.faceLoopStart[f];
        count +=
            body.loopStart[body.faceLoopStart[f + 1]] - body.loopStart[body.faceLoopStart[f]] + 2 * loops - 4;
    }
    triangles.reserve(3 * count);
    detail::FaceTriangulator triangulator(body, triangles);
    for (size_t f = 0; f < body.faceCount(); ++f) {
        if (!triangulator.face(f)) {
            triangles.clear();
            return Status::DegenerateFace;
        }
    }
    return Status::Ok;
}

} // namespace kvm
