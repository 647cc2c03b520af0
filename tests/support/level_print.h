#pragma once
// Test failures name a level by its report word rather than by its bytes.
#include <ostream>

#include "model/level.h"

namespace qv {

inline void PrintTo(Level level, std::ostream* os) {
    *os << "Level(\"" << levelWord(level) << "\")";
}

}  // namespace qv
