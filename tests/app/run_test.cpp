#include "app/run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "base/file.h"
#include "model/json.h"
#include "support/fill.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

class RunTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        dir_ = fs::temp_directory_path() / ("quorvex-run-" + std::to_string(rd()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    std::string path(const std::string& name) const { return fromPath(dir_ / name); }

    void write(const std::string& name, const std::string& content) const {
        std::ofstream(dir_ / name, std::ios::binary) << content;
    }

    std::string read(const std::string& name) const {
        auto data = readFile(path(name));
        EXPECT_TRUE(data.ok()) << data.error().message();
        return data.ok() ? *data : std::string();
    }

    int run(std::vector<std::string> args) {
        console_ = RecordingConsole();
        RunEnvironment env{console_, fake_.platform};
        return runProgram(args, env);
    }

    fs::path dir_;
    FakePlatform fake_;
    RecordingConsole console_;
};

TEST_F(RunTest, VersionPrintsAndEndsWhateverElseIsGiven) {
    EXPECT_EQ(run({"-json", path("r.json"), "-version", "-render", "nada.json"}), 0);
    EXPECT_EQ(console_.stdout_(), "quorvex 0.5.1\n");
    EXPECT_TRUE(fs::is_empty(dir_));
}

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
    std::string big(100 << 20, ' ');
    big[0] = '[';
    write("grande.json", big);
    write("fundo.json", std::string(100000, '['));
    for (const char* name : {"pagina.html", "vazio.json", "cortado.json", "grande.json", "fundo.json"}) {
        EXPECT_EQ(run({"-render", path(name), "-o", path("out.html")}), 1) << name;
        EXPECT_EQ(console_.stderr_().rfind("erro: JSON inválido em " + path(name) + ": ", 0), 0u)
            << console_.stderr_();
        EXPECT_EQ(console_.stderr_().find('\n'), console_.stderr_().size() - 1) << "one line";
        EXPECT_FALSE(fs::exists(dir_ / "out.html"));
    }
    EXPECT_EQ(run({"-render", path("nao-existe.json")}), 1);
    EXPECT_EQ(console_.stderr_().rfind("erro: ", 0), 0u);
    EXPECT_NE(console_.stderr_().find("nao-existe.json"), std::string::npos);
}

TEST_F(RunTest, RenderRoundTripIsByteIdentical) {
    Report full = testing::fullReport();
    write("cheio.json", toJSON(full, true).value());
    ASSERT_EQ(run({"-render", path("cheio.json"), "-o", path("a.html"), "-json", path("a.json")}), 0)
        << console_.stderr_();
    EXPECT_EQ(console_.stdout_(), "Relatório salvo em: " + path("a.html") + "\nJSON gravado: " + path("a.json") + "\n");
    ASSERT_EQ(run({"-render", path("a.json"), "-o", path("b.html"), "-json", path("b.json")}), 0);
    EXPECT_EQ(read("a.json"), read("b.json"));
    std::string html = read("b.html");
    Report back = NewReport(kToolName, kToolVersion);
    ASSERT_FALSE(fromJSON(read("b.json"), back));
    std::string compact = toJSON(back, false).value();
    EXPECT_NE(html.find(compact), std::string::npos) << "the page carries the report JSON";
}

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

TEST_F(RunTest, JSONIntoAMissingFolderFailsAfterTheHTML) {
    write("r.json", "{}");
    EXPECT_EQ(run({"-render", path("r.json"), "-o", path("r.html"), "-json", path("falta/r.json")}), 1);
    EXPECT_TRUE(fs::exists(dir_ / "r.html"));
    EXPECT_EQ(console_.stdout_(), "Relatório salvo em: " + path("r.html") + "\n");
    EXPECT_EQ(console_.stderr_().rfind("erro: gravar JSON: criar " + path("falta/r.json") + ": ", 0), 0u)
        << console_.stderr_();
}

TEST_F(RunTest, BareOutputNameLandsInTheWorkingFolderAndPrintsTheAbsolutePath) {
    write("r.json", "{}");
    fs::path before = fs::current_path();
    fs::current_path(dir_);
    int code = run({"-render", "r.json", "-o", "saida.html"});
    fs::current_path(before);
    ASSERT_EQ(code, 0) << console_.stderr_();
    EXPECT_TRUE(fs::exists(dir_ / "saida.html"));
    EXPECT_EQ(console_.stdout_(), "Relatório salvo em: " + fromPath(fs::canonical(dir_) / "saida.html") + "\n");
}

TEST_F(RunTest, CollectingRunWritesBothFilesAndMarksThePurchaseMode) {
    ASSERT_EQ(run({"-no-open", "-usado", "-sem-pastas", "-o", path("c.html"), "-json", path("c.json")}), 0)
        << console_.stderr_();
    EXPECT_EQ(console_.stdout_().rfind("Coletando informações do computador...\n", 0), 0u);
    Report back = NewReport("", "");
    ASSERT_FALSE(fromJSON(read("c.json"), back));
    EXPECT_EQ(back.Tool.Mode, "usado");
    EXPECT_EQ(back.Tool.Name, "quorvex");
    EXPECT_FALSE(back.Diagnostics.empty());
}

}  // namespace
}  // namespace qv
