#pragma once
// CString: UTF-16 text with value semantics.
//
// Short texts (up to kInlineUnits code units) live inside the object itself, so the typical
// roster field costs no heap block; longer ones share one reference-counted block between
// copies. The object holds no pointer into itself, so it can be moved by copying its bytes
// (the arrays rely on that to grow with one block move).
#include <atomic>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

class CString {
  public:
    static constexpr int kInlineUnits = 11;

    CString() noexcept : m_units{}, m_tag(0) {}
    CString(const char16_t* text);  // NUL-terminated
    CString(std::u16string_view text);
    CString(const CString& other) noexcept;
    CString(CString&& other) noexcept;
    CString& operator=(const CString& other) noexcept;
    CString& operator=(CString&& other) noexcept;
    ~CString() { Release(); }

    // UTF-8 in and out, for the layer's own use (paths, the toolkit). Malformed UTF-8
    // decodes to U+FFFD as the file reader does.
    static CString FromUtf8(std::string_view utf8);
    std::string ToUtf8() const;
    // One unit per byte: the units U+0000 to U+00FF, stored narrow by the string arrays.
    static CString FromLatin1(std::string_view latin1);

    int GetLength() const noexcept {
        return IsHeap() ? static_cast<int>(HeapRep()->length) : m_tag;
    }
    bool IsEmpty() const noexcept { return GetLength() == 0; }
    void Empty() noexcept;
    // The units, not NUL-terminated.
    const char16_t* GetString() const noexcept { return IsHeap() ? HeapUnits() : m_units; }
    std::u16string_view View() const noexcept {
        return {GetString(), static_cast<std::size_t>(GetLength())};
    }
    operator std::u16string_view() const noexcept { return View(); }
    // Throws CInvalidArgException outside 0 .. length - 1.
    char16_t GetAt(int index) const;
    char16_t operator[](int index) const { return GetAt(index); }

    // Replaces the text, reusing this string's own block when no copy shares it and it is
    // large enough (a reader filling the same line string over and over).
    void SetText(std::u16string_view text);

    CString& operator+=(std::u16string_view tail);
    friend CString operator+(const CString& a, std::u16string_view b);

    // Exact unit-by-unit comparison.
    friend bool operator==(const CString& a, const CString& b) noexcept {
        return a.View() == b.View();
    }
    friend bool operator==(const CString& a, std::u16string_view b) noexcept {
        return a.View() == b;
    }
    friend bool operator==(const CString& a, const char16_t* b) noexcept {
        return a.View() == std::u16string_view(b);
    }
    friend std::strong_ordering operator<=>(const CString& a, const CString& b) noexcept {
        return a.View() <=> b.View();
    }

    // True when this text shares its block with another copy (tests check that records
    // are moved, never copied).
    bool SharesBlockWith(const CString& other) const noexcept {
        return IsHeap() && other.IsHeap() && HeapRep() == other.HeapRep();
    }

  private:
    struct Rep {
        std::atomic<std::uint32_t> refs;
        std::uint32_t length;
        std::uint32_t capacity;
    };
    static constexpr std::uint16_t kHeapTag = 0xFFFF;

    bool IsHeap() const noexcept { return m_tag == kHeapTag; }
    Rep* HeapRep() const noexcept;
    const char16_t* HeapUnits() const noexcept {
        return reinterpret_cast<const char16_t*>(HeapRep() + 1);
    }
    // Makes this (empty) string hold length units and returns where to write them.
    char16_t* Prepare(std::size_t length);
    void Assign(std::u16string_view text);
    void Release() noexcept;

    // Inline: the units themselves. Heap: the Rep pointer in the first bytes.
    alignas(8) char16_t m_units[kInlineUnits];
    std::uint16_t m_tag;  // inline length, or kHeapTag
};

static_assert(sizeof(CString) == 24);

// Replaces %1 and %2 in a message pattern, as the platform's message formatting does.
CString FormatMessageText(const CString& pattern, std::u16string_view arg1,
                          std::u16string_view arg2 = {});
