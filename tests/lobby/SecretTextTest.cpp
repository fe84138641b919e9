// The secret buffers: what they hold after each kind of assignment, and the UTF-16 form.
#include <gtest/gtest.h>

#include <string>

#include "lobby/SecretText.h"

TEST(SecretText, HoldsTheLastTextAndConvertsBothWays)
{
    SecretText text("\xC3\xA9t\xC3\xA9-long-enough-for-the-heap");
    text.Assign(text.View().substr(0, 3));  // a view of its own text
    EXPECT_EQ(text.View(), "\xC3\xA9t");
    EXPECT_EQ(std::u16string(WideSecret(text).CStr()), u"\u00E9t");

    text.AssignWide(u"\u00E9t\u00E9");
    EXPECT_EQ(text.View(), "\xC3\xA9t\xC3\xA9");
    text.AssignWide(u"a\xD800");  // does not convert
    EXPECT_TRUE(text.Empty());
    text.AssignWide(u"x");
    text.AssignWide(nullptr);
    EXPECT_TRUE(text.Empty());
    EXPECT_STREQ(text.CStr(), "");
    EXPECT_EQ(std::u16string(WideSecret(text).CStr()), u"");

    text.Assign("kept");
    text.Clear();
    EXPECT_EQ(text.Length(), 0u);
}
