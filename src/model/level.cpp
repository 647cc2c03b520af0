#include "model/level.h"

#include <array>
#include <cstddef>

namespace qv {

namespace {

// Indexed by the enumerator, so the table and the enumeration cannot drift:
// adding a level without its word fails the size check.
constexpr std::array<std::string_view, 7> kWords{"", "ok", "fix", "warn", "no", "unknown", "limited"};
static_assert(static_cast<std::size_t>(Level::Limited) + 1 == kWords.size());

}  // namespace

std::string_view levelWord(Level level) {
    auto i = static_cast<std::size_t>(level);
    return i < kWords.size() ? kWords[i] : kWords[static_cast<std::size_t>(Level::Unknown)];
}

Level levelOfWord(std::string_view word) {
    for (std::size_t i = 0; i < kWords.size(); ++i)
        if (kWords[i] == word) return static_cast<Level>(i);
    return Level::Unknown;
}

}  // namespace qv
