// A test-only application module: commands that hand the plug-in's keyword
// prompts and mesh picking to a cadhost script, since the plug-in calls them
// from no command of its own. Each command reads how to call the function
// from the script, calls it and prints what it returned.
//
// The module carries its own copy of the plug-in's functions (and of their
// module-wide last-error texts), linked from the plug-in's archive, which
// leaves the plug-in's entry point out. It is loaded in place of Kelvane.arx,
// never beside it: two modules with one command set and one menu are two
// plug-ins.
#include <cwchar>
#include <string>

#include "acrxEntryPoint.h"
#include "convert.h"
#include "kvconsole.h"
#include "utilities.h"

namespace {

HINSTANCE ProbeInstance = nullptr;

// One line of the script, as typed (blanks included); false on a cancel or
// at the end of the input, which ends the command.
bool ReadSetting(const wchar_t* prompt, CString& value) {
    std::wstring line;
    if (!kvconsole::ReadLine(prompt, line)) return false;
    value = line.c_str();
    return true;
}

std::wstring HandleText(const AcDbObjectId& id) {
    wchar_t buffer[20] = {};
    id.handle().getIntoAsciiBuffer(buffer, 20);
    return buffer;
}

// What a mesh holds, enough to tell which entity it was read from.
void PrintMesh(const wchar_t* label, const ON_Mesh& mesh) {
    const ON_BoundingBox box = mesh.BoundingBox();
    acutPrintf(L"%s: %d faces (%d quads), %d vertices, from (%.17g, %.17g, %.17g) to (%.17g, %.17g, %.17g)\n",
               label, mesh.FaceCount(), mesh.QuadCount(), mesh.VertexCount(), box.m_min.x, box.m_min.y,
               box.m_min.z, box.m_max.x, box.m_max.y, box.m_max.z);
}

void PrintIds(const AcArray<AcDbObjectId>& ids) {
    acutPrintf(L"ids:");
    for (int i = 0; i < ids.length(); ++i)
        acutPrintf(L" %s", HandleText(ids[i]).c_str());
    acutPrintf(L"\n");
}

// Question, then the value as a whole number; the value before the call and
// after it are printed, so Enter shows the value left as it was.
void YesNoCommand() {
    CString question, typedValue;
    if (!ReadSetting(L"Question: ", question) || !ReadSetting(L"Value: ", typedValue)) return;
    int value = static_cast<int>(std::wcstol(typedValue.GetString(), nullptr, 10));
    const int result = GetYesNo(question, value);
    acutPrintf(L"\nGetYesNo returned %d, value %d\n", result, value);
}

// Question, keyword list and default (an empty line: none); the answer
// starts as "(unchanged)", so a call that leaves it shows so.
void KeywordCommand() {
    CString question, keywords, defaultKeyword;
    if (!ReadSetting(L"Question: ", question) || !ReadSetting(L"Keywords: ", keywords) ||
        !ReadSetting(L"Default: ", defaultKeyword))
        return;
    CString answer = L"(unchanged)";
    const int result = GetKeyword(question, keywords, answer, defaultKeyword);
    acutPrintf(L"\nGetKeyword returned %d, answer \"%s\"\n", result, answer.GetString());
}

// Admitted entities are highlighted, as a command would have them: the
// highlight opens each one while the pick or selection holds it.
const int Highlight = 1;

void PickMeshCommand() {
    CString prompt;
    if (!ReadSetting(L"Prompt: ", prompt)) return;
    ON_Mesh mesh;
    AcDbObjectId id;
    const int result = PickMesh(prompt, Highlight, mesh, id);
    if (!result) {
        acutPrintf(L"\nPickMesh returned 0: %s\n", LastConversionErrorText().GetString());
        return;
    }
    acutPrintf(L"\nPickMesh returned %d: %s\n", result, HandleText(id).c_str());
    PrintMesh(L"mesh", mesh);
}

void SelectMeshesCommand() {
    CString prompt;
    if (!ReadSetting(L"Prompt: ", prompt)) return;
    ON_ClassArray<ON_Mesh> meshes;
    AcArray<AcDbObjectId> ids(0, 8);
    const int result = SelectMeshes(prompt, Highlight, meshes, ids);
    if (!result)
        acutPrintf(L"\nSelectMeshes returned 0: %s\n", LastConversionErrorText().GetString());
    else
        acutPrintf(L"\nSelectMeshes returned %d: %d meshes\n", result, meshes.Count());
    PrintIds(ids);
    for (int i = 0; i < meshes.Count(); ++i) {
        wchar_t label[32];
        std::swprintf(label, 32, L"mesh %d", i);
        PrintMesh(label, meshes[i]);
    }
}

const ArxCommandEntry CommandTable[] = {
    {L"TVK_KelvaneProbe", L"_KVTestYesNo", L"KVTestYesNo", ACRX_CMD_MODAL, YesNoCommand, nullptr, -1},
    {L"TVK_KelvaneProbe", L"_KVTestKeyword", L"KVTestKeyword", ACRX_CMD_MODAL, KeywordCommand, nullptr, -1},
    {L"TVK_KelvaneProbe", L"_KVTestPickMesh", L"KVTestPickMesh", ACRX_CMD_MODAL, PickMeshCommand, nullptr,
     -1},
    {L"TVK_KelvaneProbe", L"_KVTestSelectMeshes", L"KVTestSelectMeshes", ACRX_CMD_MODAL, SelectMeshesCommand,
     nullptr, -1},
};

class ProbeApp final : public AcRxArxApp {
  public:
    constexpr ProbeApp()
        : AcRxArxApp(&ProbeInstance, CommandTable,
                     static_cast<int>(sizeof CommandTable / sizeof CommandTable[0])) {}
    void InitHook() override {}
};

ProbeApp ProbeApplication;

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) ProbeInstance = instance;
    return TRUE;
}

extern "C" AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode message, void* packet) {
    return ProbeApplication.Dispatch(message, packet);
}

extern "C" int acrxGetApiVersion() {
    return ACRX_API_VERSION;
}
