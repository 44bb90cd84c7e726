#pragma once

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// ON_SimpleArray: a flat array of plain values (no constructors run, storage
// moved with realloc). Indices are int as in openNURBS; Count() elements are in
// use out of Capacity() allocated.
template <class T> class ON_SimpleArray {
    static_assert(std::is_trivially_copyable<T>::value,
                  "ON_SimpleArray holds plain values; use ON_ClassArray");

  public:
    ON_SimpleArray() = default;
    explicit ON_SimpleArray(int initial_capacity) {
        if (initial_capacity > 0) SetCapacity(initial_capacity);
    }
    ON_SimpleArray(const ON_SimpleArray& src) { *this = src; }
    ON_SimpleArray(ON_SimpleArray&& src) noexcept
        : m_a(src.m_a), m_count(src.m_count), m_capacity(src.m_capacity) {
        src.m_a = nullptr;
        src.m_count = src.m_capacity = 0;
    }
    ~ON_SimpleArray() { std::free(m_a); }

    ON_SimpleArray& operator=(const ON_SimpleArray& src) {
        if (this != &src) {
            if (src.m_count > m_capacity) SetCapacity(src.m_count);
            if (src.m_count > 0) std::memcpy(static_cast<void*>(m_a), src.m_a, sizeof(T) * src.m_count);
            m_count = src.m_count;
        }
        return *this;
    }
    ON_SimpleArray& operator=(ON_SimpleArray&& src) noexcept {
        if (this != &src) {
            std::free(m_a);
            m_a = src.m_a;
            m_count = src.m_count;
            m_capacity = src.m_capacity;
            src.m_a = nullptr;
            src.m_count = src.m_capacity = 0;
        }
        return *this;
    }

    int Count() const { return m_count; }
    unsigned int UnsignedCount() const { return static_cast<unsigned int>(m_count); }
    int Capacity() const { return m_capacity; }
    unsigned int SizeOfElement() const { return sizeof(T); }

    T& operator[](int i) { return m_a[i]; }
    const T& operator[](int i) const { return m_a[i]; }
    T* Array() { return m_a; }
    const T* Array() const { return m_a; }
    // Pointer to element i, or nullptr when i is out of range.
    T* At(int i) { return (i >= 0 && i < m_count) ? m_a + i : nullptr; }
    const T* At(int i) const { return (i >= 0 && i < m_count) ? m_a + i : nullptr; }
    T* First() { return m_count > 0 ? m_a : nullptr; }
    const T* First() const { return m_count > 0 ? m_a : nullptr; }
    T* Last() { return m_count > 0 ? m_a + (m_count - 1) : nullptr; }
    const T* Last() const { return m_count > 0 ? m_a + (m_count - 1) : nullptr; }

    T& AppendNew() {
        if (m_count == m_capacity) Grow(m_count + 1);
        std::memset(static_cast<void*>(m_a + m_count), 0, sizeof(T));
        return m_a[m_count++];
    }
    void Append(const T& x) {
        if (m_count == m_capacity) {
            const T copy = x; // x may live in this array
            Grow(m_count + 1);
            m_a[m_count++] = copy;
        } else {
            m_a[m_count++] = x;
        }
    }
    void Append(int count, const T* p) {
        if (count <= 0 || !p) return;
        if (m_count + count > m_capacity) {
            // p may point into this array, which is about to move.
            const bool inside = m_a && p >= m_a && p < m_a + m_count;
            const std::ptrdiff_t offset = inside ? p - m_a : 0;
            Grow(m_count + count);
            if (inside) p = m_a + offset;
        }
        std::memmove(static_cast<void*>(m_a + m_count), p, sizeof(T) * count);
        m_count += count;
    }
    // Inserts x before element i (0 <= i <= Count()).
    void Insert(int i, const T& x) {
        if (i < 0 || i > m_count) return;
        const T copy = x;
        if (m_count == m_capacity) Grow(m_count + 1);
        std::memmove(static_cast<void*>(m_a + i + 1), m_a + i, sizeof(T) * (m_count - i));
        m_a[i] = copy;
        ++m_count;
    }
    // Removes the last element.
    void Remove() { Remove(m_count - 1); }
    void Remove(int i) {
        if (i < 0 || i >= m_count) return;
        std::memmove(static_cast<void*>(m_a + i), m_a + i + 1, sizeof(T) * (m_count - 1 - i));
        --m_count;
    }
    // Keeps the storage, sets the count to zero.
    void Empty() { m_count = 0; }
    // Frees the storage.
    void Destroy() {
        std::free(m_a);
        m_a = nullptr;
        m_count = m_capacity = 0;
    }
    void Zero() {
        if (m_a) std::memset(static_cast<void*>(m_a), 0, sizeof(T) * m_capacity);
    }
    void Reserve(int new_capacity) {
        if (new_capacity > m_capacity) SetCapacity(new_capacity);
    }
    // Grows the capacity when needed; new elements are not initialised.
    void SetCount(int count) {
        if (count < 0) return;
        if (count > m_capacity) SetCapacity(count);
        m_count = count;
    }
    // Reallocates to exactly the requested capacity; a smaller capacity drops elements.
    void SetCapacity(int new_capacity) {
        if (new_capacity <= 0) {
            Destroy();
            return;
        }
        if (new_capacity == m_capacity) return;
        void* p = std::realloc(static_cast<void*>(m_a), sizeof(T) * static_cast<std::size_t>(new_capacity));
        if (!p) throw std::bad_alloc();
        m_a = static_cast<T*>(p);
        m_capacity = new_capacity;
        if (m_count > m_capacity) m_count = m_capacity;
    }
    void Shrink() { SetCapacity(m_count); }

  private:
    void Grow(int min_capacity) {
        int cap = m_capacity < 8 ? 8 : m_capacity * 2;
        if (cap < min_capacity) cap = min_capacity;
        SetCapacity(cap);
    }

    T* m_a = nullptr;
    int m_count = 0;
    int m_capacity = 0;
};

