#pragma once
// Bytes from the operating system's cryptographic random source, for secrets
// (the key a report page keeps its buyer's notes with).
#include <cstddef>

#include "base/error.h"

namespace qv {

// Fills the n bytes at out; an error when the system gives none.
Error secureRandom(void* out, std::size_t n);

}  // namespace qv
