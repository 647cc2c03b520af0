/*
 * Drives complete runs through runProgram with a scripted console, platform, temperature sensor
 * and clock, while the files are real ones in a temporary folder. A run checks its options and
 * output paths, may ask a question, collects or loads a report with -render, writes the page and
 * the JSON, prints a summary and may wait for Enter. The tests follow that order in the console
 * text and read the JSON back to see what was stored. Exit code 0 means success, 1 a failure while
 * running and 2 a command line refused before any work.
 */
#include "app/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/output.h"
#include "base/file.h"
#include "base/format.h"
#include "collectors/all.h"
#include "base/text.h"
#include "model/json.h"
#include "stress/fakes.h"
#include "support/fake_platform.h"
#include "support/fill.h"
#include "support/recording_console.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// The fake platform, sensor and clock last for the whole test, so what a test sets on them applies
// to all its later runs. The console is replaced on each run.
class RunTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        // The random number keeps test processes running at the same time out of each other's
        // folders.
        dir_ = fs::temp_directory_path() / ("quorvex-run-" + std::to_string(rd()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload does not throw, so a file that cannot be deleted does not turn a
        // finished test into a failure.
        fs::remove_all(dir_, ec);
    }

    std::string path(const std::string& name) const { return fromPath(dir_ / name); }

    void write(const std::string& name, const std::string& content) const {
        // Binary mode keeps Windows from changing line breaks. The stream is a temporary, so it is
        // flushed and closed at the end of this statement, before the program opens the file.
        std::ofstream(dir_ / name, std::ios::binary) << content;
    }

    // A failed read is reported as a test failure, but an empty string is returned so that the
    // remaining checks still run.
    std::string read(const std::string& name) const {
        auto data = readFile(path(name));
        EXPECT_TRUE(data.ok()) << data.error().message();
        return data.ok() ? *data : std::string();
    }

    // input and processes script the console: by default a prompt's console
    // with nothing to read.
    int run(std::vector<std::string> args, std::string input = "", unsigned processes = 2) {
        // Starting afresh means that the output and the line count belong to the latest run only.
        // Anything needed from an earlier run has to be checked before the next call.
        console_ = RecordingConsole();
        console_.input = std::move(input);
        console_.processes = processes;
        RunEnvironment env{console_, fake_.platform, &sensor_, &clock_};
        return runProgram(args, env);
    }

    fs::path dir_;
    FakePlatform fake_;
    RecordingConsole console_;
    testing::FakeStressSensor sensor_;
    testing::FakeStressClock clock_;
};

// The file given to -render does not exist and would end the run with 1, so exit code 0 and an
// empty folder show that -version is handled before the other options take effect.
TEST_F(RunTest, VersionPrintsAndEndsWhateverElseIsGiven) {
    EXPECT_EQ(run({"-json", path("r.json"), "-version", "-render", "nada.json"}), 0);
    EXPECT_EQ(console_.stdout_(), "quorvex 0.5.1\n");
    EXPECT_TRUE(fs::is_empty(dir_));
}

// The same option list goes to the error stream with code 2 after a mistake, but to standard
// output with code 0 when it was asked for.
TEST_F(RunTest, BadCommandLineExitsTwoWithTheListOnTheErrorStream) {
    EXPECT_EQ(run({"-nada"}), 2);
    EXPECT_NE(console_.stderr_().find("-nada"), std::string::npos);
    EXPECT_NE(console_.stderr_().find("-temperatura-tempo"), std::string::npos);
    EXPECT_EQ(console_.stdout_(), "");
    EXPECT_EQ(run({"-h"}), 0);
    EXPECT_NE(console_.stdout_().find("-pastas-tempo"), std::string::npos);
}

