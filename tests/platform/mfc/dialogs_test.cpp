// The save-file dialog as the oversized-result export opens it.
#include <fstream>

#include "afxdlgs.h"
#include "testhost.h"

namespace {

const wchar_t* const ExportFilter =
    L"All Supported Files (*.3dm, *.stl, *.obj)|*.3dm;*.stl;*.obj|OpenNURBS 3DM Files (*.3dm)|*.3dm|"
    L"Stereolithography STL Files (*.stl)|*.stl|Wavefront OBJ Files (*.obj)|*.obj||";

// Relative names are taken from the working folder, as the dialog starts there.
class WorkingFolder {
  public:
    explicit WorkingFolder(const std::filesystem::path& folder) : m_saved(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~WorkingFolder() { std::filesystem::current_path(m_saved); }

  private:
    std::filesystem::path m_saved;
};

std::wstring Wide(const std::filesystem::path& path) {
    return kvwin32::FromUtf8(path.string());
}

} // namespace

class FileDialog : public HostTest {
  protected:
    struct Choice {
        INT_PTR result;
        std::wstring path;
        std::wstring extension;
        DWORD filterIndex;
    };
    Choice Run() {
        CFileDialog dialog(FALSE, L"3dm", L"Mesh", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, ExportFilter,
                           nullptr, 0, TRUE);
        dialog.m_ofn.lpstrTitle = L"Select file to export";
        const INT_PTR result = dialog.DoModal();
        return {result, dialog.GetPathName().str(), dialog.GetFileExt().str(), dialog.m_ofn.nFilterIndex};
    }
};

TEST_F(FileDialog, ShowsTitleFileTypesAndDefaultName) {
    const WorkingFolder here(folder());
    Answer({L""});
    const Choice choice = Run();
    EXPECT_EQ(L"\n** Select file to export **\nFile types:\n"
              L"  [1] All Supported Files (*.3dm, *.stl, *.obj)\n"
              L"  [2] OpenNURBS 3DM Files (*.3dm)\n"
              L"  [3] Stereolithography STL Files (*.stl)\n"
              L"  [4] Wavefront OBJ Files (*.obj)\n"
              L"File name or [file type] <Mesh.3dm>: \n",
              console.shown);
    EXPECT_EQ(IDOK, choice.result);
    EXPECT_EQ(Wide(folder() / "Mesh.3dm"), choice.path);
    EXPECT_EQ(L"3dm", choice.extension);
}

TEST_F(FileDialog, ChosenNamesAndTypes) {
    const WorkingFolder here(folder());
    std::filesystem::create_directories(folder() / "with blanks");
    struct Case {
        std::vector<std::wstring> answers;
        std::wstring path;
        std::wstring extension;
        DWORD filterIndex;
    };
    const Case cases[] = {
        {{L"part"}, Wide(folder() / "part.3dm"), L"3dm", 1},
        {{L"[3]", L"Part.STL"}, Wide(folder() / "Part.STL"), L"STL", 3},
        {{L"[9]", L"[3]", L"mesh.obj"}, Wide(folder() / "mesh.obj"), L"obj", 3},
        {{L"\"with blanks\\my part.Obj\""}, Wide(folder() / "with blanks" / "my part.Obj"), L"Obj", 1},
        {{L"nowhere/x.stl", L"with blanks/x.stl"}, Wide(folder() / "with blanks" / "x.stl"), L"stl", 1},
        {{Wide(folder() / "abs.dxf")}, Wide(folder() / "abs.dxf"), L"dxf", 1},
        {{L"with blanks", L"ok.stl"}, Wide(folder() / "ok.stl"), L"stl", 1},
    };
    for (const Case& c : cases) {
        console.answers.assign(c.answers.begin(), c.answers.end());
        const Choice choice = Run();
        EXPECT_EQ(IDOK, choice.result) << kvwin32::ToUtf8(console.shown);
        EXPECT_EQ(c.path, choice.path);
        EXPECT_EQ(c.extension, choice.extension);
        EXPECT_EQ(c.filterIndex, choice.filterIndex);
        EXPECT_TRUE(console.answers.empty());
    }
    EXPECT_TRUE(Shows(L"Path does not exist.\nCheck the path and try again."));
    EXPECT_TRUE(Shows(L"This is a folder. Please type a file name."));
    EXPECT_TRUE(Shows(L"Please give a file type from [1] to [4].\n"));
    EXPECT_TRUE(Shows(L"File type: Stereolithography STL Files (*.stl)\n"));
}

TEST_F(FileDialog, AsksBeforeReplacingAFile) {
    const WorkingFolder here(folder());
    std::ofstream(folder() / "Mesh.3dm") << "old";
    Answer({L"", L"No", L"", L"yes"});
    const Choice choice = Run();
    EXPECT_EQ(IDOK, choice.result);
    EXPECT_EQ(Wide(folder() / "Mesh.3dm"), choice.path);
    const std::wstring question = L"\n** Confirm Save As (Warning) **\nMesh.3dm already exists.\nDo you want "
                                  L"to replace it?\n[Yes/No]: ";
    EXPECT_TRUE(Shows(question + L"No\nFile name or [file type] <Mesh.3dm>: \n" + question + L"yes\n"))
        << kvwin32::ToUtf8(console.shown);

    // Without the flag nobody is asked.
    console.shown.clear();
    Answer({L""});
    CFileDialog quiet(FALSE, L"3dm", L"Mesh", OFN_HIDEREADONLY, ExportFilter);
    EXPECT_EQ(IDOK, quiet.DoModal());
    EXPECT_FALSE(Shows(L"Confirm Save As"));
}

TEST_F(FileDialog, CancelReturnsIdCancel) {
    const WorkingFolder here(folder());
    std::ofstream(folder() / "Mesh.3dm") << "old";
    const std::initializer_list<const wchar_t*> cancels[] = {{L"^C"}, {}, {L"", L"^C", L"^C"}, {L"[2]"}};
    for (const auto& answers : cancels) {
        console.answers.assign(answers.begin(), answers.end());
        const Choice choice = Run();
        EXPECT_EQ(IDCANCEL, choice.result);
        EXPECT_EQ(0u, CommDlgExtendedError());
    }
}
