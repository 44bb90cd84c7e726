// Writes and reads the SAT text of a closed mesh of about 250,000 triangles (a
// geodesic sphere) and prints the times and the file size.
//   bench_sat [frequency] [folder]
// frequency 112 gives 20 * 112^2 = 250,880 triangles; the file goes to folder
// (default: $TMPDIR or /tmp) and is removed afterwards.
#include "kvformats/sat.h"
#include "mesh_gen.h"
#include "stage_clock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Per stage: the fastest and slowest of the runs.
struct Range {
    double low = 1e300, high = 0;
    void add(double seconds) {
        low = std::min(low, seconds);
        high = std::max(high, seconds);
    }
};
std::vector<std::string> stageOrder;
std::map<std::string, Range> stages;

void recordStage(const char* stage, double seconds) {
    if (!stages.count(stage)) stageOrder.push_back(stage);
    stages[stage].add(seconds);
}

// Runs `run` `runs` times; prints the stages the codec reported, as the range
// over the runs, and returns the best total.
double bestSeconds(int runs, const std::function<void()>& run) {
    stageOrder.clear();
    stages.clear();
    kvf::detail::stageReport = &recordStage;
    Range total;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        total.add(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    kvf::detail::stageReport = nullptr;
    for (const std::string& stage : stageOrder)
        std::printf("    %-30s %8s %6.3f .. %.3f\n", stage.c_str(), "", stages[stage].low,
                    stages[stage].high);
    std::printf("    %-30s %8s %6.3f .. %.3f\n", "total", "", total.low, total.high);
    return total.low;
}

void check(const kvf::SatError& error) {
    if (error) {
        std::fprintf(stderr, "%s\n", error.describe().c_str());
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv) {
    const unsigned frequency = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 112;
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = argc > 2 ? argv[2] : (tmp && *tmp ? tmp : "/tmp");
    const std::string path = folder + "/bench_sat_" + std::to_string(getpid()) + ".sat";

    const kvf::Polyhedron sphere = kvbench::geodesicSphere(frequency, 100);
    const double expected = kvbench::volume(sphere);
    std::printf("sphere: %zu triangles, %zu vertices, volume %.6f\n", sphere.faceCount(),
                sphere.vertexCount(), expected);
    std::printf("threads: 0 means one per hardware thread (at most 8), here %u hardware threads\n",
                std::thread::hardware_concurrency());
    std::printf("%-34s %8s %10s\n", "stage (best of 3; ranges of 3 runs)", "threads", "seconds");

    const int runs = 3;
    for (int version : {400, 700}) {
        for (unsigned threads : {1u, 0u}) {
            kvf::SatWriteOptions options;
            options.version = version;
            options.threads = threads;
            const double seconds =
                bestSeconds(runs, [&] { check(kvf::writeSatFile(path, sphere, options)); });
            std::printf("write file, version %-14d %8u %10.3f\n", version, threads, seconds);
        }
        struct stat info {};
        stat(path.c_str(), &info);
        std::printf("file size, version %d: %.1f MB (%lld bytes)\n", version, info.st_size / 1e6,
                    static_cast<long long>(info.st_size));
        for (unsigned threads : {1u, 0u}) {
            kvf::SatReadOptions options;
            options.threads = threads;
            kvf::SatReadResult result;
            const double seconds = bestSeconds(runs, [&] { result = kvf::readSatFile(path, options); });
            check(result.error);
            const double got = kvbench::volume(result.bodies.at(0));
            if (result.bodies.at(0).faceCount() != sphere.faceCount() ||
                std::abs(got - expected) > 1e-9 * expected) {
                std::fprintf(stderr, "read back a different body: %zu faces, volume %.6f\n",
                             result.bodies.at(0).faceCount(), got);
                return 1;
            }
            std::printf("read file, version %-15d %8u %10.3f\n", version, threads, seconds);
        }
    }

    std::string text;
    kvf::SatWriteOptions textOptions;
    const double writeText =
        bestSeconds(runs, [&] { check(kvf::writeSatText(text, {&sphere}, textOptions)); });
    std::printf("%-34s %8u %10.3f\n", "write text in memory, version 700", 0u, writeText);
    kvf::SatReadResult fromText;
    const double readText = bestSeconds(runs, [&] { fromText = kvf::readSatText(text); });
    check(fromText.error);
    std::printf("%-34s %8u %10.3f\n", "read text in memory", 0u, readText);
    std::remove(path.c_str());
    return 0;
}