TEST_F(RunTest, RenderFailuresEndWithTheFatalLine) {
    write("pagina.html", "<!DOCTYPE html><html><body>relatório</body></html>");
    write("vazio.json", "");
    write("cortado.json", R"({"system":{"hostname":"PC)");
    // An opening bracket followed by 104,857,599 blanks: it begins like JSON but never closes, so
    // the error comes only after a very long input.
    std::string big(100 << 20, ' ');
    big[0] = '[';
    write("grande.json", big);
    // One hundred thousand nested arrays must end in an error message, not in an exhausted stack.
    write("fundo.json", std::string(100000, '['));
    for (const char* name : {"pagina.html", "vazio.json", "cortado.json", "grande.json", "fundo.json"}) {
        EXPECT_EQ(run({"-render", path(name), "-o", path("out.html")}), 1) << name;
        EXPECT_EQ(console_.stderr_().rfind("erro: JSON inválido em " + path(name) + ": ", 0), 0u)
            << console_.stderr_();
        // The only line break is the last character, so the parser's complaint may not spread the
        // error over several lines.
        EXPECT_EQ(console_.stderr_().find('\n'), console_.stderr_().size() - 1) << "one line";
        EXPECT_FALSE(fs::exists(dir_ / "out.html"));
    }
    // A file that cannot be opened is a different failure from one with bad content, but it has
    // the same prefix and exit code, and the message names the file.
    EXPECT_EQ(run({"-render", path("nao-existe.json")}), 1);
    EXPECT_EQ(console_.stderr_().rfind("erro: ", 0), 0u);
    EXPECT_NE(console_.stderr_().find("nao-existe.json"), std::string::npos);
}

// Loading a report analyses it again, so the first output may differ from the hand-filled input.
// The test therefore compares the first output with the second: once a report has gone through the
// program, another pass must not change a byte.
TEST_F(RunTest, RenderRoundTripIsByteIdentical) {
    Report full = testing::fullReport();
    write("cheio.json", toJSON(full, true).value());
    ASSERT_EQ(run({"-render", path("cheio.json"), "-o", path("a.html"), "-json", path("a.json")}), 0)
        << console_.stderr_();
    EXPECT_EQ(console_.stdout_().rfind("Relatório salvo em: " + path("a.html") + "\nJSON gravado: " + path("a.json") +
                                           "\n\n  Máquina:  ",
                                       0),
              0u)
        << console_.stdout_();
    ASSERT_EQ(run({"-render", path("a.json"), "-o", path("b.html"), "-json", path("b.json")}), 0);
    EXPECT_EQ(read("a.json"), read("b.json"));
    std::string html = read("b.html");
    Report back = NewReport(kToolName, kToolVersion);
    ASSERT_FALSE(fromJSON(read("b.json"), back));
    // The JSON file is written in the other layout, so it is parsed and written again in compact
    // form to get the text that the page embeds.
    std::string compact = toJSON(back, false).value();
    EXPECT_NE(html.find(compact), std::string::npos) << "the page carries the report JSON";
}

// Every file the run writes is the copy: the page, the JSON and the summary.
TEST_F(RunTest, AnAnonymousRunWritesTheCopyEverywhere) {
    Report full = testing::fullReport();
    // Each personal value carries the marker "QX", so one search can find any of them that leaks
    // into an output.
    full.System.Hostname = "PC-QXANA";
    full.System.User = "PC-QXANA\\qxana";
    full.Board.SystemSerial = "QXSERIE";
    write("cheio.json", toJSON(full, true).value());
    ASSERT_EQ(run({"-render", path("cheio.json"), "-anonimo", "-o", path("a.html"), "-json", path("a.json")}), 0)
        << console_.stderr_();
    for (const std::string& text : {read("a.html"), read("a.json"), console_.stdout_()}) {
        // Lower-casing the text first lets a single search catch both "QX" and "qx".
        EXPECT_EQ(toLowerASCII(text).find("qx"), std::string::npos) << text.substr(0, 200);
    }
    Report back = NewReport(kToolName, kToolVersion);
    ASSERT_FALSE(fromJSON(read("a.json"), back));
    // The copy marks itself as anonymous, and the hostname comes back empty instead of being
    // replaced by a placeholder.
    EXPECT_TRUE(back.Tool.Anonymous);
    EXPECT_EQ(back.System.Hostname, "");
    EXPECT_NE(read("a.html").find("<title>Inventário de hardware – cópia sem dados pessoais</title>"), std::string::npos);
}

