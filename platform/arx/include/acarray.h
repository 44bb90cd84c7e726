#pragma once
// The host's growable array. Its growth rule is the platform's: when full it
// grows by the larger of its grow length and its current length (the latter
// capped at 64 KB of elements), so appends stay amortised constant.
#include <algorithm>
#include <cassert>
#include <memory>
#include <utility>

template <class T> class AcArray {
  public:
    explicit AcArray(int physicalLength = 0, int growLength = 8)
        : m_physical(std::max(physicalLength, 0)), m_grow(std::max(growLength, 1)) {
        if (m_physical > 0) m_data.reset(new T[m_physical]);
    }
    AcArray(const AcArray& other)
        : m_physical(other.m_logical), m_logical(other.m_logical), m_grow(other.m_grow) {
        if (m_physical > 0) {
            m_data.reset(new T[m_physical]);
            std::copy(other.m_data.get(), other.m_data.get() + m_logical, m_data.get());
        }
    }
    AcArray(AcArray&& other) noexcept { swap(other); }
    AcArray& operator=(AcArray other) {
        swap(other);
        return *this;
    }
    void swap(AcArray& other) noexcept {
        std::swap(m_data, other.m_data);
        std::swap(m_physical, other.m_physical);
        std::swap(m_logical, other.m_logical);
        std::swap(m_grow, other.m_grow);
    }

    int length() const { return m_logical; }
    int logicalLength() const { return m_logical; }
    int physicalLength() const { return m_physical; }
    int growLength() const { return m_grow; }
    AcArray& setGrowLength(int growLength) {
        m_grow = std::max(growLength, 1);
        return *this;
    }
    bool isEmpty() const { return m_logical == 0; }

    T& operator[](int i) {
        assert(i >= 0 && i < m_logical);
        return m_data[i];
    }
    const T& operator[](int i) const {
        assert(i >= 0 && i < m_logical);
        return m_data[i];
    }
    T& at(int i) { return (*this)[i]; }
    const T& at(int i) const { return (*this)[i]; }
    T& first() { return (*this)[0]; }
    T& last() { return (*this)[m_logical - 1]; }
    T* asArrayPtr() { return m_data.get(); }
    const T* asArrayPtr() const { return m_data.get(); }

    int append(const T& value) {
        if (m_logical == m_physical) {
            const T copy = value; // value may live inside this array
            grow();
            m_data[m_logical] = copy;
        } else {
            m_data[m_logical] = value;
        }
        return m_logical++;
    }
    AcArray& append(const AcArray& other) {
        for (int i = 0; i < other.m_logical; ++i)
            append(other.m_data[i]);
        return *this;
    }
    AcArray& removeAt(int i) {
        assert(i >= 0 && i < m_logical);
        std::move(m_data.get() + i + 1, m_data.get() + m_logical, m_data.get() + i);
        --m_logical;
        return *this;
    }
    AcArray& removeLast() { return removeAt(m_logical - 1); }
    AcArray& removeAll() {
        m_logical = 0;
        return *this;
    }
    AcArray& setLogicalLength(int n) {
        if (n > m_physical) setPhysicalLength(n);
        m_logical = std::max(n, 0);
        return *this;
    }
    AcArray& setPhysicalLength(int n) {
        n = std::max(n, 0);
        std::unique_ptr<T[]> data(n > 0 ? new T[n] : nullptr);
        m_logical = std::min(m_logical, n);
        std::move(m_data.get(), m_data.get() + m_logical, data.get());
        m_data = std::move(data);
        m_physical = n;
        return *this;
    }
    int find(const T& value, int start = 0) const {
        for (int i = start; i < m_logical; ++i)
            if (m_data[i] == value) return i;
        return -1;
    }
    bool contains(const T& value, int start = 0) const { return find(value, start) >= 0; }

  private:
    void grow() {
        const int cap = std::max<int>(1, 0x10000 / static_cast<int>(sizeof(T)));
        setPhysicalLength(m_physical + std::max(m_grow, std::min(m_logical, cap)));
    }

    std::unique_ptr<T[]> m_data;
    int m_physical = 0;
    int m_logical = 0;
    int m_grow = 8;
};
