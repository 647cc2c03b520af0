// The analysis pass as a whole: the order of its steps and the guards that
// keep one failing step from costing the report.
#include <functional>
#include <optional>

#include "analysis/analysis.h"
#include "collect/collector.h"
#include "collect/summary.h"

namespace qv {

namespace {

// Runs step; a fault escaping it is returned as its text.
std::optional<std::string> guarded(const std::function<void()>& step) {
    try {
        step();
        return std::nullopt;
    } catch (...) {
        return faultText(std::current_exception());
    }
}

}  // namespace

void Analyze(Report& report) {
    inferVirtualization(report);
    if (auto fault = guarded([&] { analyzeUpgrades(report); }))
        report.Notes.push_back("análise de upgrades: falha interna: " + *fault);
    // The purchase checks read the Windows 11 and temperature verdicts, so the
    // three share one guard and stop together.
    if (auto fault = guarded([&] {
            report.Windows11 = win11Readiness(report);
            analyzeStress(report);
            analyzePurchase(report);
        }))
        report.Notes.push_back("análise do Windows 11: falha interna: " + *fault);
    report.Summary = buildSummary(report);
}

}  // namespace qv
