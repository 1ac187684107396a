#pragma once
// Helpers that several test folders need alike: readable CString output in failures, the
// byte forms of a text, scratch files in a temporary folder, and switching fault injection
// off. Kept in one place so that the folders test against the same encoders.
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/alloc.h"
#include "platform/core/cstring.h"
#include "platform/core/cstringarray.h"
#include "platform/testing/faults.h"

// Found by argument-dependent lookup, so failures show the text rather than raw bytes.
inline void PrintTo(const CString& text, std::ostream* os) {
    *os << ::testing::PrintToString(std::u16string(text.View()));
}

namespace testsupport {

using Texts = std::vector<std::u16string>;

// The texts of an array (a record), read one by one.
inline Texts TextsOf(const CStringArray& array) {
    Texts texts;
    for (INT_PTR i = 0; i < array.GetSize(); ++i)
        texts.emplace_back(array[i].View());
    return texts;
}

// The texts of every record of a pool, in order.
inline std::vector<Texts> RecordsOf(const CArray<CStringArray, const CStringArray&>& pool) {
    std::vector<Texts> records;
    for (INT_PTR i = 0; i < pool.GetSize(); ++i)
        records.push_back(TextsOf(pool[i]));
    return records;
}

using Bytes = std::string;

// Encodes well-formed UTF-16 as UTF-8; the tests' own encoder, so that the reader is not
// checked against the code it uses itself.
inline Bytes ToUtf8(std::u16string_view text) {
    Bytes out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size()) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

inline Bytes ToUtf16Le(std::u16string_view text) {
    Bytes out;
    for (char16_t unit : text) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    }
    return out;
}

// The three encodings a text file may be opened in.
enum class Form { Utf8, Utf8Bom, Utf16LeBom };

inline const char* FormName(Form form) {
    switch (form) {
        case Form::Utf8:
            return "Utf8";
        case Form::Utf8Bom:
            return "Utf8Bom";
        case Form::Utf16LeBom:
            return "Utf16LeBom";
    }
    return "?";
}

inline const Bytes kUtf8Bom = "\xEF\xBB\xBF";
inline const Bytes kUtf16LeBom = "\xFF\xFE";

inline Bytes Encode(std::u16string_view text, Form form) {
    switch (form) {
        case Form::Utf8:
            return ToUtf8(text);
        case Form::Utf8Bom:
            return kUtf8Bom + ToUtf8(text);
        case Form::Utf16LeBom:
            return kUtf16LeBom + ToUtf16Le(text);
    }
    return {};
}

inline CString PathText(const std::filesystem::path& path) {
    return CString(std::u16string_view(path.u16string()));
}

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchDir {
  public:
    ScratchDir() {
        std::random_device seed;
        std::mt19937_64 rng(seed());
        const auto base = std::filesystem::temp_directory_path();
        do {
            m_path = base / ("lumivo-test-" + std::to_string(rng()));
        } while (!std::filesystem::create_directory(m_path));
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

    // A name of wide characters (u"...") reaches the system as it is, on Windows too.
    CString Write(const std::filesystem::path& name, const Bytes& bytes) const {
        const auto path = m_path / name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        EXPECT_TRUE(out) << "could not write " << path;
        return PathText(path);
    }

  private:
    std::filesystem::path m_path;
};

// Switches allocation and read fault injection off however the test ends.
struct FaultsOff {
    FaultsOff() = default;
    FaultsOff(const FaultsOff&) = delete;
    FaultsOff& operator=(const FaultsOff&) = delete;
    ~FaultsOff() {
        platform::faults::FailAllocationAt(0);
        platform::faults::FailReadAt(0);
    }
};

}  // namespace testsupport
