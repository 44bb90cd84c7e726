// Times KVUnion in cadhost, run as a child process, on a drawing of two
// overlapping 3D solids of about 250000 faces each (Result 0: the result
// stays a solid), from the start of the script to the saved drawing, against
// the same union by CGAL called directly in this process.
// `bench_command curved` unites one such solid with a curved one instead (the
// cylinder of the MeshKit sample, divided at the host's FACETRES), against
// CGAL's union of the same two sets of facets.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <kvformats/sat.h>
#include <kvmodeller/modeller.h>

#include "boolean.h"
#include "cgal_reference.h"
#include "dbbody.h"
#include "median.h"
#include "kvdrawing.h"
#include "kvhost.h"
#include "mesh_gen.h"
#include "on_mesh_of.h"
#include "utf8.h"
#include "utilities.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "bench_command: %s\n", what.c_str());
    std::exit(1);
}

std::wstring Handle(const AcDbObjectId& id) {
    wchar_t buffer[20];
    id.handle().getIntoAsciiBuffer(buffer, 20);
    return buffer;
}

// Runs cadhost on the drawing with the script; its output goes to a log.
double RunCadhost(const fs::path& drawing, const fs::path& script, const fs::path* saved,
                  const fs::path& log) {
    std::vector<std::string> args = {KV_BIN_DIR "/cadhost", "--module", KV_BIN_DIR "/Kelvane.arx", "--script",
                                     script.string()};
    if (saved) {
        args.push_back("--save");
        args.push_back(saved->string());
    }
    args.push_back(drawing.string());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Spawned, not forked: a forked child would carry this process's pending
    // output with it.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    const auto start = Clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) Fail("cannot start " + args[0]);
    int status = 0;
    waitpid(child, &status, 0);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("cadhost failed; see " + log.string());
    return seconds;
}

