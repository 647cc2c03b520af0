#pragma once
// Small text helpers shared by every subsystem. Texts are UTF-8 std::string;
// the Windows side converts at its boundary with the helpers below.
#include <string>
#include <string_view>
#include <vector>

#include "base/utf16.h"

namespace qv {

std::string trimSpace(std::string_view s);
// The last element of a path with either separator (C:\x\a.exe -> a.exe);
// also the name in DOMAIN\name.
std::string lastPathElement(std::string_view path);
std::string toLowerASCII(std::string_view s);
std::string toUpperASCII(std::string_view s);
// Only a-z change, whatever the program's locale is.
char toUpperASCII(char c);
bool equalFoldASCII(std::string_view a, std::string_view b);
bool startsWith(std::string_view s, std::string_view prefix);
bool endsWith(std::string_view s, std::string_view suffix);
bool containsFold(std::string_view haystack, std::string_view needle);
std::vector<std::string> splitFields(std::string_view s);  // split on runs of white space
std::string join(const std::vector<std::string>& parts, std::string_view sep);
// Joins items as a sentence: "a", "a e b", "a, b e c".
std::string joinSentence(const std::vector<std::string>& parts);
// Length in bytes of the valid UTF-8 sequence starting at s[i], 0 when invalid.
size_t utf8SequenceLength(std::string_view s, size_t i);
// Appends one code point (at most U+10FFFF) encoded as UTF-8.
void appendUTF8(std::string& out, unsigned long cp);
// Number of Unicode code points in a UTF-8 text (invalid bytes count as one each).
size_t utf8Length(std::string_view s);
// Replaces invalid UTF-8 sequences by U+FFFD so that every text is valid UTF-8.
std::string validUTF8(std::string_view s);
// At most maxChars code points: a longer text keeps its first maxChars - 1,
// never cut inside a UTF-8 sequence, and ends in "…" (invalid bytes count as
// one code point each).
std::string capText(std::string_view s, size_t maxChars);
// The longest text the program keeps of any text it reads from the system
// (registry, WMI, firmware, process and file names).
inline constexpr size_t kMaxOutsideText = 1024;

// UTF-8 -> UTF-16 (wchar_t on Windows) and back; UTF-32 where wchar_t is wider.
std::wstring widen(std::string_view utf8, LoneSurrogates lone = LoneSurrogates::Replace);
std::string narrow(std::wstring_view wide, LoneSurrogates lone = LoneSurrogates::Replace);

}  // namespace qv
