#pragma once
// The closing summary of the machine on the console, and the per-collector
// lines: all of them with -v, otherwise those that failed when the run left
// notes.
#include "app/console.h"
#include "model/report.h"

namespace qv {

void printSummary(Console& console, const Report& report, bool verbose);

}  // namespace qv
