#pragma once
// UTF-16 whatever the width of wchar_t, for structures that Windows reads.
#include <string>
#include <string_view>

namespace qv {

std::u16string utf16(std::string_view utf8);
std::string fromUTF16(std::u16string_view text);

}  // namespace qv
