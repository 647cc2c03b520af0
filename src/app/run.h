#pragma once
// One run of the program, from the command line to the exit code.
#include <string>
#include <vector>

#include "app/console.h"
#include "platform/platform.h"

namespace qv {

struct RunEnvironment {
    Console& console;
    Platform& platform;
};

// args excludes the program's own name.
int runProgram(const std::vector<std::string>& args, RunEnvironment& env);

// Prints the fatal line and gives the exit code; nothing after it runs.
int fail(Console& console, const Error& err);

}  // namespace qv
