#include "base/utf16.h"

#include <gtest/gtest.h>

#include "base/text.h"

namespace qv {
namespace {

TEST(UTF16, EncodesPairsAndReplacesWhatIsNotText) {
    struct Case { std::string utf8; std::u16string units; std::string back; };
    const Case cases[] = {
        {"", u"", ""},
        {"quorvex — inventário", u"quorvex \u2014 invent\u00e1rio", "quorvex — inventário"},
        {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},  // outside the first plane: a pair
        {"a\xFF" "b", u"a\uFFFDb", "a\xEF\xBF\xBD" "b"},              // invalid UTF-8
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf16(c.utf8), c.units) << c.utf8;
        EXPECT_EQ(fromUTF16(c.units), c.back) << c.utf8;
        EXPECT_EQ(narrow(widen(c.utf8)), c.back) << c.utf8;
    }
    const char16_t lone[] = {u'x', 0xD800, u'y', 0xDC00};
    EXPECT_EQ(fromUTF16(std::u16string_view(lone, 4)), "x\xEF\xBF\xBDy\xEF\xBF\xBD");
}

}  // namespace
}  // namespace qv
