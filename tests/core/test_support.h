#pragma once
// Helpers of the core tests alone: raw byte strings and reading a whole file line by line.
// The helpers other folders share come from tests/support and answer here under coretest
// too, which is how the core tests name them.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/cstring.h"
#include "platform/core/stdiofile.h"
#include "tests/support/test_support.h"

namespace coretest {

using namespace testsupport;

// Builds a byte string from numbers, for byte sequences that are not text.
inline Bytes Raw(std::initializer_list<int> bytes) {
    Bytes out;
    for (int b : bytes)
        out += static_cast<char>(b);
    return out;
}

struct ReadResult {
    int openResult = -1;
    std::vector<std::u16string> lines;
};

// Opens path in text mode and reads every line, then checks that the end stays the end.
// Stops after maxLines so that a reader that never reports the end fails the test
// instead of hanging it.
inline ReadResult ReadAllLines(const CString& path, std::size_t maxLines = 2'000'000) {
    ReadResult result;
    TextStreamPtr stream;
    result.openResult = _wfopen_s(&stream, path, u"rt,ccs=UTF-8");
    if (result.openResult != 0) {
        EXPECT_EQ(stream, nullptr) << "a failed open must not hand out a stream";
        return result;
    }
    EXPECT_NE(stream, nullptr);
    CStdioFile file(std::move(stream));
    CString line;
    while (file.ReadString(line)) {
        result.lines.emplace_back(line.View());
        if (result.lines.size() > maxLines) {
            ADD_FAILURE() << "the reader does not stop";
            return result;
        }
    }
    EXPECT_FALSE(file.ReadString(line)) << "a line after the end";
    return result;
}

}  // namespace coretest
