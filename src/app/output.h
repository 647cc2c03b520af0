#pragma once
// Where the report goes and how it is read back.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/options.h"
#include "base/error.h"
#include "model/report.h"

namespace qv {

// The first writable of: the program's folder, the working folder, the home
// folder; nothing when none is.
std::optional<std::string> writableOutputDir();
bool writable(const std::string& folder);

// The files the command line names, checked before any work so that a run
// never ends in a file it cannot write: -o and -json must be two files, -o
// must not replace the report that -render reads, and each must be a file in
// a folder that accepts new files. The error is the message for the user.
Error checkOutputFiles(const Options& options);

// path, then the same name with -2, -3, ... before its extension: count
// names in all.
std::vector<std::string> numberedNames(const std::string& path, int count);

// An explicit path replaces what is there; a default name never does.
Error writeHTML(const std::string& path, const Report& report);
// The first free name of names; gives the one taken.
Result<std::string> writeNewHTML(const std::vector<std::string>& names, const Report& report);
Error writeJSON(const std::string& path, const Report& report);
Result<Report> loadReport(const std::string& path);
std::string absolutePath(const std::string& path);

// Per-system parts.
std::optional<std::string> executablePath();  // symbolic links resolved where possible
std::optional<std::string> homeDir();
Error openInBrowser(const std::string& absolutePath);

// Whether a and b name one file: the same full path, letter case ignored
// where the system ignores it, or one file reached by two paths (links, short
// names), or, for a file still to be made, the same name in one folder so
// reached.
bool sameFile(const std::string& a, const std::string& b);

// Per-system parts of sameFile.
// The full path as the system resolves it: the working folder, "." and "..",
// either separator, and whatever else the system drops (on Windows, trailing
// dots and blanks).
std::string fullPath(const std::string& path);
// Two full paths, or two names, that the system takes as the same text.
bool samePathText(const std::string& a, const std::string& b);
// The volume and the file's number on it; nothing when path leads nowhere.
std::optional<std::pair<std::uint64_t, std::uint64_t>> fileIdentity(const std::string& path);

}  // namespace qv
