#pragma once
// The summary: one headline and one detail line per area, for the page's
// cards, the budget text and the console.
#include <string>
#include <utility>

#include "model/report.h"

namespace qv {

// Reads every section of the filled report; the result replaces Summary.
qv::Summary buildSummary(const Report& report);

using SummaryLine = std::pair<std::string, std::string>;  // headline, detail

// An adapter's name without its maker's word ("NVIDIA ", "AMD ", "Intel ", "Intel(R) ").
std::string stripGPUVendor(std::string name);

std::string describeModules(const List<MemoryModule>& modules);
SummaryLine programsSummary(const ProcessesSection& processes);
SummaryLine licenseSummary(const LicenseInfo& license);
SummaryLine upgradesSummary(const Report& report);
SummaryLine win11SummaryLine(const Win11Section& windows11);
SummaryLine stressSummaryLine(const StressTest& stress);

}  // namespace qv
