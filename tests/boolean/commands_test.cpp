// KVUnion, KVIntersect and KVSubtract on an in-memory host: every failure of
// the commands, the kind, layer and colour of the result, what is erased, and
// the oversized result policy.
#include <algorithm>
#include <cwchar>

#include "boolean_fixture.h"

namespace {

class Commands : public BooleanHost {
  protected:
    void SetUp() override {
        BooleanHost::SetUp();
        CreateLayer(L"MESHES", 0x0000FF, 0, 0, 0);
        CreateLayer(L"SOLIDS", 0xFF0000, 0, 0, 0);
        mesh = AddPolyFace(BoxMesh(0, 0, 0, 2, 2, 2), L"MESHES", 3);
        solid = AddSolid(BoxMesh(1, 1, 1, 3, 3, 3), L"SOLIDS", 5);
        line = AddEntity(std::make_unique<AcDbLine>(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 1)), L"0", 256);
    }
    void Answer(std::initializer_list<std::wstring> lines) {
        for (const std::wstring& l : lines)
            console.answers.push_back(l);
    }
    // Model space holds exactly these, none of them highlighted.
    void ExpectDrawing(const std::vector<AcDbObjectId>& ids) {
        EXPECT_EQ(ModelSpace(), ids);
        for (const AcDbObjectId& id : ids)
            EXPECT_FALSE(Highlighted(id));
    }
    // The one entity the run added.
    AcDbObjectId Added(const std::vector<AcDbObjectId>& before) {
        const std::vector<AcDbObjectId> now = ModelSpace();
        for (const AcDbObjectId& id : now)
            if (std::find(before.begin(), before.end(), id) == before.end()) return id;
        return AcDbObjectId();
    }

    AcDbObjectId mesh, solid, line;
};

using Command = int (*)();
struct Refusal {
    const char* name;
    Command command;
    std::vector<std::wstring> answers; // "M", "S" and "L" stand for the handles
    const wchar_t* printed;
    int failures; // how often "Failure [" is printed
    const wchar_t* neverShown;
};

TEST_F(Commands, RefusedSelectionsChangeNothing) {
    const Refusal cases[] = {
        {"cancelled", UnionCommand, {L"^C"}, L"Failure [Command cancelled]\n", 1, nullptr},
        {"end of input", IntersectCommand, {}, L"Failure [Command cancelled]\n", 1, nullptr},
        {"only a line", UnionCommand, {L"L", L""}, L"1 object(s) were filtered out\n", 1, nullptr},
        {"one object",
         UnionCommand,
         {L"M", L""},
         L"Failure [Please select more than one mesh or solid]\n",
         1,
         nullptr},
        {"one object to intersect",
         IntersectCommand,
         {L"S", L""},
         L"Failure [Please select more than one mesh or solid]\n",
         1,
         nullptr},
        {"first subtract prompt cancelled",
         SubtractCommand,
         {L"^C"},
         L"Failure [Command cancelled]\n",
         1,
         L"Select meshes and solids to subtract: "},
        {"second subtract prompt cancelled",
         SubtractCommand,
         {L"M", L"", L"^C"},
         L"Failure [Command cancelled]\n",
         1,
         nullptr},
    };
    for (const Refusal& c : cases) {
        console.shown.clear();
        console.answers.clear();
        for (std::wstring answer : c.answers)
            Answer({answer == L"M"   ? handleText(mesh)
                    : answer == L"S" ? handleText(solid)
                    : answer == L"L" ? handleText(line)
                                     : answer});
        EXPECT_EQ(c.command(), 0) << c.name;
        EXPECT_TRUE(Shows(c.printed)) << c.name << "\n" << kvwin32::ToUtf8(console.shown);
        size_t failures = 0;
        for (size_t at = console.shown.find(L"Failure ["); at != std::wstring::npos;
             at = console.shown.find(L"Failure [", at + 1))
            ++failures;
        EXPECT_EQ(failures, size_t(c.failures)) << c.name;
        if (c.neverShown) {
            EXPECT_FALSE(Shows(c.neverShown)) << c.name;
        }
        ExpectDrawing({mesh, solid, line});
    }
}

