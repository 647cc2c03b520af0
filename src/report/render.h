#pragma once
// The report as one self-contained HTML file: the embedded page with the
// report's JSON inside it, and the file name proposed for it.
#include <ctime>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/writer.h"
#include "model/report.h"

namespace qv {

// Parses the embedded page once. Called at program start so that a broken
// page stops the program before any collection; Render reuses the result.
Error prepareTemplate();

// Writes the page for the report, stamped with the current local time.
Error Render(Writer& out, const Report& report);
// Same, stamped with the given local time.
Error Render(Writer& out, const Report& report, const std::tm& now);

// "relatorio-<host>-<yyyy-mm-dd_hhmm>.html", the host reduced to safe characters.
std::string DefaultFilename(const Report& report, const std::tm& localTime);

// Replaces exactly & ' < > " by their entities.
std::string htmlEscape(std::string_view s);

// The local calendar time of t.
std::tm localTime(std::time_t t);

// The page as shipped, before substitution.
std::string_view embeddedTemplate();

}  // namespace qv
