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
#include "collect/collector.h"
#include "collectors/all.h"
#include "report/anonymous.h"
#include "report/render.h"

namespace qv {

namespace {

enum class Mode { Inventory = 0, InventoryAndFolders = 1, Purchase = 2 };

// The first rule that applies wins; the user is asked only when no option
// decides and there is something to scan.
Mode chooseMode(const Options& o, const std::vector<Root>& roots, Console& console) {
    if (o.Used) return Mode::Purchase;
    if (o.Folders) return Mode::InventoryAndFolders;
    if (o.NoFolders || o.Stress || roots.empty()) return Mode::Inventory;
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

Result<Report> collect(const Options& o, RunEnvironment& env) {
    std::vector<Root> roots = LocalRoots(env.platform.volumes);
    markTableRoots(roots, env.platform.rawVolumes.unavailable().empty());
    Mode mode = chooseMode(o, roots, env.console);
    bool stress = mode == Mode::Purchase || o.Stress;
    // The deadline starts after the mode is known, so the time the user spends
    // answering does not count against the collection.
    Context ctx = Context::withTimeout(o.Timeout);
    env.console.out("Coletando informações do computador...\n");
    CollectorList collectors = makeCollectors(env.platform);
    Report report = CollectAll(ctx, kToolName, kToolVersion, collectors, Analyze);
    if (mode == Mode::Purchase) report.Tool.Mode = "usado";
    if (mode == Mode::InventoryAndFolders) report.Folders = scanFolders(env.console, env.platform, roots, Context::withTimeout(o.FoldersLimit));
    if (stress) report.Stress = temperatureTest(o, env);
    // Again, so that the verdicts and the summary see the scan and the test.
    Analyze(report);
    return report;
}

int output(const Options& o, Report& report, bool rendering, RunEnvironment& env) {
    Console& con = env.console;
    // Last, so that the analysis saw the real facts; every file written gets the copy.
    if (o.Anonymous)
        if (Error err = anonymize(report)) return fail(con, err);
    std::string path = o.Output;
    if (path.empty()) {
        std::string name = DefaultFilename(report, localTime(std::time(nullptr)));
        path = fromPath(toPath(outputDir()) / toPath(name));
    }
    if (Error err = writeHTML(path, report)) return fail(con, err);
    std::string absolute = absolutePath(path);
    con.out("Relatório salvo em: " + absolute + "\n");
    if (!o.JSON.empty()) {
        if (Error err = writeJSON(o.JSON, report)) return fail(con, err);
        con.out("JSON gravado: " + o.JSON + "\n");
    }
    printSummary(con, report, o.Verbose);
    if (!o.NoOpen && !rendering) {
        if (Error err = openInBrowser(absolute))
            con.out("\nAbra o arquivo acima no navegador para ver o relatório. (" + err.message() + ")\n");
        else
            con.out("\nAbrindo o relatório no navegador...\n");
    }
    pauseIfDoubleClicked(con);
    return 0;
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
    if (Error err = prepareTemplate()) return fail(con, err);
    if (Error err = preparePersonalTable()) return fail(con, err);
    if (!o.Render.empty()) {
        auto loaded = loadReport(o.Render);
        if (!loaded.ok()) return fail(con, loaded.error());
        Analyze(*loaded);
        return output(o, *loaded, true, env);
    }
    auto report = collect(o, env);
    if (!report.ok()) return fail(con, report.error());
    return output(o, *report, false, env);
}

}  // namespace qv
