#pragma once
// The command line as UTF-8 texts, without the program's own name.
#include <string>
#include <vector>

namespace qv {

std::vector<std::string> commandLineArguments(int argc, char** argv);

}  // namespace qv
