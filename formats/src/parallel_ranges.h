#pragma once
// Splitting linear passes over flat arrays into a few contiguous ranges, one
// thread each. Ranges are contiguous so that each thread's output can be
// concatenated in order afterwards.
#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace kvf::detail {

inline unsigned resolveThreadCount(unsigned requested) {
    if (requested > 0) return requested;
    const unsigned hardware = std::thread::hardware_concurrency();
    return std::clamp(hardware, 1u, 8u);
}

// Calls fn(begin, end, part) for `parts` contiguous ranges covering [0, count),
// each on its own thread (the last on the calling thread).
template <class Fn> void forEachRange(size_t count, unsigned parts, Fn&& fn) {
    if (parts <= 1 || count < 2) {
        fn(size_t(0), count, 0u);
        return;
    }
    std::vector<std::thread> workers;
    workers.reserve(parts - 1);
    for (unsigned part = 0; part + 1 < parts; ++part) {
        const size_t begin = count * part / parts;
        const size_t end = count * (part + 1) / parts;
        workers.emplace_back([&fn, begin, end, part] { fn(begin, end, part); });
    }
    fn(count * (parts - 1) / parts, count, parts - 1);
    for (std::thread& worker : workers)
        worker.join();
}

// Number of ranges for `count` items when a range should hold at least `minItems`.
inline unsigned rangesFor(size_t count, unsigned threads, size_t minItems) {
    const size_t byWork = std::max<size_t>(1, count / std::max<size_t>(1, minItems));
    return static_cast<unsigned>(std::min<size_t>(threads, byWork));
}

} // namespace kvf::detail