// Fields that the old file lacks keep the values NewReport gave them, for instance -1 for the NVMe
// controllers, and the unknown "extra" is ignored. Values that are present, such as the hostname,
// override the defaults.
TEST_F(RunTest, RenderOfAnOldReportGetsTheDefaults) {
    write("velho.json", R"({"tool":{"name":"quorvex","version":"0.3"},"system":{"hostname":"PC-SALA"},"extra":1})");
    ASSERT_EQ(run({"-render", path("velho.json"), "-o", path("v.html"), "-json", path("v.json")}), 0);
    Report back = NewReport("", "");
    ASSERT_FALSE(fromJSON(read("v.json"), back));
    EXPECT_EQ(back.System.Hostname, "PC-SALA");
    EXPECT_EQ(back.License.Status, kNotCollected);
    EXPECT_EQ(back.Folders.Status, "não solicitada");
    EXPECT_EQ(back.Upgrades.NVMeControllers, -1);
    EXPECT_FALSE(back.Windows11.Verdict.empty()) << "analysed again";
}

// A refusal must leave no trace: exit code 2, nothing on standard output, the old page untouched
// and the folder listing unchanged. Because standard output stays empty, even the line that
// announces the collection has not been printed, so the paths are checked before it.
TEST_F(RunTest, FilesThatCouldNotBeWrittenAreRefusedBeforeAnyWork) {
    const std::string old = "<html>relatório de ontem</html>";
    write("r.html", old);
    write("r.json", "{}");
    fs::create_directories(dir_ / "sub");
    // A hard link gives one file a second, unrelated name, so comparing path texts cannot reveal
    // the clash; the file's identity has to be compared.
    fs::create_hard_link(dir_ / "r.html", dir_ / "mesmo.html");
    struct Case { std::vector<std::string> args; std::string says; };
    std::vector<Case> cases = {
        {{"-o", path("r.html"), "-json", path("r.html")}, "-o e -json indicam o mesmo arquivo (" + path("r.html") + ")"},
        {{"-o", path("r.html"), "-json", fromPath(dir_ / "." / "r.html")}, "o mesmo arquivo"},
        {{"-o", path("r.html"), "-json", fromPath(dir_ / "sub" / ".." / "r.html")}, "o mesmo arquivo"},
        {{"-o", path("r.html"), "-json", path("mesmo.html")}, "o mesmo arquivo"},           // one file, two names
        {{"-o", path("novo.html"), "-json", path("sub/../novo.html")}, "o mesmo arquivo"},  // not there yet
        {{"-render", path("r.json"), "-o", path("r.json")}, "-o indica o próprio arquivo lido por -render"},
        {{"-o", path("sub")}, "opção -o: " + path("sub") + " é uma pasta"},
        {{"-json", path("falta/r.json")}, "opção -json: a pasta " + path("falta") + " não existe"},
        {{"-o", path("r.html/x.html")}, "opção -o: " + path("r.html") + " não é uma pasta"},
    };
#ifdef _WIN32
    // Windows' names ignore letter case, and drop trailing dots and blanks.
    cases.push_back({{"-o", path("r.html"), "-json", path("R.HTML")}, "o mesmo arquivo"});
    cases.push_back({{"-o", path("r.html"), "-json", path("r.html. ")}, "o mesmo arquivo"});
#else
    // Neither output file exists yet in this case, so the clash shows only when the parent folders
    // are resolved through the link.
    fs::create_directory_symlink(dir_ / "sub", dir_ / "atalho");
    cases.push_back({{"-o", path("sub/n.html"), "-json", path("atalho/n.html")}, "o mesmo arquivo"});
#endif
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("-no-open");
        args.push_back("-sem-pastas");
        EXPECT_EQ(run(args), 2) << c.says;
        EXPECT_NE(console_.stderr_().find(c.says), std::string::npos) << console_.stderr_();
        EXPECT_EQ(console_.stdout_(), "") << "nothing collected, nothing written: " << c.says;
        EXPECT_EQ(read("r.html"), old) << c.says;
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(fromPath(e.path().filename()));
        // directory_iterator gives no particular order, so the names are sorted before they are
        // compared with the fixed list.
        std::sort(names.begin(), names.end());
#ifdef _WIN32
        const std::vector<std::string> want{"mesmo.html", "r.html", "r.json", "sub"};
#else
        const std::vector<std::string> want{"atalho", "mesmo.html", "r.html", "r.json", "sub"};
#endif
        EXPECT_EQ(names, want) << c.says;
        EXPECT_TRUE(fs::is_empty(dir_ / "sub")) << c.says;
    }
