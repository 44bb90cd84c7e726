#pragma once
// Splitting linear passes over flat arrays into a few contiguous ranges, one
// thread each. Ranges are contiguous so that each thread's output can be
// concatenated in order afterwards.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace kvf::detail {

inline unsigned resolveThreadCount(unsigned requested) {
    if (requested > 0) return requested;
    const unsigned hardware = std::thread::hardware_concurrency();
    return std::clamp(hardware, 1u, 8u);
}

// Calls fn(begin, end, part) for `parts` contiguous ranges covering [0, count),
// each on its own thread (the last on the calling thread). A range whose
// thread cannot be had (no memory left for its stack) runs on the calling
// thread; the first exception of any range is thrown again here once all are
// done, instead of ending the process from a worker.
template <class Fn> void forEachRange(size_t count, unsigned parts, Fn&& fn) {
    if (parts <= 1 || count < 2) {
        fn(size_t(0), count, 0u);
        return;
    }
    std::vector<std::exception_ptr> errors(parts);
    std::vector<unsigned char> threaded(parts, 0);
    auto run = [&fn, &errors, count, parts](unsigned part) {
        try {
            fn(count * part / parts, count * (part + 1) / parts, part);
        } catch (...) {
            errors[part] = std::current_exception();
        }
    };
    std::vector<std::thread> workers;
    workers.reserve(parts - 1);
    for (unsigned part = 0; part + 1 < parts; ++part) {
        try {
            workers.emplace_back(run, part);
            threaded[part] = 1;
        } catch (...) {
        }
    }
    for (unsigned part = 0; part < parts; ++part)
        if (!threaded[part]) run(part);
    for (std::thread& worker : workers)
        worker.join();
    for (const std::exception_ptr& error : errors)
        if (error) std::rethrow_exception(error);
}

// Calls fn(begin, end, piece) for `pieces` contiguous ranges covering
// [0, count), taken in turn by `threads` threads (the calling thread one of
// them). More pieces than threads keep every thread busy to the end when some
// are slowed down (a loaded machine), where one range per thread would wait
// for the slowest.
template <class Fn> void forEachPiece(size_t count, unsigned pieces, unsigned threads, Fn&& fn) {
    pieces = std::max(1u, pieces);
    std::atomic<unsigned> next{0};
    auto take = [&](size_t, size_t, unsigned) {
        for (unsigned piece; (piece = next.fetch_add(1)) < pieces;)
            fn(count * piece / pieces, count * (piece + 1) / pieces, piece);
    };
    const unsigned workers = std::min(std::max(1u, threads), pieces);
    forEachRange(workers, workers, take);
}

// Number of ranges for `count` items when a range should hold at least `minItems`.
inline unsigned rangesFor(size_t count, unsigned threads, size_t minItems) {
    const size_t byWork = std::max<size_t>(1, count / std::max<size_t>(1, minItems));
    return static_cast<unsigned>(std::min<size_t>(threads, byWork));
}

} // namespace kvf::detail
