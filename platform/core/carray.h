#pragma once
// CArray: a growable array of values in one contiguous block (its room).
//
// The room grows by the growth step (SetSize's second argument); only SetSize(0) and
// RemoveAll release it. Elements are relocated by moving their bytes (one realloc when the
// room grows, one memmove when an element is removed), never copied element by element,
// so growing a large array stays cheap and an element's strings are never duplicated.
// That needs element types that can be moved bitwise; IsRelocatable says which.
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/core/alloc.h"
#include "platform/core/cstring.h"
#include "platform/core/exceptions.h"
#include "platform/core/types.h"

template <class T>
struct IsRelocatable : std::bool_constant<std::is_trivially_copyable_v<T>> {};
template <>
struct IsRelocatable<CString> : std::true_type {};

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray {
    static_assert(IsRelocatable<TYPE>::value, "CArray moves its elements bitwise");

  public:
    CArray() noexcept = default;
    CArray(const CArray&) = delete;
    CArray& operator=(const CArray&) = delete;
    CArray(CArray&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)),
          m_size(std::exchange(other.m_size, 0)),
          m_room(std::exchange(other.m_room, 0)),
          m_growBy(other.m_growBy) {}
    CArray& operator=(CArray&& other) noexcept {
        if (this != &other) {
            RemoveAll();
            m_data = std::exchange(other.m_data, nullptr);
            m_size = std::exchange(other.m_size, 0);
            m_room = std::exchange(other.m_room, 0);
            m_growBy = other.m_growBy;
        }
        return *this;
    }
    ~CArray() { RemoveAll(); }

    INT_PTR GetSize() const noexcept { return m_size; }
    INT_PTR GetCount() const noexcept { return m_size; }
    bool IsEmpty() const noexcept { return m_size == 0; }
    INT_PTR GetUpperBound() const noexcept { return m_size - 1; }
    // The number of places reserved.
    INT_PTR GetRoom() const noexcept { return m_room; }

    // newSize 0 destroys every element and releases the room. growBy >= 0 sets the growth
    // step first; -1 keeps it.
    void SetSize(INT_PTR newSize, INT_PTR growBy = -1);
    // Reserves exactly room for n elements when the room is smaller (the loader knows a
    // record's field count before it fills it).
    void Reserve(INT_PTR n);

    INT_PTR Add(ARG_TYPE element) {
        // element may be one of this array's own (a.Add(a[0])): copy it before the room
        // can move.
        TYPE value(element);
        const INT_PTR index = m_size;
        SetSize(index + 1, -1);
        m_data[index] = std::move(value);
        return index;
    }
    // Only beside a reference ARG_TYPE: with a by-value one, both overloads would match a
    // temporary equally well.
    // Moved straight into its place: the loader adds a million records this way.
    INT_PTR Add(TYPE&& element) requires std::is_reference_v<ARG_TYPE> {
        const INT_PTR index = m_size;
        MakeRoom(index + 1);
        new (m_data + index) TYPE(std::move(element));
        ++m_size;
        return index;
    }

    // Moves every element of other behind this array's, in order, leaving other empty and
    // its room released. The room grows by whole growth steps. On CMemoryException both are
    // as they were.
    void Append(CArray&& other);

    // All accessors throw CInvalidArgException outside 0 .. size - 1.
    TYPE& operator[](INT_PTR index) { return m_data[Checked(index)]; }
    const TYPE& operator[](INT_PTR index) const { return m_data[Checked(index)]; }
    TYPE& ElementAt(INT_PTR index) { return m_data[Checked(index)]; }
    const TYPE& GetAt(INT_PTR index) const { return m_data[Checked(index)]; }

    // Throws CInvalidArgException before any change unless 0 <= index and
    // index + count <= size. The room stays.
    void RemoveAt(INT_PTR index, INT_PTR count = 1);
    void RemoveAll() noexcept;

    const TYPE* GetData() const noexcept { return m_data; }

  private:
    INT_PTR Checked(INT_PTR index) const {
        if (index < 0 || index >= m_size)
            throw CInvalidArgException();
        return index;
    }
    void Grow(INT_PTR newRoom);
    // Room for newSize elements, by the growth step.
    void MakeRoom(INT_PTR newSize);

    TYPE* m_data = nullptr;
    std::int32_t m_size = 0;
    std::int32_t m_room = 0;
    std::int32_t m_growBy = 0;
};

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Grow(INT_PTR newRoom) {
    if (newRoom > std::numeric_limits<std::int32_t>::max() ||
        static_cast<std::size_t>(newRoom) > std::numeric_limits<std::size_t>::max() / sizeof(TYPE))
        throw CMemoryException();
    m_data = static_cast<TYPE*>(
        platform::ReallocateBlock(m_data, static_cast<std::size_t>(newRoom) * sizeof(TYPE)));
    m_room = static_cast<std::int32_t>(newRoom);
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::MakeRoom(INT_PTR newSize) {
    if (newSize <= m_room)
        return;
    INT_PTR step = m_growBy;
    if (step == 0)
        step = std::min<INT_PTR>(1024, std::max<INT_PTR>(4, m_size / 8));
    Grow(m_data == nullptr ? std::max(newSize, step) : std::max(newSize, m_room + step));
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetSize(INT_PTR newSize, INT_PTR growBy) {
    if (newSize < 0)
        throw CInvalidArgException();
    if (growBy >= 0)
        m_growBy = static_cast<std::int32_t>(std::min<INT_PTR>(growBy, 1 << 30));
    if (newSize == 0) {
        RemoveAll();
        return;
    }
    MakeRoom(newSize);
    for (INT_PTR i = m_size; i < newSize; ++i)
        new (m_data + i) TYPE();
    for (INT_PTR i = newSize; i < m_size; ++i)
        m_data[i].~TYPE();
    m_size = static_cast<std::int32_t>(newSize);
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Append(CArray&& other) {
    if (&other == this || other.m_size == 0)
        return;
    const INT_PTR total = static_cast<INT_PTR>(m_size) + other.m_size;
    if (total > m_room) {
        const INT_PTR step = m_growBy > 0 ? m_growBy : 1;
        Grow(m_room + (total - m_room + step - 1) / step * step);
    }
    std::memcpy(static_cast<void*>(m_data + m_size), static_cast<const void*>(other.m_data),
                static_cast<std::size_t>(other.m_size) * sizeof(TYPE));
    other.m_size = 0;  // moved: nothing of other's to destroy
    m_size = static_cast<std::int32_t>(total);
    other.RemoveAll();
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Reserve(INT_PTR n) {
    if (n > m_room)
        Grow(n);
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::RemoveAt(INT_PTR index, INT_PTR count) {
    if (index < 0 || count < 0 || index > m_size - count)
        throw CInvalidArgException();
    for (INT_PTR i = index; i < index + count; ++i)
        m_data[i].~TYPE();
    const INT_PTR tail = m_size - index - count;
    if (tail > 0)
        std::memmove(static_cast<void*>(m_data + index),
                     static_cast<const void*>(m_data + index + count),
                     static_cast<std::size_t>(tail) * sizeof(TYPE));
    m_size -= static_cast<std::int32_t>(count);
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::RemoveAll() noexcept {
    for (INT_PTR i = 0; i < m_size; ++i)
        m_data[i].~TYPE();
    platform::FreeBlock(m_data);
    m_data = nullptr;
    m_size = 0;
    m_room = 0;
}

template <class TYPE, class ARG_TYPE>
struct IsRelocatable<CArray<TYPE, ARG_TYPE>> : std::true_type {};
