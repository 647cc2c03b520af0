#pragma once
// One run of the program, from the command line to the exit code.
#include <string>
#include <vector>

#include "app/console.h"
#include "platform/platform.h"

namespace qv {

class StressSensor;
class StressClock;

struct RunEnvironment {
    Console& console;
    Platform& platform;
    // The temperature test's readings and time; unset, the system's sensor
    // and the real clock.
    StressSensor* stressSensor = nullptr;
    StressClock* stressClock = nullptr;
};

// args excludes the program's own name.
int runProgram(const std::vector<std::string>& args, RunEnvironment& env);

// Prints the fatal line, pauses a console window of the program's own, and
// gives the exit code; nothing after it runs.
int fail(Console& console, const Error& err);

}  // namespace qv