#ifndef _WIN32
    // Elsewhere letter case makes two files.
    ASSERT_EQ(run({"-render", path("r.json"), "-o", path("a.html"), "-json", path("A.HTML")}), 0) << console_.stderr_();
    // Each file starts with its own kind of content, which shows that neither output overwrote the
    // other.
    EXPECT_EQ(read("A.HTML").rfind("{", 0), 0u);
    EXPECT_EQ(read("a.html").rfind("<!DOCTYPE html>", 0), 0u);
#endif
}

// The number goes before the extension and starts at 2, so "r.html" would be followed by
// "r-2.html"; a name without an extension just gets "-2" at the end. The owner's file under the
// first name must survive all the attempts.
TEST_F(RunTest, DefaultNamesTakeTheNextNumberInsteadOfReplacingAReport) {
    const std::string first = path("relatorio-PC-SALA-2026-12-01_1525.html");
    std::vector<std::string> names = numberedNames(first, 3);
    EXPECT_EQ(names, (std::vector<std::string>{first, path("relatorio-PC-SALA-2026-12-01_1525-2.html"),
                                               path("relatorio-PC-SALA-2026-12-01_1525-3.html")}));
    EXPECT_EQ(numberedNames(path("r"), 2).back(), path("r-2"));

    write("relatorio-PC-SALA-2026-12-01_1525.html", "do dono");
    Report report = testing::fullReport();
    // The first name is taken, so this call uses the second and the next one the third. The call
    // after that finds all three in use and must fail rather than replace one.
    auto taken = writeNewHTML(names, report);
    ASSERT_TRUE(taken.ok()) << taken.error().message();
    EXPECT_EQ(*taken, names[1]);
    ASSERT_EQ(writeNewHTML(names, report).value(), names[2]);
    auto full = writeNewHTML(names, report);
    ASSERT_FALSE(full.ok());
    EXPECT_EQ(full.error().message(), "gravar " + first + ": este nome e os 2 seguintes já estão em uso");
    EXPECT_EQ(read("relatorio-PC-SALA-2026-12-01_1525.html"), "do dono");
    // Three entries are the owner's file and the two pages written; the failed attempt may not
    // leave a partial or temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 3) << "no file left behind";
}

