#pragma once
// Large scratch arrays taken from the kernel directly, in huge pages where the
// system allows them. The codecs and the DXF reader and writer touch hundreds
// of megabytes of fresh memory;
// touched 4 KiB at a time that costs more than the parsing itself (each first
// touch is a page fault, and on a virtual machine a dear one). Growth moves
// the pages (mremap) instead of copying them, and freed arrays leave their
// pages to the next array. Small arrays live on the C heap. The contents of
// an array are undefined until written.
#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

#include "parallel.h"

namespace kvt {

constexpr size_t kHugePage = size_t(2) << 20;

// Mappings that PageArrays gave back, kept for the next ones: reading or
// writing one large SAT text after another (the two operands of a Boolean)
// then reuses pages that are already there instead of faulting in fresh ones.
// What is kept is bounded (per shared library that links the toolkit), the
// kept pages may be taken back by the kernel when memory runs short (they are
// then fresh again on reuse), and everything goes back when the library is
// unloaded.
class MappingPool {
  public:
    static MappingPool& instance() {
        static MappingPool pool;
        return pool;
    }
    MappingPool(const MappingPool&) = delete;
    MappingPool& operator=(const MappingPool&) = delete;
    ~MappingPool() {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (size_t i = 0; i < count_; ++i)
            munmap(kept_[i].data, kept_[i].bytes);
        count_ = held_ = 0;
        closed_ = true;
    }

    // A kept mapping of at least `bytes` and at most about twice that (its
    // size in `bytes`), or null.
    void* take(size_t& bytes) {
        const std::lock_guard<std::mutex> lock(mutex_);
        size_t best = count_;
        for (size_t i = 0; i < count_; ++i)
            if (kept_[i].bytes >= bytes && kept_[i].bytes <= 2 * bytes + kSlack &&
                (best == count_ || kept_[i].bytes < kept_[best].bytes))
                best = i;
        if (best == count_) return nullptr;
        void* data = kept_[best].data;
        bytes = kept_[best].bytes;
        held_ -= bytes;
        kept_[best] = kept_[--count_];
        return data;
    }

    void give(void* data, size_t bytes) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (!closed_ && count_ < kSlots && held_ + bytes <= kLimit) {
                madvise(data, bytes, MADV_FREE);
                kept_[count_++] = {data, bytes};
                held_ += bytes;
                return;
            }
        }
        munmap(data, bytes);
    }

  private:
    MappingPool() = default;

    static constexpr size_t kLimit = size_t(256) << 20;
    static constexpr size_t kSlack = size_t(4) << 20;
    static constexpr size_t kSlots = 64;
    struct Kept {
        void* data;
        size_t bytes;
    };
    std::mutex mutex_;
    Kept kept_[kSlots] = {};
    size_t count_ = 0;
    size_t held_ = 0;
    bool closed_ = false;
};

template <class T> class PageArray {
    static_assert(std::is_trivially_copyable_v<T>, "PageArray holds plain data");

  public:
    PageArray() = default;
    PageArray(const PageArray&) = delete;
    PageArray& operator=(const PageArray&) = delete;
    PageArray(PageArray&& other) noexcept { swap(other); }
    PageArray& operator=(PageArray&& other) noexcept {
        PageArray(std::move(other)).swap(*this);
        return *this;
    }
    ~PageArray() {
        if (!data_) return;
        if (mapped_)
            MappingPool::instance().give(data_, bytes_);
        else
            std::free(data_);
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    T& back() { return data_[size_ - 1]; }

    // Elements beyond the old size are left as the kernel gives them (zero)
    // or as a previous use left them.
    void resize(size_t count) {
        reserve(count);
        size_ = count;
    }
    void reserve(size_t count) {
        if (count > capacity_) grow(count);
    }
    void clear() { size_ = 0; }
    T& emplace_back() {
        if (size_ == capacity_) grow(size_ + 1);
        return data_[size_++];
    }
    void push_back(const T& value) { emplace_back() = value; }
    void append(const T* values, size_t count) {
        reserve(size_ + count);
        std::memcpy(data_ + size_, values, count * sizeof(T));
        size_ += count;
    }

    void swap(PageArray& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
        std::swap(bytes_, other.bytes_);
        std::swap(mapped_, other.mapped_);
    }

  private:
    void grow(size_t count) {
        size_t bytes = std::max(count * sizeof(T), 2 * bytes_);
        if (bytes < kHugePage / 2) {
            // Small arrays (a writer's plan of a small body holds a dozen)
            // stay on the C heap, which hands freed blocks on without a
            // system call; in huge pages each would take 2 MiB.
            void* memory = std::realloc(data_, bytes);
            if (!memory) throw std::bad_alloc();
            data_ = static_cast<T*>(memory);
            bytes_ = bytes;
            capacity_ = bytes / sizeof(T);
            return;
        }
        bytes = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        void* memory = nullptr;
        if (mapped_) {
            memory = mremap(data_, bytes_, bytes, MREMAP_MAYMOVE);
        } else {
            memory = MappingPool::instance().take(bytes);
            if (!memory)
                memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (memory != MAP_FAILED && data_) {
                std::memcpy(memory, data_, size_ * sizeof(T));
                std::free(data_);
            }
        }
        if (memory == MAP_FAILED) throw std::bad_alloc();
        madvise(memory, bytes, MADV_HUGEPAGE);
        data_ = static_cast<T*>(memory);
        bytes_ = bytes;
        capacity_ = bytes / sizeof(T);
        mapped_ = true;
    }

    T* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
    size_t bytes_ = 0;
    bool mapped_ = false; // a mapping of its own, else a block of the C heap
};

// Asks for huge pages for the whole 2 MiB pages inside [data, data + bytes).
inline void adviseHugePages(void* data, size_t bytes) {
    const auto begin = (reinterpret_cast<uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
    const auto end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHugePage - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// A string of `size` bytes about to be overwritten whole, for text that must
// end in a std::string. Its pages are taken huge and first touched by several
// threads at once: the zero fill of resize then runs over memory that is
// there already.
inline void resizeForOverwrite(std::string& text, size_t size) {
    std::string().swap(text);
    text.reserve(size);
    if (size >= 4 * kHugePage) {
        char* const data = &text[0];
        adviseHugePages(data, size);
        forEachRange(size, rangesFor(size, 4 * kHugePage), [data](size_t begin, size_t end, unsigned) {
            // Bytes past the size are the string's own reserved storage.
            volatile char* const p = data;
            for (size_t i = begin; i < end; i += 4096)
                p[i] = 0;
        });
    }
    text.resize(size);
}

} // namespace kvt
