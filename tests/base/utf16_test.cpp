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

// File names may hold a surrogate without its pair; kept, it survives the trip
// to UTF-8 and back, so the name still opens the same file.
// Texts from outside are kept to a length; the cut falls between code points
// and shows as an ellipsis, so a reader sees that the text went on.
TEST(CapText, KeepsWholeCodePointsAndMarksTheCut) {
    struct Case { std::string in; size_t max; std::string want; };
    const Case cases[] = {
        {"abc", 3, "abc"},
        {"abcd", 3, "ab\u2026"},
        {"\u00e1\u00e1\u00e1", 3, "\u00e1\u00e1\u00e1"},  // six bytes, three code points: fits
        {"\u00e1\u00e1\u00e1\u00e1", 3, "\u00e1\u00e1\u2026"},
        {"\U0001F600\U0001F600\U0001F600", 2, "\U0001F600\u2026"},
        {"x\xFF\xFFy", 3, "x\xFF\u2026"},  // an invalid byte counts as one
        {"", 3, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(capText(c.in, c.max), c.want) << c.in;
    std::string huge(1'000'000, 'a');
    huge += "\u00e7";
    const std::string capped = capText(huge, kMaxOutsideText);
    EXPECT_EQ(utf8Length(capped), kMaxOutsideText);
    EXPECT_TRUE(capped.ends_with("a\u2026"));
}

TEST(UTF16, KeepingLoneSurrogatesRoundTripsEveryName) {
    const std::u16string names[] = {
        u"plain", u"a\u00e7\u00e3o", {u'x', 0xD83D, 0xDE00, u'y'}, {u'l', 0xD800}, {0xDC00, u't'},
        {0xDBFF, 0xDBFF}, {0xDC00, 0xD800}, u"",
    };
    for (const std::u16string& name : names) {
        std::string utf8 = fromUTF16(name, LoneSurrogates::Keep);
        EXPECT_EQ(utf16(utf8, LoneSurrogates::Keep), name) << utf8;
        std::wstring wide(name.begin(), name.end());
        EXPECT_EQ(widen(narrow(wide, LoneSurrogates::Keep), LoneSurrogates::Keep), wide) << utf8;
    }
}

TEST(UTF16, LoneSurrogatesAreKeptOrReplacedAndNothingElseChanges) {
    struct Case {
        std::u16string units;
        std::string kept, replaced;
    };
    const Case toUTF8[] = {
        {{u'x', 0xD83D, 0xDE00, u'y'}, "x\xF0\x9F\x98\x80y", "x\xF0\x9F\x98\x80y"},  // a pair is one code point
        {{u'a', 0xD800}, "a\xED\xA0\x80", "a\xEF\xBF\xBD"},
        {{0xDC00, 0xD800}, "\xED\xB0\x80\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // wrong order: no pair
    };
    for (const Case& c : toUTF8) {
        EXPECT_EQ(fromUTF16(c.units, LoneSurrogates::Keep), c.kept);
        EXPECT_EQ(fromUTF16(c.units, LoneSurrogates::Replace), c.replaced);
    }
    // What a kept surrogate writes is not valid UTF-8 for the rest of the program.
    EXPECT_EQ(validUTF8("a\xED\xA0\x80"), "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");

    struct Back {
        std::string utf8;
        std::u16string kept, replaced;
    };
    const char16_t bad = 0xFFFD;
    const Back toUnits[] = {
        {"\xED\xA0\x80", {0xD800}, {bad, bad, bad}},
        {"\xC0\x80", {bad, bad}, {bad, bad}},                          // overlong: never a code point
        {"\xF4\x90\x80\x80", {bad, bad, bad, bad}, {bad, bad, bad, bad}},  // beyond U+10FFFF
        {"\xED\xA0", {bad, bad}, {bad, bad}},                          // cut short
        {"\xE2\x80\x94", {0x2014}, {0x2014}},
    };
    for (const Back& c : toUnits) {
        EXPECT_EQ(utf16(c.utf8, LoneSurrogates::Keep), c.kept) << c.utf8;
        EXPECT_EQ(utf16(c.utf8, LoneSurrogates::Replace), c.replaced) << c.utf8;
    }
}

}  // namespace
}  // namespace qv
