// The host's explode of hatches and multilines, on a drawing made by ezdxf:
// the pattern lines clipped to the boundary (islands by the hatch's style)
// and the multiline's lines as ezdxf computes them, the solid fill as 2D
// solids covering its area.
#include <cmath>
#include <fstream>
#include <sstream>

#include "dbfiler.h"
#include "dxf_tools.h"
#include "kvhost.h"
#include "testhost.h"

namespace {

using kvtest::TempDir;
using kvtest::W;

struct Segment {
    double x0, y0, x1, y1;
    bool near(const Segment& o, double tolerance) const {
        auto same = [&](double a, double b) { return std::fabs(a - b) <= tolerance; };
        return (same(x0, o.x0) && same(y0, o.y0) && same(x1, o.x1) && same(y1, o.y1)) ||
               (same(x0, o.x1) && same(y0, o.y1) && same(x1, o.x0) && same(y1, o.y0));
    }
};

class ExplodeTest : public HostTest {};

TEST_F(ExplodeTest, HatchesAndMultilinesGiveTheLinesEzdxfComputes) {
    TempDir temp;
    std::string output;
    ASSERT_EQ(kvtest::RunPython(std::string(KV_DRAWING_SCRIPTS) + "/make_hatches.py",
                                temp.file("hatches.dxf") + " " + temp.file("expected.txt"), output),
              0)
        << output;
    std::wstring error;
    ASSERT_TRUE(kvdrawing::OpenDrawing(W(temp.file("hatches.dxf")), error)) << kvwin32::ToUtf8(error);
    std::ifstream expected(temp.file("expected.txt"));
    std::string kind, handle;
    double count = 0, tolerance = 0;
    int checked = 0;
    while (expected >> kind >> handle >> count >> tolerance) {
        std::vector<Segment> want(static_cast<size_t>(kind == "AREA" ? 0 : count));
        for (Segment& s : want)
            expected >> s.x0 >> s.y0 >> s.x1 >> s.y1;
        AcDbObjectId id;
        ASSERT_EQ(db()->getAcDbObjectId(id, false, AcDbHandle(W(handle).c_str())), Acad::eOk) << handle;
        AcDbEntity* entity = nullptr;
        ASSERT_EQ(acdbOpenAcDbEntity(entity, id, AcDb::kForRead), Acad::eOk);
        AcDbVoidPtrArray pieces;
        ASSERT_EQ(entity->explode(pieces), Acad::eOk) << handle;
        entity->close();
        std::vector<Segment> got;
        double area = 0;
        for (int i = 0; i < pieces.length(); ++i) {
            std::unique_ptr<AcDbEntity> piece(static_cast<AcDbEntity*>(pieces[i]));
            if (const auto* line = AcDbLine::cast(piece.get())) {
                got.push_back(
                    {line->startPoint().x, line->startPoint().y, line->endPoint().x, line->endPoint().y});
            } else if (const auto* point = AcDbPoint::cast(piece.get())) {
                got.push_back(
                    {point->position().x, point->position().y, point->position().x, point->position().y});
            } else if (const auto* solid = AcDbSolid::cast(piece.get())) {
                AcGePoint3d p[4];
                for (Adesk::UInt16 k = 0; k < 4; ++k)
                    solid->getPointAt(k, p[k]);
                // Corners 0, 1, 3, 2 go round the outline.
                const AcGePoint3d ring[4] = {p[0], p[1], p[3], p[2]};
                for (int k = 0; k < 4; ++k)
                    area += (ring[k].x * ring[(k + 1) % 4].y - ring[(k + 1) % 4].x * ring[k].y) / 2;
            }
        }
        if (kind == "AREA") {
            EXPECT_NEAR(std::fabs(area), count, tolerance) << handle;
        } else {
            EXPECT_EQ(got.size(), want.size()) << kind << " " << handle;
            std::vector<bool> used(got.size());
            for (const Segment& w : want) {
                bool found = false;
                for (size_t k = 0; k < got.size() && !found; ++k)
                    if (!used[k] && got[k].near(w, tolerance)) used[k] = found = true;
                EXPECT_TRUE(found) << kind << " " << handle << ": no piece from " << w.x0 << "," << w.y0
                                   << " to " << w.x1 << "," << w.y1;
            }
            for (size_t k = 0; k < got.size(); ++k)
                EXPECT_TRUE(used[k]) << kind << " " << handle << ": a piece from " << got[k].x0 << ","
                                     << got[k].y0 << " to " << got[k].x1 << "," << got[k].y1
                                     << " that ezdxf does not have";
        }
        ++checked;
    }
    EXPECT_EQ(checked, 6);
    // Saved written anew, the hatches and the multiline come back whole.
    EXPECT_EQ(kvtest::TouchAll(db()), 6);
    ASSERT_TRUE(kvdrawing::SaveDrawing(W(temp.file("anew.dxf")), error)) << kvwin32::ToUtf8(error);
    EXPECT_EQ(kvtest::RunPython(std::string(KV_DRAWING_SCRIPTS) + "/make_hatches.py",
                                "--check " + temp.file("hatches.dxf") + " " + temp.file("anew.dxf"), output),
              0)
        << output;
}

// Hatches whose groups hold no numbers, counts far past what follows,
// angles of any size or a pattern too dense to draw: the explode ends at
// once and gives nothing, or what the loops hold.
TEST_F(ExplodeTest, DamagedHatchesExplodeIntoNothingOrFail) {
    using Tags = std::vector<AcDbDxfTag>;
    const Tags square = {{92, "1"}, {72, "0"}, {73, "1"}, {93, "4"}, {10, "0"}, {20, "0"},
                         {10, "1"}, {20, "0"}, {10, "1"}, {20, "1"}, {10, "0"}, {20, "1"}};
    auto hatch = [&](Tags loop, Tags pattern) {
        Tags tags = {{100, "AcDbHatch"}, {2, "X"}, {70, "0"}, {91, "1"}};
        tags.insert(tags.end(), loop.begin(), loop.end());
        tags.push_back({75, "0"});
        tags.push_back({78, "1"});
        tags.insert(tags.end(), pattern.begin(), pattern.end());
        return tags;
    };
    const Tags fine = {{53, "45"}, {43, "0"}, {44, "0"}, {45, "0"}, {46, "0.1"}, {79, "0"}};
    const Tags cases[] = {
        {{100, "AcDbHatch"}, {91, "2000000000"}, {92, "2"}, {72, "0"}, {73, "1"}, {93, "2000000000"}},
        hatch({{92, "0"},
               {93, "1"},
               {72, "2"},
               {10, "0"},
               {20, "0"},
               {40, "1"},
               {50, "1e300"},
               {51, "-1e300"},
               {73, "1"}},
              fine),
        hatch({{92, "0"},
               {93, "1"},
               {72, "3"},
               {10, "0"},
               {20, "0"},
               {11, "1"},
               {21, "0"},
               {40, "0.5"},
               {50, "nan"},
               {51, "1e308"},
               {73, "0"}},
              fine),
        hatch(square, {{53, "0"}, {43, "0"}, {44, "0"}, {45, "0"}, {46, "1e-300"}, {79, "0"}}),
        hatch(square, {{53, "0"},
                       {43, "0"},
                       {44, "0"},
                       {45, "0"},
                       {46, "0.5"},
                       {79, "2"},
                       {49, "1e-300"},
                       {49, "-1e-300"}}),
        hatch(square, {{53, "nan"}, {43, "0"}, {44, "0"}, {45, "0"}, {46, "0.5"}, {79, "0"}}),
        hatch({{92, "1"},
               {72, "1"},
               {73, "1"},
               {93, "2"},
               {10, "0"},
               {20, "0"},
               {42, "nan"},
               {10, "1"},
               {20, "inf"}},
              fine),
    };
    for (const Tags& tags : cases) {
        AcDbHatch hatch;
        AcDbDxfFiler filer(tags.data(), tags.size(), AcDbDxfFiler::kR2010);
        hatch.dxfInFields(&filer);
        AcDbVoidPtrArray pieces;
        const Acad::ErrorStatus es = hatch.explode(pieces);
        for (int i = 0; i < pieces.length(); ++i)
            delete static_cast<AcDbEntity*>(pieces[i]);
        EXPECT_TRUE(es != Acad::eOk || pieces.length() <= 20) << "case " << (&tags - cases);
    }
}

} // namespace
