// The program's entry: the guard, the arguments as UTF-8, one run.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/console.h"
#include "app/guard.h"
#include "app/run.h"
#include "base/error.h"
#include "base/text.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace {

[[noreturn]] void fatal(const std::string& message) {
    qv::fail(qv::systemConsole(), qv::Error(message));
    std::_Exit(1);
}

std::vector<std::string> arguments(int argc, char** argv) {
    std::vector<std::string> args;
#ifdef _WIN32
    (void)argc;
    (void)argv;
    // The wide command line is the only one that keeps every character.
    int n = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
    for (int i = 1; wide && i < n; ++i) args.push_back(qv::narrow(wide[i]));
    LocalFree(wide);
#else
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
#endif
    return args;
}

}  // namespace

int main(int argc, char** argv) {
    qv::installLastResortGuard(fatal);
    std::vector<std::string> args = arguments(argc, argv);
    qv::RunEnvironment env{qv::systemConsole(), qv::realPlatform()};
    return qv::runProgram(args, env);
}