// Seconds to write `bytes` to a new file and sync it, as a save does.
double DiskWriteSeconds(const fs::path& path, size_t bytes) {
    const std::vector<char> block(size_t(4) << 20, 'x');
    const auto start = Clock::now();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) Fail("cannot create " + path.string());
    for (size_t done = 0; done < bytes;) {
        const size_t chunk = std::min(block.size(), bytes - done);
        const ssize_t n = ::write(fd, block.data(), chunk);
        if (n <= 0) Fail("cannot write " + path.string());
        done += size_t(n);
    }
    ::fsync(fd);
    ::close(fd);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    fs::remove(path);
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    const bool curved = argc > 1 && std::string(argv[1]) == "curved";
    // As cadhost runs, so that the direct union meets the same allocator.
    kvhost::UseHugePageMalloc(argv);
    const fs::path work = fs::temp_directory_path() / ("bench_command-" + std::to_string(getpid()));
    fs::create_directories(work);
    setenv("CADHOST_REGISTRY", (work / "registry.reg").c_str(), 1);
    {
        std::ofstream reg(work / "registry.reg", std::ios::binary);
        reg << "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Tenvik\\Kelvane for AutoCAD]\r\n"
               "\"Result\"=dword:00000000\r\n\"Facetres\"=\"0.5\"\r\n\"Limit\"=dword:00000000\r\n";
    }

    const size_t rings = kvbench::uvSphereRings(250000);
    const kvf::Polyhedron sphereA = kvbench::uvSphere(rings, 0.0, 0.0, curved ? 9.0 : 0.0, 10.0);
    kvf::Polyhedron sphereB = kvbench::uvSphere(rings, 6.0, 2.0, 1.0, 9.0);
    // The curved operand: a cylinder of radius 5 from z = -5 to 5, cut by the
    // sphere round its top; the direct union takes the facets the host makes
    // of it at its FACETRES.
    const std::string cylinder = KV_SAMPLES_DIR "/sat/meshkit_cyl_grps.sat";
    if (curved) {
        const kvf::SatReadResult read = kvf::readSatFile(cylinder);
        if (!read.ok() || read.exactBodies.size() != 1) Fail("cannot read " + cylinder);
        std::string why;
        sphereB.clear();
        if (kvm::facet(read.exactBodies[0], 0.5, sphereB, why) != kvm::Status::Ok) Fail("facets: " + why);
    }

    // The drawing: two 3D solids made by the bridge, saved by the host.
    const fs::path drawing = work / "spheres.dxf";
    std::wstring handles;
    {
        kvhost::StartSession();
        kvdrawing::NewDrawing();
        for (const kvf::Polyhedron* sphere : {&sphereA, static_cast<const kvf::Polyhedron*>(&sphereB)}) {
            std::unique_ptr<AcDbEntity> solid;
            if (sphere == &sphereB && curved) {
                AcDbVoidPtrArray read;
                if (AcDbBody::acisIn(kvwin32::FromUtf8(cylinder).c_str(), read) != Acad::eOk ||
                    read.length() != 1)
                    Fail("acisIn " + cylinder);
                solid.reset(static_cast<AcDbEntity*>(read[0]));
            } else {
                solid = std::make_unique<AcDb3dSolid>();
                if (!MeshToSolid(kvbench::MeshOf(*sphere), static_cast<AcDb3dSolid*>(solid.get())))
                    Fail("MeshToSolid: " + kvwin32::ToUtf8(std::wstring(LastBooleanErrorText())));
            }
            AcDbObjectId id;
            if (AddToModelSpace(solid.get(), id, nullptr) != Acad::eOk) Fail("cannot add a solid");
            solid.release()->close();
            handles += (handles.empty() ? L"" : L" ") + Handle(id);
        }
        std::wstring error;
        if (!kvdrawing::SaveDrawing(kvwin32::FromUtf8(drawing.string()), error)) Fail(kvwin32::ToUtf8(error));
        kvhost::EndSession();
    }
    std::printf("drawing: two 3D solids of %zu and %zu %sfaces, %.0f MB of DXF\n", sphereA.faceCount(),
                sphereB.faceCount(), curved ? "(a curved cylinder at FACETRES 0.5) " : "",
                double(fs::file_size(drawing)) / 1e6);

    const fs::path empty = work / "empty.scr";
    std::ofstream(empty) << "";
    const fs::path script = work / "union.scr";
    std::ofstream(script) << "KVUnion\n" << kvwin32::ToUtf8(handles) << "\n\n";
    const fs::path saved = work / "result.dxf";

    // Rounds that alternate cadhost with the direct union, so that both meet
    // the machine in the same state; the ratio is that of the medians.
    constexpr int kRounds = 3;
    std::vector<double> commandTimes, directTimes;
    for (int round = 1; round <= kRounds; ++round) {
        const double openOnly = RunCadhost(drawing, empty, nullptr, work / "open.log");
        const double whole = RunCadhost(drawing, script, &saved, work / "union.log");
        std::printf("round %d: cadhost, opening the drawing only      %8.3f s\n", round, openOnly);
        std::printf("         cadhost, open + KVUnion + save         %8.3f s\n", whole);
        std::printf("         KVUnion from script start to saved drawing %8.3f s\n", whole - openOnly);
        const kvbench::DirectResult direct = kvbench::DirectUnion(sphereA, sphereB);
        std::printf("         CGAL direct union (meshes built from the triangles, corefinement) %8.3f s, %s, "
                    "%zu faces\n",
                    direct.seconds, direct.ok ? "ok" : "FAILED", direct.faces);
        commandTimes.push_back(whole - openOnly);
        directTimes.push_back(direct.seconds);
    }
    // The save ends with the file on disk (fsync before the rename), so the
    // disk's own speed bounds it: the same number of bytes written and synced
    // in the same folder.
    const size_t savedBytes = size_t(fs::file_size(saved));
    std::printf("saved drawing: %.0f MB; the disk writes and syncs as many bytes in %.3f s\n",
                double(savedBytes) / 1e6, DiskWriteSeconds(work / "disk.bin", savedBytes));
    fs::remove_all(work);
    const double command = kvbench::Median(commandTimes), direct = kvbench::Median(directTimes);
    std::printf("median of %d rounds: command %8.3f s, direct %8.3f s\n", kRounds, command, direct);
    std::printf("command/direct ratio: %.2f\n", command / direct);
    return 0;
}
