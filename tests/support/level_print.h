#pragma once
// Test failures name a level or a presence by its report word rather than by
// its bytes.
#include <ostream>

#include "model/level.h"
#include "model/presence.h"

namespace qv {

inline void PrintTo(Level level, std::ostream* os) {
    *os << "Level(\"" << levelWord(level) << "\")";
}

inline void PrintTo(Presence presence, std::ostream* os) {
    *os << "Presence(\"" << presenceWord(presence) << "\")";
}

}  // namespace qv
