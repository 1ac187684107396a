#include "platform/core/cstring.h"

#include <gtest/gtest.h>

TEST(CString, ShortAndLongTextsRoundTrip) {
    const CString shortText(u"VIP");
    const CString longText(u"a field well past the inline size");
    EXPECT_EQ(shortText, u"VIP");
    EXPECT_EQ(longText.GetLength(), 33);
}
