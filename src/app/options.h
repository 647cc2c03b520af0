#pragma once
// The command line: 14 options, one or two leading dashes, values after "="
// or in the next argument, switches set bare or with =true/=false. The
// program takes no other words: one is refused, named, rather than ignored
// together with every option after it.
#include <chrono>
#include <string>
#include <vector>

#include "base/error.h"

namespace qv {

using Duration = std::chrono::nanoseconds;

struct Options {
    std::string Output;    // -o
    std::string JSON;      // -json
    bool NoOpen = false;   // -no-open
    std::string Render;    // -render
    Duration Timeout = std::chrono::seconds(60);
    bool Verbose = false;  // -v
    bool Folders = false;  // -pastas
    bool Used = false;     // -usado
    bool Stress = false;   // -temperatura
    Duration StressDuration = std::chrono::seconds(60);
    bool NoFolders = false;  // -sem-pastas
    Duration FoldersLimit = std::chrono::seconds(900);
    bool Version = false;
    bool Anonymous = false;  // -anonimo
};

struct ParsedCommandLine {
    enum class Outcome { Run, Help, Invalid };
    Outcome outcome = Outcome::Run;
    Options options;
    std::string message;  // what was wrong, for Invalid
};

ParsedCommandLine parseCommandLine(const std::vector<std::string>& args);
// The option list, sorted by name, as printed for -h and after an error.
std::string optionList();

// "90s", "1m30s", "500ms", "1.5h": decimal numbers each followed by a unit.
Result<Duration> parseDuration(std::string_view text);
// The shortest unit-letter form: "1m0s", "15m0s", "500ms", "0s".
std::string formatDuration(Duration d);

}  // namespace qv
