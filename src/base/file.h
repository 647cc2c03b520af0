#pragma once
// Files named by UTF-8 paths, with the system's own error texts.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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

// Writes a new file as replaceFile does, but never over anything: the
// finished file is moved, in one step that refuses an existing name, onto the
// first of names that nothing holds at that moment. Two writers racing for the
// same names therefore keep two files, and no empty placeholder is ever left
// behind. All names lie in one folder. Gives the index of the name taken;
// when every one is taken: "gravar %s: ..." naming the first.
Result<size_t> writeNewFile(const std::vector<std::string>& names, int mode,
                            const std::function<Error(Writer&)>& produce);

// What replaceFile or writeNewFile would meet at path, found before anything
// is written: path is a folder, its folder is missing or not a folder, or the
// folder refuses the new file (made the same way both make theirs, and
// removed at once).
Error checkReplaceable(const std::string& path);

// Reads a whole file; the error names the path.
Result<std::string> readFile(const std::string& path);

// Creates and removes a probe file named ".quorvex-teste-*" in folder.
bool canCreateFileIn(const std::string& folder);

}  // namespace qv
