#pragma once
// The last-resort guard: a fault that escapes everything else (an uncaught
// exception, an access violation) still ends as the program's fatal line.
#include <string>

namespace qv {

// Called once with "falha inesperada: <fault>\n\n<stack trace>"; must not return.
using FaultHandler = void (*)(const std::string& message);

void installLastResortGuard(FaultHandler handler);

// Frames of the calling thread, one per line, innermost first.
std::string stackTrace();

// Shared by the per-system parts: builds the message and hands it on.
[[noreturn]] void reportFault(const std::string& fault);

}  // namespace qv
