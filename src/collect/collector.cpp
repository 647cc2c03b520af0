#include "collect/collector.h"

#include <chrono>
#include <exception>
#include <functional>

#include "analysis/analysis.h"
#include "collect/summary.h"
#include "collectors/system.h"

namespace qv {

namespace {

// The fault's value in its plain text form.
std::string faultText(std::exception_ptr fault) {
    try {
        std::rethrow_exception(fault);
    } catch (const std::exception& e) {
        return e.what();
    } catch (const char* s) {
        return s;
    } catch (const std::string& s) {
        return s;
    } catch (...) {
        return "exceção desconhecida";
    }
}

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

Error runCollector(const Context& ctx, Collector& collector, Report& report) {
    try {
        return collector.Collect(ctx, report);
    } catch (...) {
        return Error("falha interna do coletor: " + faultText(std::current_exception()));
    }
}

Report CollectAll(const Context& ctx, const std::string& toolName, const std::string& version,
                  const CollectorList& collectors) {
    Report report = NewReport(toolName, version);
    for (const auto& collector : collectors) {
        auto start = std::chrono::steady_clock::now();
        Error err = runCollector(ctx, *collector, report);
        auto elapsed = std::chrono::steady_clock::now() - start;
        Diagnostic d;
        d.Collector = collector->Name();
        d.DurationMs = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
        if (err) {
            d.Error = err.message();
            report.Notes.push_back(d.Collector + ": " + err.message());
        }
        report.Diagnostics.push_back(d);
        if (Error late = ctx.err()) {
            report.Notes.push_back("coleta interrompida: " + late.message());
            break;
        }
    }
    Analyze(report);
    return report;
}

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
