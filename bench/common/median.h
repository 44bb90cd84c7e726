#pragma once
#include <algorithm>
#include <vector>

namespace kvbench {

// The median of a benchmark's rounds: one slow round on a busy machine does
// not move it.
inline double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    return n == 0 ? 0.0 : n % 2 ? times[n / 2] : 0.5 * (times[n / 2 - 1] + times[n / 2]);
}

} // namespace kvbench
