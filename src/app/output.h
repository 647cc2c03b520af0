#pragma once
// Where the report goes and how it is read back.
#include <optional>
#include <string>

#include "base/error.h"
#include "model/report.h"

namespace qv {

// The first writable of: the program's folder, the working folder, the home
// folder; "." when none is.
std::string outputDir();
bool writable(const std::string& folder);
Error writeHTML(const std::string& path, const Report& report);
Error writeJSON(const std::string& path, const Report& report);
Result<Report> loadReport(const std::string& path);
std::string absolutePath(const std::string& path);

// Per-system parts.
std::optional<std::string> executablePath();  // symbolic links resolved where possible
std::optional<std::string> homeDir();
Error openInBrowser(const std::string& absolutePath);

}  // namespace qv
