#pragma once
// Linear passes over flat arrays split into contiguous ranges and run by TBB,
// the one thread pool of the host's runtime (the modeller's CGAL checks and
// Booleans already run on it). Ranges are contiguous so that what each range
// makes can be put together in order afterwards; TBB hands them to its
// threads as they come free, so a slowed thread holds up no more than its
// own range. The first exception of any range reaches the caller once the
// pass is over, instead of ending the process from a worker.
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cstddef>
#include <thread>

namespace kvt {

// Threads for a pass: `requested`, or with 0 one per hardware thread, at most
// eight (past that the passes wait on memory, not on arithmetic).
inline unsigned threadCount(unsigned requested = 0) {
    if (requested > 0) return requested;
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

// Number of ranges for `count` items when a range should hold at least
// `minItems` and there are `threads` threads.
inline unsigned rangesFor(size_t count, size_t minItems, unsigned threads = threadCount()) {
    const size_t byWork = std::max<size_t>(1, count / std::max<size_t>(1, minItems));
    return static_cast<unsigned>(std::min<size_t>(std::max(1u, threads), byWork));
}

// Runs fn() with its parallel work on at most `threads` threads at once (0:
// as many as TBB has), so that a caller's thread count holds.
template <class Fn> void withThreads(unsigned threads, Fn&& fn) {
    if (threads > 0 && threads < unsigned(tbb::this_task_arena::max_concurrency())) {
        tbb::task_arena arena(static_cast<int>(threads));
        arena.execute(fn);
    } else {
        fn();
    }
}

// Calls fn(begin, end, range) for `ranges` contiguous ranges covering
// [0, count), on at most `threads` threads at once (0: as many as TBB has).
template <class Fn> void forEachRange(size_t count, unsigned ranges, Fn&& fn, unsigned threads = 0) {
    ranges = std::max(1u, ranges);
    if (ranges == 1 || count < 2) {
        fn(size_t(0), count, 0u);
        return;
    }
    auto pass = [&] {
        tbb::parallel_for(
            tbb::blocked_range<unsigned>(0, ranges, 1),
            [&](const tbb::blocked_range<unsigned>& block) {
                for (unsigned range = block.begin(); range != block.end(); ++range)
                    fn(count * range / ranges, count * (range + 1) / ranges, range);
            },
            tbb::simple_partitioner());
    };
    withThreads(threads, pass);
}

} // namespace kvt