// ON_ClassArray: an array of objects with constructors, copies and destructors
// (for example ON_Mesh), with the same interface as ON_SimpleArray.
template <class T> class ON_ClassArray {
  public:
    ON_ClassArray() = default;
    explicit ON_ClassArray(int initial_capacity) { Reserve(initial_capacity); }

    int Count() const { return static_cast<int>(m_a.size()); }
    unsigned int UnsignedCount() const { return static_cast<unsigned int>(m_a.size()); }
    int Capacity() const { return static_cast<int>(m_a.capacity()); }

    T& operator[](int i) { return m_a[static_cast<std::size_t>(i)]; }
    const T& operator[](int i) const { return m_a[static_cast<std::size_t>(i)]; }
    T* Array() { return m_a.empty() ? nullptr : m_a.data(); }
    const T* Array() const { return m_a.empty() ? nullptr : m_a.data(); }
    T* At(int i) { return (i >= 0 && i < Count()) ? &m_a[i] : nullptr; }
    const T* At(int i) const { return (i >= 0 && i < Count()) ? &m_a[i] : nullptr; }
    T* First() { return m_a.empty() ? nullptr : &m_a.front(); }
    const T* First() const { return m_a.empty() ? nullptr : &m_a.front(); }
    T* Last() { return m_a.empty() ? nullptr : &m_a.back(); }
    const T* Last() const { return m_a.empty() ? nullptr : &m_a.back(); }

    T& AppendNew() {
        m_a.emplace_back();
        return m_a.back();
    }
    void Append(const T& x) {
        if (m_a.size() == m_a.capacity()) {
            T copy(x); // x may live in this array
            m_a.push_back(std::move(copy));
        } else {
            m_a.push_back(x);
        }
    }
    void Append(int count, const T* p) {
        for (int i = 0; i < count && p; ++i)
            Append(p[i]);
    }
    void Insert(int i, const T& x) {
        if (i < 0 || i > Count()) return;
        T copy(x);
        m_a.insert(m_a.begin() + i, std::move(copy));
    }
    void Remove() { Remove(Count() - 1); }
    void Remove(int i) {
        if (i >= 0 && i < Count()) m_a.erase(m_a.begin() + i);
    }
    // Destroys the elements and keeps the storage.
    void Empty() { m_a.clear(); }
    // Destroys the elements and frees the storage.
    void Destroy() { std::vector<T>().swap(m_a); }
    void Reserve(int new_capacity) {
        if (new_capacity > Capacity()) m_a.reserve(static_cast<std::size_t>(new_capacity));
    }
    // New elements are default-constructed, dropped ones destroyed.
    void SetCount(int count) {
        if (count >= 0) m_a.resize(static_cast<std::size_t>(count));
    }
    void SetCapacity(int new_capacity) {
        if (new_capacity <= 0) {
            Destroy();
            return;
        }
        if (new_capacity < Count()) m_a.resize(static_cast<std::size_t>(new_capacity));
        if (new_capacity < Capacity()) {
            m_a.shrink_to_fit();
        }
        m_a.reserve(static_cast<std::size_t>(new_capacity));
    }
    void Shrink() { m_a.shrink_to_fit(); }

  private:
    std::vector<T> m_a;
};
