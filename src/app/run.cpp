#include "app/run.h"

#include <ctime>

#include "app/folder_scan.h"
#include "app/mode.h"
#include "app/options.h"
#include "app/output.h"
#include "app/stress_console.h"
#include "app/summary_console.h"
#include "analysis/analysis.h"
#include "base/context.h"
#include "base/file.h"
#include "base/format.h"
#include "collect/collector.h"
#include "collectors/all.h"
#include "report/anonymous.h"
#include "report/render.h"

namespace qv {

namespace {

enum class Mode { Inventory = 0, InventoryAndFolders = 1, Purchase = 2 };

// The first rule that applies wins; the user is asked only when no option
// decides and there is something to scan.
Mode chooseMode(const Options& o, std::vector<Root>& roots, RawVolumes& raw, Console& console) {
    if (o.Used) return Mode::Purchase;
    if (o.Folders) return Mode::InventoryAndFolders;
    if (o.NoFolders || o.Stress || roots.empty()) return Mode::Inventory;
    // Only the question's estimate needs to know which roots are read
    // through their table, so only then are the volumes asked.
    markTableRoots(roots, raw, kVolumeWait);
    return static_cast<Mode>(askMode(console, Question(roots)));
}

StressTest temperatureTest(const Options& o, RunEnvironment& env) {
    std::unique_ptr<StressSensor> own;
    StressSensor* sensor = env.stressSensor;
    if (!sensor) {
        own = systemStressSensor(env.platform);
        sensor = own.get();
    }
    StressClock& clock = env.stressClock ? *env.stressClock : steadyStressClock();
    return runTemperatureTest(env.console, o.StressDuration, *sensor, clock);
}

// Reports of the same machine in the same minute share a default name; each
// later one takes the next number instead of replacing the earlier report.
constexpr int kDefaultNames = 100;

void sayWhereTheDeadlineCut(Console& console, const Report& report, size_t collectors) {
    if (!collectionInterrupted(report) || report.Diagnostics.empty()) return;
    console.out(qv::sprintf("tempo esgotado: a coleta parou em %s (coletor %zu de %zu), aumente -timeout\n",
                            report.Diagnostics.back().Collector.c_str(), report.Diagnostics.size(), collectors));
}

Result<Report> collect(const Options& o, RunEnvironment& env) {
    std::vector<Root> roots = LocalRoots(env.platform.volumes);
    Mode mode = chooseMode(o, roots, env.platform.rawVolumes, env.console);
    bool stress = mode == Mode::Purchase || o.Stress;
    // The deadline starts after the mode is known, so the time the user spends
    // answering does not count against the collection.
    Context ctx = Context::withTimeout(o.Timeout);
    env.console.out("Coletando informações do computador...\n");
    CollectorList collectors = makeCollectors(env.platform);
    Report report = CollectAll(ctx, kToolName, kToolVersion, collectors, Analyze);
    sayWhereTheDeadlineCut(env.console, report, collectors.size());
    if (mode == Mode::Purchase) report.Tool.Mode = "usado";
    if (mode == Mode::InventoryAndFolders) report.Folders = scanFolders(env.console, env.platform, roots, Context::withTimeout(o.FoldersLimit));
    if (stress) report.Stress = temperatureTest(o, env);
    // Again, so that the verdicts and the summary see the scan and the test.
    Analyze(report);
    return report;
}

// folder: where a report without -o goes.
int output(const Options& o, Report& report, bool rendering, const std::string& folder, RunEnvironment& env) {
    Console& con = env.console;
    // Last, so that the analysis saw the real facts; every file written gets the copy.
    if (o.Anonymous)
        if (Error err = anonymize(report)) return fail(con, err);
    std::string path = o.Output;
    if (path.empty()) {
        std::string name = DefaultFilename(report, localTime(std::time(nullptr)));
        std::vector<std::string> names = numberedNames(fromPath(toPath(folder) / toPath(name)), kDefaultNames);
        // Nor may the new report take the name that -json is about to replace.
        if (!o.JSON.empty())
            std::erase_if(names, [&](const std::string& n) { return sameFile(n, o.JSON); });
        auto taken = writeNewHTML(names, report);
        if (!taken.ok()) return fail(con, taken.error());
        path = *taken;
    } else if (Error err = writeHTML(path, report)) {
        return fail(con, err);
    }
    std::string absolute = absolutePath(path);
    con.out("Relatório salvo em: " + absolute + "\n");
    int code = 0;
    if (!o.JSON.empty()) {
        // The report itself is safe on disk: the run still shows and opens it,
        // and only the exit code tells a script that the JSON is missing.
        if (Error err = writeJSON(o.JSON, report)) {
            con.err("erro: " + err.message() + "\n");
            con.out("O relatório HTML foi salvo; só o arquivo JSON não pôde ser gravado.\n");
            code = 1;
        } else {
            con.out("JSON gravado: " + absolutePath(o.JSON) + "\n");
        }
    }
    printSummary(con, report, o.Verbose);
    if (!o.NoOpen && !rendering) {
        if (Error err = openInBrowser(absolute))
            con.out("\nAbra o arquivo acima no navegador para ver o relatório. (" + err.message() + ")\n");
        else
            con.out("\nAbrindo o relatório no navegador...\n");
    }
    pauseIfDoubleClicked(con);
    return code;
}

}  // namespace

int fail(Console& console, const Error& err) {
    console.err("erro: " + err.message() + "\n");
    pauseIfDoubleClicked(console);
    return 1;
}

int runProgram(const std::vector<std::string>& args, RunEnvironment& env) {
    Console& con = env.console;
    ParsedCommandLine cmd = parseCommandLine(args);
    if (cmd.outcome == ParsedCommandLine::Outcome::Help) {
        con.out(optionList());
        return 0;
    }
    if (cmd.outcome == ParsedCommandLine::Outcome::Invalid) {
        con.err(cmd.message + "\n" + optionList());
        return 2;
    }
    const Options& o = cmd.options;
    if (o.Version) {
        con.out(std::string(kToolName) + " " + kToolVersion + "\n");
        return 0;
    }
    // Before any question or collection: a run must not end, a minute or
    // fifteen later, in a file it could never write.
    if (Error err = checkOutputFiles(o)) {
        con.err(err.message() + "\n");
        return 2;
    }
    std::string folder;
    if (o.Output.empty()) {
        auto found = writableOutputDir();
        if (!found)
            return fail(con, Error("nenhuma pasta aceita o relatório (nem a do programa, nem a atual, nem a do "
                                   "usuário); indique onde gravá-lo com -o"));
        folder = *found;
    }
    if (Error err = prepareTemplate()) return fail(con, err);
    if (Error err = preparePersonalTable()) return fail(con, err);
    if (!o.Render.empty()) {
        auto loaded = loadReport(o.Render);
        if (!loaded.ok()) return fail(con, loaded.error());
        Analyze(*loaded);
        return output(o, *loaded, true, folder, env);
    }
    auto report = collect(o, env);
    if (!report.ok()) return fail(con, report.error());
    return output(o, *report, false, folder, env);
}

}  // namespace qv
