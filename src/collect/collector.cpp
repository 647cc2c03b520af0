/*
 * Runs the collectors one after another over a single report and keeps what they throw inside the
 * run. CollectAll times each runCollector call, which turns a thrown fault into an Error through
 * faultText, and records a diagnostic before it looks at the context. The analysis comes last,
 * also after a cut.
 */
#include "collect/collector.h"

#include <chrono>

namespace qv {

namespace {

// The report's readers learn of the cut from this note, the console from
// collectionInterrupted: one text serves both.
constexpr std::string_view kInterruptedNote = "coleta interrompida: ";

}  // namespace

std::string faultText(std::exception_ptr fault) {
    try {
        // Rethrowing is how the content of an exception_ptr is reached; fault must not be null.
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

Error runCollector(const Context& ctx, Collector& collector, Report& report) {
    try {
        return collector.Collect(ctx, report);
    } catch (...) {
        return Error("falha interna do coletor: " + faultText(std::current_exception()));
    }
}

Report CollectAll(const Context& ctx, const std::string& toolName, const std::string& version,
                  const CollectorList& collectors, const AnalysisStep& analyze) {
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
        // Tested after the diagnostic is stored, so the last diagnostic names the collector where
        // the run stopped. The first collector runs even if the deadline has already passed.
        if (Error late = ctx.err()) {
            report.Notes.push_back(std::string(kInterruptedNote) + late.message());
            break;
        }
    }
    if (analyze) analyze(report);
    return report;
}

bool collectionInterrupted(const Report& report) {
    // Compares only the fixed start, since the context's message follows it.
    for (const std::string& note : report.Notes)
        if (std::string_view(note).substr(0, kInterruptedNote.size()) == kInterruptedNote) return true;
    return false;
}

}  // namespace qv
