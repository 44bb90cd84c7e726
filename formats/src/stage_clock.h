#pragma once
// Lap times of the codecs' stages, for the benchmarks: a benchmark sets
// stageReport and is told the seconds each stage took. Unset, a lap costs one
// clock read.
#include <chrono>

namespace kvf::detail {

using StageReport = void (*)(const char* stage, double seconds);
inline StageReport stageReport = nullptr;

class StageClock {
  public:
    void lap(const char* stage) {
        const auto now = std::chrono::steady_clock::now();
        if (stageReport) stageReport(stage, std::chrono::duration<double>(now - last_).count());
        last_ = now;
    }

  private:
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

} // namespace kvf::detail
