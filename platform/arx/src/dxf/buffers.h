#pragma once
// Large buffers and thread splitting for the DXF reader and writer. Drawings
// with 3D solids hold hundreds of megabytes of SAT text; touching fresh memory
// 4 KiB at a time costs more than parsing it (every first touch is a page
// fault), so big buffers ask for huge pages and are reused where they can be.
#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace kvdxf {

constexpr size_t kHugePage = size_t(2) << 20;

// Asks for huge pages for the whole 2 MiB pages inside [data, data + bytes).
inline void adviseHugePages(void* data, size_t bytes) {
    const auto begin = (reinterpret_cast<uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
    const auto end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHugePage - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// A flat array of plain values taken from the kernel directly (no zero fill
// by us, huge pages where allowed).
template <class T> class PageArray {
    static_assert(std::is_trivially_copyable_v<T>, "PageArray holds plain data");

  public:
    PageArray() = default;
    PageArray(const PageArray&) = delete;
    PageArray& operator=(const PageArray&) = delete;
    ~PageArray() {
        if (m_data) munmap(m_data, m_bytes);
    }

    // Room for count values; the contents are undefined until written.
    void allocate(size_t count) {
        if (count <= m_capacity) {
            m_size = count;
            return;
        }
        if (m_data) munmap(m_data, m_bytes);
        m_data = nullptr;
        const size_t bytes = std::max(kHugePage, (count * sizeof(T) + kHugePage - 1) / kHugePage * kHugePage);
        void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) throw std::bad_alloc();
        madvise(memory, bytes, MADV_HUGEPAGE);
        m_data = static_cast<T*>(memory);
        m_bytes = bytes;
        m_capacity = bytes / sizeof(T);
        m_size = count;
    }
    size_t size() const { return m_size; }
    T* data() { return m_data; }
    const T* data() const { return m_data; }
    T& operator[](size_t i) { return m_data[i]; }
    const T& operator[](size_t i) const { return m_data[i]; }

  private:
    T* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
    size_t m_bytes = 0;
};

inline unsigned threadCount() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

// Parts for `bytes` of work when a part should hold at least minBytes.
inline unsigned partsFor(size_t bytes, size_t minBytes) {
    return static_cast<unsigned>(std::clamp<size_t>(bytes / minBytes, 1, threadCount()));
}

// Calls fn(part) for part 0 .. parts - 1, each on its own thread (the last on
// the calling thread). A part whose thread cannot be had (no memory left for
// its stack) runs on the calling thread; the first exception of any part is
// thrown again here once every part is done, so that it reaches the command
// instead of ending the process.
template <class Fn> void forEachPart(unsigned parts, Fn&& fn) {
    if (parts <= 1) {
        fn(0u);
        return;
    }
    std::vector<std::exception_ptr> errors(parts);
    std::vector<unsigned char> threaded(parts, 0);
    auto run = [&fn, &errors](unsigned part) {
        try {
            fn(part);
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

// A string of `size` bytes about to be overwritten whole. Its pages are
// taken huge and first touched by several threads at once: the zero fill of
// resize then runs over memory that is there already.
inline void resizeForOverwrite(std::string& text, size_t size) {
    std::string().swap(text);
    text.reserve(size);
    if (size >= 4 * kHugePage) {
        char* const data = &text[0];
        adviseHugePages(data, size);
        const unsigned parts = partsFor(size, 4 * kHugePage);
        forEachPart(parts, [&](unsigned k) {
            // Bytes past the size are the string's own reserved storage.
            volatile char* const p = data;
            for (size_t i = size * k / parts; i < size * (k + 1) / parts; i += 4096)
                p[i] = 0;
        });
    }
    text.resize(size);
}

} // namespace kvdxf
