/*
 * Translates between the enumeration and its JSON words through one table, falling back to Unknown
 * in both directions.
 */
#include "model/presence.h"

#include <array>
#include <cstddef>

namespace qv {

namespace {

constexpr std::array<std::string_view, 3> kWords{"unknown", "absent", "present"};
static_assert(static_cast<std::size_t>(Presence::Present) + 1 == kWords.size());

}  // namespace

std::string_view presenceWord(Presence presence) {
    auto i = static_cast<std::size_t>(presence);
    // A value cast from outside the enumeration lands here; entry 0 is the word of Unknown.
    return i < kWords.size() ? kWords[i] : kWords[0];
}

Presence presenceOfWord(std::string_view word) {
    for (std::size_t i = 0; i < kWords.size(); ++i)
        if (kWords[i] == word) return static_cast<Presence>(i);
    return Presence::Unknown;
}

}  // namespace qv
