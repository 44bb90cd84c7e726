// The policy for a result mesh the host cannot hold in a polyface mesh:
// report and cancel, explode into 3D faces, or export to a mesh file.
#include "QDLib.h"
#include "afxdlgs.h"
#include "boolean.h"
#include "convert.h"
#include "shell.h"
#include "utilities.h"

namespace {

const wchar_t* const SizeMessageReport =
    L"The boolean operation succeeded but the resulting mesh (%d vertices and %d faces) is larger than what "
    L"AutoCAD can handle.\n\nYou have chosen to display this error message and cancel the command. To change "
    L"this behaviour please run the 'KVOptions' command and choose another option.\n\nTip: You can reduce "
    L"the "
    L"resolution to get a smaller mesh which AutoCAD may handle.";
const wchar_t* const SizeMessageExplode =
    L"The boolean operation succeeded but the resulting mesh (%d vertices and %d faces) is larger than what "
    L"AutoCAD can handle.\n\nYou have chosen to explode the mesh into 3d faces. To change this behaviour "
    L"please "
    L"run the 'KVOptions' command and choose another option.\n\nTip: You can reduce the resolution to get a "
    L"smaller mesh which AutoCAD may handle.";
const wchar_t* const SizeMessageExport =
    L"The boolean operation succeeded but the resulting mesh (%d vertices and %d faces) is larger than what "
    L"AutoCAD can handle.\n\nYou have chosen to export the mesh to a mesh file. To change this behaviour "
    L"please "
    L"run the 'KVOptions' command and choose another option.\n\nTip: You can reduce the resolution to get a "
    L"smaller mesh which AutoCAD may handle.";

const wchar_t* const ExportFilter = L"All Supported Files (*.3dm, *.stl, *.obj)|*.3dm;*.stl;*.obj|"
                                    L"OpenNURBS 3DM Files (*.3dm)|*.3dm|"
                                    L"Stereolithography STL Files (*.stl)|*.stl|"
                                    L"Wavefront OBJ Files (*.obj)|*.obj|"
                                    L"|";

const UINT WarningBox = 0x30;
const UINT InformationBox = 0x40;

int ReportWriteFailure(const CString& error) {
    acutPrintf(L"Failure [%s]\n", static_cast<const wchar_t*>(error));
    return 0;
}

int ExportMesh(const ON_Mesh& mesh) {
    CFileDialog dialog(FALSE, L"3dm", L"Mesh", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, ExportFilter, nullptr,
                       0, TRUE);
    dialog.m_ofn.lpstrTitle = L"Select file to export";
    if (dialog.DoModal() == IDCANCEL) return 0;

    CString extension = dialog.GetFileExt();
    extension.MakeLower();
    const CString path = dialog.GetPathName();
    if (extension == L"3dm") {
        int option = 3;
        if (!QD3DM::Get3DMExportOptions(option, nullptr)) return 0;
        if (!QD3DM::GeometryTo3DM(&mesh, path, option)) return ReportWriteFailure(QD3DM::GetError());
        return 1;
    }
    if (extension == L"stl") {
        int option = 1;
        if (!QDSTL::GetSTLExportOptions(option, nullptr)) return 0;
        if (!QDSTL::MeshToSTL(mesh, path, option)) return ReportWriteFailure(QDSTL::GetError());
        return 1;
    }
    if (extension == L"obj") {
        if (!QDOBJ::MeshToOBJ(mesh, path, 0)) return ReportWriteFailure(QDOBJ::GetError());
        return 1;
    }
    ShowMessage(CString(ApplicationTitle), WarningBox, L"Unsupported file extension '%s'",
                static_cast<const wchar_t*>(extension));
    return 0;
}

} // namespace

int WriteOversizedMesh(const ON_Mesh& mesh) {
    const int vertices = mesh.VertexCount();
    const int faces = mesh.FaceCount();
    if (LimitSetting == 0) {
        ShowMessage(CString(ApplicationTitle), WarningBox, SizeMessageReport, vertices, faces);
        return 0;
    }
    if (LimitSetting == 1) {
        ShowMessage(CString(ApplicationTitle), InformationBox, SizeMessageExplode, vertices, faces);
        return MeshToFaces(mesh, CString(), AcCmColor());
    }
    ShowMessage(CString(ApplicationTitle), InformationBox, SizeMessageExport, vertices, faces);
    return ExportMesh(mesh);
}