// A limit of 1 ns has already passed when collecting starts, so the cut falls on the first
// collector whatever the machine's speed. A cut is still a success: the exit code is 0 and both
// files are written with what there is.
TEST_F(RunTest, ADeadlineCutIsToldOnTheConsoleAndInTheReport) {
    CollectorList collectors = makeCollectors(fake_.platform);
    std::vector<std::string> names;
    for (const auto& c : collectors) names.push_back(c->Name());
    // The summary's lines know their sections by these collectors (the
    // video adapters are read on Windows only).
    std::vector<const char*> known{"sistema", "cpu", "memoria", "armazenamento"};
#ifdef _WIN32
    known.push_back("gpu");
#endif
    // The summary finds out by collector name whether a section was reached. Renaming a collector
    // without changing the summary would break that link, and this check makes it visible.
    for (const char* line : known) EXPECT_NE(std::find(names.begin(), names.end(), line), names.end()) << line;

    ASSERT_EQ(run({"-no-open", "-sem-pastas", "-timeout", "1ns", "-o", path("c.html"), "-json", path("c.json")}), 0)
        << console_.stderr_();
    const std::string& out = console_.stdout_();
    EXPECT_EQ(out.rfind(qv::sprintf("Coletando informações do computador...\n"
                                    "tempo esgotado: a coleta parou em sistema (coletor 1 de %zu), aumente -timeout\n",
                                    collectors.size()),
                        0),
              0u)
        << out;
    for (const char* line : {"  CPU:      não coletado (tempo esgotado)\n", "  RAM:      não coletado (tempo esgotado)\n",
                             "  Discos:   não coletado (tempo esgotado)\n", "  GPU:      não coletado (tempo esgotado)\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << out;
    Report back = NewReport("", "");
    ASSERT_FALSE(fromJSON(read("c.json"), back));
    EXPECT_NE(std::find(back.Notes.begin(), back.Notes.end(), "coleta interrompida: context deadline exceeded"),
              back.Notes.end());
    // Only the collector where the run stopped has an entry; those after it leave none.
    EXPECT_EQ(back.Diagnostics.size(), 1u);
}

// Output paths are printed absolute and tidied: "./../<folder>/d.json" appears as the plain path
// inside the folder.
TEST_F(RunTest, BareOutputNameLandsInTheWorkingFolderAndPrintsTheAbsolutePath) {
    write("r.json", "{}");
    fs::path before = fs::current_path();
    fs::current_path(dir_);
    // Shown as typed, a relative path says nothing once the output is read elsewhere.
    int code = run({"-render", "r.json", "-o", "saida.html", "-json", fromPath(fs::path(".") / ".." / dir_.filename() / "d.json")});
    // The working folder belongs to the whole process, so it is restored before the first ASSERT.
    // An early return would otherwise leave later tests in a folder that TearDown deletes.
    fs::current_path(before);
    ASSERT_EQ(code, 0) << console_.stderr_();
    EXPECT_TRUE(fs::exists(dir_ / "saida.html"));
    // The temporary folder may itself be reached through a link, so the expected path is built
    // from its canonical form.
    EXPECT_EQ(console_.stdout_().rfind("Relatório salvo em: " + fromPath(fs::canonical(dir_) / "saida.html") + "\n" +
                                           "JSON gravado: " + fromPath(fs::canonical(dir_) / "d.json") + "\n\n",
                                       0),
              0u)
        << console_.stdout_();
}

// -usado alone is enough to start the temperature test, even with the folder scan turned off. No
// duration is given, so the 60 seconds stored are the default.
TEST_F(RunTest, CollectingRunWritesBothFilesAndMarksThePurchaseMode) {
    ASSERT_EQ(run({"-no-open", "-usado", "-sem-pastas", "-o", path("c.html"), "-json", path("c.json")}), 0)
        << console_.stderr_();
    EXPECT_EQ(console_.stdout_().rfind("Coletando informações do computador...\n", 0), 0u);
    Report back = NewReport("", "");
    ASSERT_FALSE(fromJSON(read("c.json"), back));
    EXPECT_EQ(back.Tool.Mode, "usado");
    EXPECT_EQ(back.Tool.Name, "quorvex");
    EXPECT_FALSE(back.Diagnostics.empty());
    EXPECT_EQ(back.Stress.Status, "") << "the purchase evaluation always runs the temperature test";
    EXPECT_EQ(back.Stress.Seconds, 60);
}

TEST_F(RunTest, TemperatureTestRunsWithoutAQuestionAndIsAnalysed) {
    // The first three readings are taken before the load starts. 71.4 and 80 belong to seconds 2
    // and 4 of the load, and the single clock value of 3400 MHz serves both and is shown as 3,40
    // GHz.
    sensor_.temps = {45, 45, 45, 71.4, 80};
    sensor_.clocks = {3400};
    ASSERT_EQ(run({"-no-open", "-temperatura", "-temperatura-tempo", "4s", "-o", path("t.html"), "-json",
                   path("t.json")},
                  "3\n"),
              0)
        << console_.stderr_();
    const std::string& out = console_.stdout_();
    // The input holds a "3" that would select the purchase check, so a count of 0 shows that
    // -temperatura alone settles the mode.
    EXPECT_EQ(console_.linesRead, 0) << "no question";
    // Progress is redrawn with a carriage return at each reading, and only the last one ends the
    // line. Temperatures are rounded for display, so 71.4 appears as 71.
    size_t announced = out.find("Coletando informações do computador...\n"
                                "Teste de temperatura: o processador vai ficar em carga total por 4 segundos. "
                                "Não use o computador enquanto isso.\n"
                                "\r  Teste de temperatura: 2 de 4 s · 71 °C · 3,40 GHz"
                                "\r  Teste de temperatura: 4 de 4 s · 80 °C · 3,40 GHz\n");
    size_t saved = out.find("Relatório salvo em: ");
    size_t summary = out.find("  Temperatura: Passou: temperatura e velocidade estáveis (máx. 80 °C · 3,40 GHz no fim "
                              "· 4 s em carga)\n");
    EXPECT_NE(announced, std::string::npos) << out;
    EXPECT_NE(summary, std::string::npos) << out;
    EXPECT_LT(announced, saved);
    EXPECT_LT(saved, summary);

    Report back = NewReport("", "");
    ASSERT_FALSE(fromJSON(read("t.json"), back));
    EXPECT_EQ(back.Tool.Mode, "");
    EXPECT_EQ(back.Folders.Status, "não solicitada");
    const StressTest& st = back.Stress;
    EXPECT_EQ(st.Seconds, 4);
    EXPECT_EQ(st.Threads, availableProcessors());
    ASSERT_EQ(st.Samples.size(), 5u);
    // Sample times count from the start of the load: the last idle reading is at -1, and the two
    // under load are at 2 and 4.
    EXPECT_EQ(st.Samples[2].T, -1);
    EXPECT_EQ(st.Samples[3].T, 2);
    EXPECT_EQ(st.Samples[4].T, 4);
    EXPECT_EQ(st.MaxTempC, 80);
    EXPECT_EQ(st.Verdict, "Passou: temperatura e velocidade estáveis");
    // The report's summary repeats the verdict of the test, so the two must be the same text.
    EXPECT_EQ(back.Summary.Stress, st.Verdict);
}

TEST_F(RunTest, TheQuestionDecidesOnlyWhenNoOptionDoesAndThereIsADisk) {
    // The question is asked only if there is a disk to scan, so the fake platform needs a fixed
    // volume and a root, even though that root is empty.
    fake_.volumes.list = {VolumeFacts{"C:\\", "C:", true, true, 500'000'000'000, 300'000'000'000, "NTFS", "SSD", false}};
    fake_.scanLister.addRoot("C:\\", fake_.scanLister.addFolder());
    const std::string asked = "Escolha [1]: ";
    struct Case { std::string input; const char* mode; bool scanned, tested; };
    const Case cases[] = {
        {"\n", "", false, false}, {"", "", false, false}, {"2\n", "", true, false}, {"sim\n", "", true, false},
        {"3\n", "usado", false, true},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run({"-no-open", "-o", path("q.html"), "-json", path("q.json")}, c.input), 0) << console_.stderr_();
        const std::string& out = console_.stdout_();
        EXPECT_EQ(out.rfind("O quorvex vai gerar o inventário deste computador (uns 5 segundos).\n", 0), 0u) << out;
        EXPECT_LT(out.find(asked), out.find("Coletando informações do computador...")) << "asked before collecting";
        Report back = NewReport("", "");
        ASSERT_FALSE(fromJSON(read("q.json"), back));
        EXPECT_EQ(back.Tool.Mode, c.mode) << c.input;
        // An empty status means that the section was really carried out; otherwise it holds the
        // reason why it was not. Answer 3 runs the temperature test but does not scan the folders,
        // while answer 2 does the opposite.
        EXPECT_EQ(back.Folders.Status.empty(), c.scanned) << c.input;
        EXPECT_EQ(back.Stress.Status.empty(), c.tested) << c.input;
    }
    // Each of these options already settles the mode. The "3" waiting in the input would turn the
    // run into a purchase check if it were read.
    for (const char* option : {"-sem-pastas", "-temperatura", "-pastas", "-usado"}) {
        ASSERT_EQ(run({"-no-open", option, "-o", path("q.html")}, "3\n"), 0);
        EXPECT_EQ(console_.stdout_().find(asked), std::string::npos) << option;
        EXPECT_EQ(console_.linesRead, 0) << option;
    }
    fake_.volumes.list.clear();
    ASSERT_EQ(run({"-no-open", "-o", path("q.html")}, "3\n"), 0);
    EXPECT_EQ(console_.linesRead, 0) << "nothing to scan, nothing to ask";
}

// Collector lines appear only on request here, because neither saved entry has an error and the
// report has no notes. The names are padded to one width and the milliseconds aligned to the
// right, so 5 and 1234 end in the same column.
TEST_F(RunTest, VerboseListsEveryCollector) {
    write("r.json", R"({"system":{"hostname":"PC"},"diagnostics":[)"
                    R"({"collector":"sistema","durationMs":5,"error":""},{"collector":"cpu","durationMs":1234,"error":""}]})");
    ASSERT_EQ(run({"-render", path("r.json"), "-o", path("r.html")}), 0);
    EXPECT_EQ(console_.stdout_().find("[sistema"), std::string::npos) << "without -v and notes: no collector lines";
    ASSERT_EQ(run({"-render", path("r.json"), "-o", path("r.html"), "-v"}), 0);
    const std::string lines = "\n\n  [sistema             ]    5 ms  ok\n  [cpu                 ] 1234 ms  ok\n";
    // Comparing the end of the output also proves that nothing is printed after the collector
    // lines.
    EXPECT_EQ(console_.stdout_().substr(console_.stdout_().size() - lines.size()), lines);
}

TEST_F(RunTest, AConsoleOfItsOwnWaitsForEnterAtTheEndAndAfterAFailure) {
    const std::string pause = "\nPressione Enter para fechar esta janela...";
    // The lambda reads the console of the latest run. Checking the length first keeps the
    // subtraction from wrapping when the output is shorter than the prompt.
    auto endsWithPause = [&] {
        const std::string& out = console_.stdout_();
        return out.size() >= pause.size() && out.substr(out.size() - pause.size()) == pause;
    };
    write("r.json", "{}");
    EXPECT_EQ(run({"-render", path("r.json"), "-o", path("r.html")}, "\n", 1), 0);
    EXPECT_TRUE(endsWithPause()) << console_.stdout_();
    EXPECT_EQ(console_.linesRead, 1);

    EXPECT_EQ(run({"-render", path("falta.json")}, "", 1), 1);
    EXPECT_EQ(console_.stderr_().rfind("erro: ", 0), 0u);
    // The error goes to the error stream, so the prompt is all that standard output holds after a
    // failed start.
    EXPECT_EQ(console_.stdout_(), pause);
    EXPECT_EQ(console_.linesRead, 1) << "end of input ends the pause";

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-render", path("r.json"), "-o", path("r.html")},
          std::vector<std::string>{"-render", path("falta.json")}}) {
        // The exit code is ignored because one of the two command lines succeeds and the other
        // fails; only the absence of a pause matters.
        run(args, "\n", 2);
        EXPECT_FALSE(endsWithPause()) << "a prompt's console is left alone";
        EXPECT_EQ(console_.linesRead, 0);
    }
    // Even with a console of its own, -version ends at once, and the Enter stays unread.
    EXPECT_EQ(run({"-version"}, "\n", 1), 0);
    EXPECT_EQ(console_.linesRead, 0) << "-version never pauses";
}

}  // namespace
}  // namespace qv