TEST_F(Commands, FailedCombinationPrintsTheBridgeText) {
    ON_Mesh open = BoxMesh(5, 5, 5, 6, 6, 6);
    open.m_F.SetCount(5);
    const AcDbObjectId bad = AddPolyFace(open);
    Answer({Handles({mesh, bad}), L""});
    EXPECT_EQ(UnionCommand(), 0);
    const std::wstring expected = L"Failure [" + std::wstring(LastBooleanErrorText()) + L"]\n";
    EXPECT_FALSE(LastBooleanErrorText().IsEmpty());
    EXPECT_TRUE(Shows(expected)) << kvwin32::ToUtf8(console.shown);
    ExpectDrawing({mesh, solid, line, bad});

    // Two solids that do not meet.
    const AcDbObjectId far = AddSolid(BoxMesh(10, 10, 10, 11, 11, 11));
    Answer({Handles({solid, far}), L""});
    EXPECT_EQ(IntersectCommand(), 0);
    EXPECT_TRUE(Shows(L"Failure [Objects do not have a common intersection]\n"));
    ExpectDrawing({mesh, solid, line, bad, far});
}

// Result 0 and any value but 1 and 2 give a solid; 1 a mesh; 2 the kind of
// the first object. The result takes the first object's layer and colour.
TEST_F(Commands, ResultKindLayerAndColour) {
    struct Case {
        int result;
        bool solidFirst;
        const wchar_t* kind;
    };
    const Case cases[] = {{0, false, L"AcDb3dSolid"}, {1, true, L"AcDbPolyFaceMesh"},
                          {2, true, L"AcDb3dSolid"},  {2, false, L"AcDbPolyFaceMesh"},
                          {3, false, L"AcDb3dSolid"}, {-1, false, L"AcDb3dSolid"}};
    for (const Case& c : cases) {
        const AcDbObjectId a = AddPolyFace(BoxMesh(0, 0, 0, 2, 2, 2), L"MESHES", 3);
        const AcDbObjectId b = AddSolid(BoxMesh(1, 1, 1, 3, 3, 3), L"SOLIDS", 5);
        Settings(c.result, 0.5, 0);
        const std::vector<AcDbObjectId> before = ModelSpace();
        Answer({c.solidFirst ? Handles({b, a}) : Handles({a, b}), L""});
        ASSERT_EQ(UnionCommand(), 1) << c.result << kvwin32::ToUtf8(console.shown);
        const AcDbObjectId result = Added(before);
        EXPECT_EQ(GetEntityClassName(result), c.kind) << c.result << " " << c.solidFirst;
        CString layer;
        AcCmColor color;
        GetEntityLayerAndColor(result, layer, color);
        EXPECT_EQ(layer, c.solidFirst ? L"SOLIDS" : L"MESHES");
        EXPECT_EQ(color.colorIndex(), c.solidFirst ? 5 : 3);
        EXPECT_TRUE(a.isErased() && b.isErased());
        EXPECT_DOUBLE_EQ(MeshVolume(MeshOfSolid(result)), 15.0);
        EXPECT_TRUE(TempFiles().empty());
    }
}

TEST_F(Commands, SubtractErasesBothSelectionsEachObjectOnce) {
    Settings(0, 0.5, 0);
    const AcDbObjectId other = AddSolid(BoxMesh(-1, -1, -1, 0.5, 0.5, 0.5));
    // The mesh is on both sides: it takes part in both unions and is erased
    // once, so it does not come back.
    Answer({Handles({mesh, other}), L"", Handles({solid, mesh}), L""});
    const std::vector<AcDbObjectId> before = ModelSpace();
    ASSERT_EQ(SubtractCommand(), 1) << kvwin32::ToUtf8(console.shown);
    const AcDbObjectId result = Added(before);
    EXPECT_TRUE(mesh.isErased());
    EXPECT_TRUE(other.isErased());
    EXPECT_TRUE(solid.isErased());
    EXPECT_EQ(ModelSpace(), (std::vector<AcDbObjectId>{line, result}));
    // (mesh + other) - (solid + mesh) = other outside the mesh.
    EXPECT_DOUBLE_EQ(MeshVolume(MeshOfSolid(result)), 1.5 * 1.5 * 1.5 - 0.5 * 0.5 * 0.5);
}

TEST_F(Commands, FailedMeshWriteKeepsTheObjects) {
    Settings(1, 0.5, 0);
    const AcDbObjectId other = AddSolid(BoxMesh(2, 2, 2, 4, 4, 4));
    const std::wstring temp = kvhost::TempFolder();
    setenv("TEMP", (kvwin32::ToUtf8(temp) + "/missing").c_str(), 1);
    Answer({Handles({solid, other}), L""});
    EXPECT_EQ(UnionCommand(), 0);
    setenv("TEMP", kvwin32::ToUtf8(temp).c_str(), 1);
    EXPECT_TRUE(Shows(L"Failure [Unable to write temporary file]\n")) << kvwin32::ToUtf8(console.shown);
    ExpectDrawing({mesh, solid, line, other});
}

