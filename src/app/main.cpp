// The program's entry: the guard, the arguments as UTF-8, one run.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/arguments.h"
#include "app/console.h"
#include "app/guard.h"
#include "app/run.h"
#include "base/error.h"

namespace {

[[noreturn]] void fatal(const std::string& message) {
    qv::fail(qv::systemConsole(), qv::Error(message));
    std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    qv::installLastResortGuard(fatal);
    std::vector<std::string> args = qv::commandLineArguments(argc, argv);
    qv::RunEnvironment env{qv::systemConsole(), qv::realPlatform()};
    return qv::runProgram(args, env);
}
