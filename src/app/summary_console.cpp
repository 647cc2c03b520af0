/*
 * Builds the closing summary as one text and writes it with a single call. Each hardware line is
 * first checked against the collectors' diagnostics, so that a fact the deadline prevented is
 * marked as not collected. Optional lines appear only when their section has content, and the
 * diagnostics come last.
 */
#include "app/summary_console.h"

#include <algorithm>

#include "base/format.h"
#include "collect/collector.h"
#include "report/anonymous.h"

namespace qv {

namespace {

std::string foldersLine(const FoldersSection& f) {
    std::string line = qv::sprintf("  Pastas:   %d volume(s) analisado(s) em %.0f s", static_cast<int>(f.Roots.size()),
                                   f.DurationSeconds);
    // Sizes add up as double and print in decimal units: hints of 1,500,000,000 and 1,000,000,000
    // bytes give 2.5 GB. Without hints the line ends after the duration.
    if (!f.Hints.empty()) {
        double bytes = 0;
        for (const FolderHint& h : f.Hints) bytes += static_cast<double>(h.Size);
        line += qv::sprintf(" · %.1f GB em pastas que costumam dar para limpar", bytes / 1e9);
    }
    return line + "\n";
}

std::string diagnosticLine(const Diagnostic& d) {
    std::string outcome = d.Error.empty() ? std::string("ok") : "erro: " + d.Error;
    return qv::sprintf("  [%-20s] %4lld ms  %s\n", d.Collector.c_str(), static_cast<long long>(d.DurationMs),
                       outcome.c_str());
}

// A line's facts come from one collector; when the deadline cut the run
// before it, its defaults (a zero, "não coletado nesta versão") would pass for
// findings.
bool neverReached(const Report& report, std::string_view collector) {
    // In a run that was not cut short, a missing collector is not blamed on the deadline.
    if (!collectionInterrupted(report)) return false;
    // An entry that carries an error still counts as reached; only a missing entry makes the line
    // say it was cut.
    return std::none_of(report.Diagnostics.begin(), report.Diagnostics.end(),
                        [&](const Diagnostic& d) { return d.Collector == collector; });
}

constexpr const char* kCut = "não coletado (tempo esgotado)";

}  // namespace

void printSummary(Console& console, const Report& report, bool verbose) {
    const Summary& s = report.Summary;
    std::string text = "\n";
    // The conditional yields a temporary string, which this const reference keeps alive to the end
    // of the function.
    const std::string& machine = report.Tool.Anonymous ? std::string(kAnonymousName) : s.Hostname;
    text += qv::sprintf("  Máquina:  %s (%s)\n", machine.c_str(), s.OS.c_str());
    if (neverReached(report, "cpu"))
        text += qv::sprintf("  CPU:      %s\n", kCut);
    else
        text += qv::sprintf("  CPU:      %s — %s\n", s.CPU.c_str(), s.CPUDetail.c_str());
    // Binary units here: 17,179,869,184 bytes print as 16.0 GiB.
    if (neverReached(report, "memoria"))
        text += qv::sprintf("  RAM:      %s\n", kCut);
    else
        text += qv::sprintf("  RAM:      %.1f GiB — %s\n", static_cast<double>(s.MemoryTotalBytes) / (1ull << 30),
                            s.MemoryDetail.c_str());
    if (neverReached(report, "armazenamento"))
        text += qv::sprintf("  Discos:   %s\n", kCut);
    else
        text += qv::sprintf("  Discos:   %s — %s\n", s.Storage.c_str(), s.StorageDetail.c_str());
    text += qv::sprintf("  GPU:      %s\n", neverReached(report, "gpu") ? kCut : s.GPU.c_str());
    if (!s.Upgrades.empty()) text += qv::sprintf("  Upgrades: %s\n", s.Upgrades.c_str());
    if (!s.Win11.empty()) text += qv::sprintf("  Windows 11: %s\n", s.Win11.c_str());
    if (!s.Stress.empty()) text += qv::sprintf("  Temperatura: %s (%s)\n", s.Stress.c_str(), s.StressDetail.c_str());
    if (report.Folders.Status.empty() && !report.Folders.Roots.empty()) text += foldersLine(report.Folders);
    if (verbose || !report.Notes.empty()) {
        text += "\n";
        // Notes without a failed collector add just the blank line, unless verbose is set.
        for (const Diagnostic& d : report.Diagnostics)
            if (verbose || !d.Error.empty()) text += diagnosticLine(d);
    }
    console.out(text);
}

}  // namespace qv