TEST_F(Commands, RefusedAppendErasesNothing) {
    Settings(0, 0.5, 0);
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(acdbOpenObject(space, db()->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    Answer({Handles({mesh, solid}), L""});
    const int result = UnionCommand();
    space->close();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(Shows(L"Failure [" + std::wstring(ErrorStatusText(Acad::eWasOpenForWrite)) + L"]\n"))
        << kvwin32::ToUtf8(console.shown);
    ExpectDrawing({mesh, solid, line});
}

// Two spheres of about 30000 faces each: their union does not fit a polyface.
class Oversized : public Commands {
  protected:
    void SetUp() override {
        Commands::SetUp();
        a = AddSolid(SphereMesh(30000, 0, 0, 0, 10));
        b = AddSolid(SphereMesh(30000, 7, 1, 2, 9));
    }
    // The result mesh's counts as the message shows them, vertices first.
    std::pair<int, int> Counts() const {
        const std::wstring& text = console.shown;
        const size_t at = text.find(L"the resulting mesh (");
        if (at == std::wstring::npos) return {-1, -1};
        int vertices = 0, faces = 0;
        std::swscanf(text.c_str() + at, L"the resulting mesh (%d vertices and %d faces)", &vertices, &faces);
        return {vertices, faces};
    }
    AcDbObjectId a, b;
};

TEST_F(Oversized, ReportCancelsAndAddsNothing) {
    Settings(1, 0.5, 0);
    Answer({Handles({a, b}), L""});
    EXPECT_EQ(UnionCommand(), 0);
    EXPECT_TRUE(Shows(L"You have chosen to display this error message and cancel the command."));
    // About 23000 vertices but 46000 faces: the host refuses the face record
    // past 32767 with the status it gives for the vertex limit.
    EXPECT_LT(Counts().first, 32767);
    EXPECT_GT(Counts().second, 32767);
    ExpectDrawing({mesh, solid, line, a, b});
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(Oversized, ExplodeAddsOneFacePerMeshFace) {
    Settings(1, 0.5, 1);
    Answer({Handles({a, b}), L""});
    EXPECT_EQ(UnionCommand(), 1);
    EXPECT_TRUE(Shows(L"You have chosen to explode the mesh into 3d faces."));
    const std::vector<AcDbObjectId> all = ModelSpace();
    ASSERT_GE(all.size(), 5u);
    EXPECT_EQ(std::vector<AcDbObjectId>(all.begin(), all.begin() + 5),
              (std::vector<AcDbObjectId>{mesh, solid, line, a, b}));
    EXPECT_EQ(int(all.size() - 5), Counts().second);
    EXPECT_EQ(GetEntityClassName(all.back()), L"AcDbFace");
    EXPECT_EQ(GetEntityLayer(all.back()), L"0");
    EXPECT_FALSE(Highlighted(a) || Highlighted(b));
}

TEST_F(Oversized, ExportWritesTheFileTheExtensionNames) {
    struct Case {
        const char* name;
        std::vector<std::wstring> answers; // after the file name
        int result;
        const wchar_t* shown;
        bool written;
    };
    const Case cases[] = {
        {"mesh.STL", {L""}, 1, L"", true},    {"mesh.Obj", {}, 1, L"", true},
        {"mesh.3dm", {L""}, 1, L"", true},    {"mesh.dxf", {}, 0, L"Unsupported file extension 'dxf'", false},
        {"mesh.stl", {L"^C"}, 0, L"", false},
    };
    Settings(1, 0.5, 2);
    for (const Case& c : cases) {
        console.shown.clear();
        const std::filesystem::path path = folder() / c.name;
        Answer({Handles({a, b}), L"", kvwin32::FromUtf8(path.string())});
        for (const std::wstring& answer : c.answers)
            Answer({answer});
        EXPECT_EQ(UnionCommand(), c.result) << c.name << kvwin32::ToUtf8(console.shown);
        EXPECT_TRUE(Shows(L"You have chosen to export the mesh to a mesh file.")) << c.name;
        EXPECT_TRUE(Shows(L"Select file to export")) << c.name;
        EXPECT_TRUE(Shows(c.shown)) << c.name << kvwin32::ToUtf8(console.shown);
        EXPECT_EQ(std::filesystem::exists(path), c.written) << c.name;
        ExpectDrawing({mesh, solid, line, a, b});
    }
    // Cancelling the save dialog ends the command without another message.
    console.shown.clear();
    Answer({Handles({a, b}), L"", L"^C"});
    EXPECT_EQ(UnionCommand(), 0);
    EXPECT_FALSE(Shows(L"Failure ["));
}

} // namespace
