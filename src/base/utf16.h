#pragma once
// UTF-16 whatever the width of wchar_t, for structures that Windows reads.
#include <string>
#include <string_view>

namespace qv {

// What the conversions do with a surrogate that is not half of a pair.
// Windows file names may hold one; a name that must name the same file again
// keeps it as its own three-byte sequence (WTF-8) in both directions. Every
// other text replaces it by U+FFFD, as strict UTF-8 wants.
enum class LoneSurrogates { Replace, Keep };

std::u16string utf16(std::string_view utf8, LoneSurrogates lone = LoneSurrogates::Replace);
std::string fromUTF16(std::u16string_view text, LoneSurrogates lone = LoneSurrogates::Replace);

}  // namespace qv
