/*
 * Stores, shares and joins UTF-16 texts, with m_tag deciding whether m_units holds the text itself
 * or a pointer to a counted block. New texts are laid out by Prepare; copies take a reference and
 * Release drops it, the last one freeing the block. A shared block is never written to: SetText
 * overwrites one only when it is the sole owner, and other changes build a new string and move it
 * in.
 */
#include "platform/core/cstring.h"

#include <cstring>
#include <new>

#include "platform/core/alloc.h"
#include "platform/core/exceptions.h"
#include "platform/core/unicode.h"

CString::Rep* CString::HeapRep() const noexcept {
    Rep* rep;
    // The pointer is stored as bytes in an array of units, so it is copied out rather than read
    // through a cast.
    std::memcpy(&rep, m_units, sizeof rep);
    return rep;
}

char16_t* CString::Prepare(std::size_t length) {
    if (length <= static_cast<std::size_t>(kInlineUnits)) {
        m_tag = static_cast<std::uint16_t>(length);
        return m_units;
    }
    // Keeps the block's byte count, header included, within 32 bits and the length within
    // GetLength's int.
    if (length > 0xFFFFFFF0u / sizeof(char16_t))
        throw CMemoryException();
    void* block = platform::AllocateBlock(sizeof(Rep) + length * sizeof(char16_t));
    Rep* rep = new (block)
        Rep{{1}, static_cast<std::uint32_t>(length), static_cast<std::uint32_t>(length)};
    // The tag changes only after the allocation has succeeded, so a throw leaves the string empty
    // and valid.
    std::memcpy(m_units, &rep, sizeof rep);
    m_tag = kHeapTag;
    return reinterpret_cast<char16_t*>(rep + 1);
}

void CString::Assign(std::u16string_view text) {
    std::memcpy(Prepare(text.size()), text.data(), text.size() * sizeof(char16_t));
}

CString CString::FromLatin1(std::string_view latin1) {
    CString result;
    char16_t* units = result.Prepare(latin1.size());
    // Through unsigned char, byte 0xE9 becomes U+00E9; a signed char would extend to U+FFE9.
    for (const char byte : latin1)
        *units++ = static_cast<unsigned char>(byte);
    return result;
}

void CString::Release() noexcept {
    if (!IsHeap())
        return;
    Rep* rep = HeapRep();
    // The old count of 1 marks the last owner; acquire-release makes the other owners' use of the
    // block finish before it is freed.
    if (rep->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        rep->~Rep();
        platform::FreeBlock(rep);
    }
    m_tag = 0;
}

CString::CString(const char16_t* text) : m_tag(0) {
    Assign(std::u16string_view(text));
}

CString::CString(std::u16string_view text) : m_tag(0) {
    Assign(text);
}

CString::CString(const CString& other) noexcept : m_tag(other.m_tag) {
    std::memcpy(m_units, other.m_units, sizeof m_units);
    if (IsHeap())
        HeapRep()->refs.fetch_add(1, std::memory_order_relaxed);
}

CString::CString(CString&& other) noexcept : m_tag(other.m_tag) {
    std::memcpy(m_units, other.m_units, sizeof m_units);
    // The source becomes an empty inline text, so its destructor does not drop the reference that
    // moved here.
    other.m_tag = 0;
}

CString& CString::operator=(const CString& other) noexcept {
    if (this != &other) {
        if (other.IsHeap())
            other.HeapRep()->refs.fetch_add(1, std::memory_order_relaxed);
        Release();
        std::memcpy(m_units, other.m_units, sizeof m_units);
        m_tag = other.m_tag;
    }
    return *this;
}

CString& CString::operator=(CString&& other) noexcept {
    if (this != &other) {
        Release();
        std::memcpy(m_units, other.m_units, sizeof m_units);
        m_tag = other.m_tag;
        other.m_tag = 0;
    }
    return *this;
}

void CString::SetText(std::u16string_view text) {
    if (IsHeap() && text.size() > static_cast<std::size_t>(kInlineUnits)) {
        Rep* rep = HeapRep();
        if (rep->refs.load(std::memory_order_acquire) == 1 && rep->capacity >= text.size()) {
            // The new text may be a view into this same block, so the ranges can overlap.
            std::memmove(static_cast<void*>(rep + 1), text.data(), text.size() * sizeof(char16_t));
            rep->length = static_cast<std::uint32_t>(text.size());
            return;
        }
    }
    // Built before the old text is released, so text may point into this string, and a failed
    // allocation leaves it unchanged. A short text also ends up inline here, giving up the block.
    CString replacement(text);
    *this = std::move(replacement);
}

void CString::Empty() noexcept {
    Release();
    m_tag = 0;  // Release only resets heap texts; an inline one is emptied here
}

char16_t CString::GetAt(int index) const {
    if (index < 0 || index >= GetLength())
        throw CInvalidArgException();
    return GetString()[index];
}

CString& CString::operator+=(std::u16string_view tail) {
    if (tail.empty())
        return *this;
    // Joined apart from this string, so tail may be a view of it, as in s += s.
    std::u16string joined;
    joined.reserve(static_cast<std::size_t>(GetLength()) + tail.size());
    joined.append(View()).append(tail);
    CString result(joined);
    *this = std::move(result);
    return *this;
}

CString operator+(const CString& a, std::u16string_view b) {
    CString result(a);
    result += b;
    return result;
}

CString CString::FromUtf8(std::string_view utf8) {
    return CString(platform::WidenUtf8(platform::DecodeUtf8(utf8)));
}

std::string CString::ToUtf8() const {
    return platform::EncodeUtf8(View());
}

CString FormatMessageText(const CString& pattern, std::u16string_view arg1,
                          std::u16string_view arg2) {
    std::u16string out;
    const std::u16string_view p = pattern.View();
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (p[i] == u'%' && i + 1 < p.size() && (p[i + 1] == u'1' || p[i + 1] == u'2')) {
            // Inserted text is not scanned again: a "%2" inside arg1 stays as it is. With "a" and
            // "b", the pattern "%2-%1%" gives "b-a%".
            out.append(p[i + 1] == u'1' ? arg1 : arg2);
            ++i;
        } else {
            out.push_back(p[i]);
        }
    }
    return CString(out);
}
