#pragma once
// Files named by UTF-8 paths, with the system's own error texts.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "base/error.h"
#include "base/writer.h"

namespace qv {

std::filesystem::path toPath(const std::string& utf8);
std::string fromPath(const std::filesystem::path& p);

// The system's description of the last error of the calling thread.
std::string lastSystemError();

// Writes path so that it is either replaced whole or left as it was: produce
// writes into a new file beside it (".quorvex-gravando-*"), which is flushed
// to stable storage and only then moved over path. On any failure the new
// file is removed. mode: permission bits on systems that have them (before
// the process mask). Errors name path, never the file beside it: "criar %s:
// ..." when the file cannot be made, "gravar %s: ..." when a write or the
// move fails; an error of produce is returned unchanged.
Error replaceFile(const std::string& path, int mode, const std::function<Error(Writer&)>& produce);

// Reads a whole file; the error names the path.
Result<std::string> readFile(const std::string& path);

// Creates and removes a probe file named ".quorvex-teste-*" in folder.
bool canCreateFileIn(const std::string& folder);

}  // namespace qv
