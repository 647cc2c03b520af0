// Saved reports of typical machines go through the whole analysis pass, as
// -render does, and keep their key verdicts.
#include <gtest/gtest.h>

#include "analysis/analysis.h"
#include "analysis/report_json.h"
#include "base/file.h"
#include "collect/summary.h"
#include "model/json.h"
#include "support/level_print.h"

namespace qv {
namespace {

// QUORVEX_TEST_DATA has to be a string literal supplied by the build, since it is joined with the
// next literal at compile time. fromJSON fills a report that NewReport has already set up, and its
// Error tests true on failure.
Report loadFixture(const std::string& name) {
    Report r = NewReport(kToolName, kToolVersion);
    Result<std::string> text = readFile(std::string(QUORVEX_TEST_DATA "/analysis/") + name);
    EXPECT_TRUE(text.ok()) << text.error().message();
    Error err = fromJSON(*text, r);
    EXPECT_FALSE(err) << name << ": " << err.message();
    return r;
}

// The analysis pass as -render runs it on a loaded report.
Report analyzed(const std::string& name) {
    Report r = loadFixture(name);
    // Verdicts first, summary second: the summary repeats texts the analysis has just written,
    // such as the Windows 11 verdict, so the other order would summarise the old ones.
    Analyze(r);
    r.Summary = buildSummary(r);
    return r;
}

// Joining the verdicts in list order lets one comparison cover their number, order and text. For a
// physical machine the order is memory, storage, processor, graphics, as the labels in the Desktop
// test show.
std::string itemVerdicts(const Report& r) {
    std::string out;
    for (const UpgradeItem& item : r.Upgrades.Items) out += (out.empty() ? "" : " | ") + item.Verdict;
    return out;
}

// Returns a pointer into the report's own list, so it holds while the report lives and the list is
// unchanged; running Analyze again may leave it dangling. nullptr means that no row has this name,
// which the Desktop test uses to check that a row is absent.
const Check* check(const List<Check>& checks, const std::string& item) {
    for (const Check& c : checks)
        if (c.Item == item) return &c;
    return nullptr;
}

TEST(AnalysisFixtures, KeyVerdicts) {
    struct Case {
        const char* file;
        const char* platform;
        const char* items;
        Level win11Level;
        const char* win11Verdict;
        Level stressLevel;
        const char* stressVerdict;
        Level purchaseLevel;
        const char* purchaseVerdict;
    };
    // Level::None with an empty verdict is the result when no stress test was run, as opposed to
    // Unknown in the virtual machine, where a test ran but the temperature was missing. For the
    // purchase level one problem is enough for No, as old_pc.json shows.
    const Case cases[] = {
        {"desktop.json", "desktop", "dá para adicionar | porta SATA livre | dá para trocar | dá para trocar", Level::Ok,
         "Sim", Level::None, "", Level::Warn, "Sem problemas graves, com pontos de atenção"},
        {"notebook.json", "notebook", "sem upgrade | verificar | soldado | sem upgrade", Level::Ok, "Sim", Level::None, "",
         Level::Unknown, "Sem problemas nas verificações feitas; faltou conferir alguns itens"},
        {"virtual_machine.json", "máquina virtual", "configurável no hypervisor", Level::Unknown, "Não deu para confirmar",
         Level::Unknown, "Velocidade estável; temperatura indisponível", Level::Unknown,
         "Sem problemas nas verificações feitas; faltou conferir alguns itens"},
        {"old_pc.json", "desktop", "trocar pentes | porta SATA livre | plataforma antiga | provável", Level::No,
         "Não, sem trocar peças", Level::None, "", Level::No, "1 problema(s) encontrado(s)"},
        {"new_pc.json", "desktop", "dá para adicionar | slot M.2 livre | dá para trocar | dá para trocar", Level::Ok, "Sim",
         Level::Ok, "Passou: temperatura e velocidade estáveis", Level::Ok, "Nada de errado nas verificações automáticas"},
        {"used_notebook.json", "notebook", "dá para adicionar | trocar por maior | soldado | sem upgrade", Level::Ok, "Sim",
         Level::No, "Problema: perde velocidade por calor", Level::No, "2 problema(s) encontrado(s)"},
    };
    for (const Case& c : cases) {
        Report r = analyzed(c.file);
        EXPECT_EQ(r.Upgrades.Platform, c.platform) << c.file;
        EXPECT_EQ(itemVerdicts(r), c.items) << c.file;
        EXPECT_EQ(r.Windows11.Level, c.win11Level) << c.file;
        EXPECT_EQ(r.Windows11.Verdict, c.win11Verdict) << c.file;
        EXPECT_EQ(r.Stress.Level, c.stressLevel) << c.file;
        EXPECT_EQ(r.Stress.Verdict, c.stressVerdict) << c.file;
        EXPECT_EQ(r.Purchase.Level, c.purchaseLevel) << c.file;
        EXPECT_EQ(r.Purchase.Verdict, c.purchaseVerdict) << c.file;
        EXPECT_EQ(r.Summary.Win11, c.win11Verdict) << c.file;
        EXPECT_EQ(r.Summary.Stress, c.stressVerdict) << c.file;
        EXPECT_TRUE(r.Notes.empty()) << c.file << ": " << (r.Notes.empty() ? "" : r.Notes[0]);

        // A second pass on the same facts changes nothing.
        const std::string once = test::reportJSON(r);
        // The report already carries verdicts at this point, so results that are appended instead
        // of replaced would show up as longer lists in the JSON. The summary is rebuilt too, so
        // that both texts come from the same sequence of steps.
        Analyze(r);
        r.Summary = buildSummary(r);
        EXPECT_EQ(test::reportJSON(r), once) << c.file;
    }
}

TEST(AnalysisFixtures, Desktop) {
    Report r = analyzed("desktop.json");
    EXPECT_EQ(r.Summary.Upgrades,
              "RAM: dá para adicionar · SSD: porta SATA livre · CPU: dá para trocar · Vídeo: dá para trocar");
    EXPECT_EQ(r.Summary.UpgradesDetail,
              "2 slot(s) livre(s): dá para adicionar pentes sem tirar os atuais, até 128 GiB no total.");
    // Two of four slots in use leave the two free ones named in the detail above.
    EXPECT_EQ(r.Summary.MemoryDetail, "2 × 8 GiB DDR4 2666 MT/s · 2 de 4 slot(s) em uso · máx. 128 GiB");
    EXPECT_EQ(r.Summary.Win11Detail, "Atende a todos os requisitos do Windows 11.");
    EXPECT_EQ(r.Windows11.Current,
              "Este computador usa o Windows 10, que deixou de receber atualizações gratuitas em 14 de outubro de "
              "2025. A atualização para o Windows 11 é gratuita: Configurações > Windows Update.");
    const Check* hdd = check(r.Purchase.Checks, "Disco ST1000DM010-2EP102");
    ASSERT_NE(hdd, nullptr);
    EXPECT_EQ(hdd->Level, Level::Warn);
    EXPECT_EQ(hdd->Advice,
              "HD mecânico: funciona, mas é lento. Um SSD deixa o computador bem mais rápido e custa pouco.");
    // The battery row is left out altogether here, whereas the stress test keeps its row and says
    // that it was not done.
    EXPECT_EQ(check(r.Purchase.Checks, "Bateria"), nullptr);
    EXPECT_EQ(check(r.Purchase.Checks, "Temperatura em carga")->Found, "teste não feito");
    // The first row describes the machine itself. Memory is given in GiB and disks in decimal GB
    // or TB, with a decimal comma.
    EXPECT_EQ(r.Purchase.Checks[0].Found,
              "Intel(R) Core(TM) i5-10400 CPU @ 2.90GHz · 16 GiB de memória · SSD 500,1 GB · HDD 1,0 TB · UHD Graphics "
              "630 · GeForce GTX 1650");
}

TEST(AnalysisFixtures, VirtualMachine) {
    Report r = analyzed("virtual_machine.json");
    EXPECT_EQ(r.System.Virtualization, "VirtualBox (guest)");
    // A virtual machine gets one item for the hypervisor in place of the four for memory, storage,
    // processor and graphics. The size is asserted before the item is read, so a wrong count ends
    // the test instead of indexing past the list.
    ASSERT_EQ(r.Upgrades.Items.size(), 1u);
    EXPECT_EQ(r.Upgrades.Items[0].Facts[0].Value, "VirtualBox (guest)");
    // What could not be confirmed and what can be adjusted are kept in separate sentences. Neither
    // is worded as a failure, in line with the level in the table, which is Unknown and not No.
    EXPECT_EQ(r.Windows11.Summary,
              "Faltou confirmar: o TPM 2.0. Também é preciso ajustar: o modo UEFI, a Inicialização Segura e o "
              "armazenamento.");
    EXPECT_EQ(r.Windows11.Notes.size(), 2u);
    // Sizes use decimal units: a 50 GiB disk, for example, has 53687091200 bytes and shows as 53,7
    // GB.
    EXPECT_EQ(check(r.Windows11.Checks, "Armazenamento")->Found, "disco de 53,7 GB");
    EXPECT_EQ(r.Stress.TempStatus, "o sistema não informou a temperatura do processador");
    EXPECT_EQ(r.Stress.Findings.items(),
              (std::vector<std::string>{
                  "Velocidade estável: 3,19 GHz no fim do teste (pico de 3,19 GHz).",
                  "Máquina virtual: o teste mede o processador virtual, não a refrigeração do computador."}));
    EXPECT_EQ(check(r.Purchase.Checks, "Disco VBOX HARDDISK")->Level, Level::Unknown);
    EXPECT_EQ(r.Summary.Upgrades, "Máquina virtual: configurável no hypervisor");
}

TEST(AnalysisFixtures, OldPCFailsWindows11) {
    Report r = analyzed("old_pc.json");
    EXPECT_EQ(r.Windows11.Summary, "Não atende aos requisitos da Microsoft: o processador e o TPM 2.0.");
    EXPECT_EQ(check(r.Windows11.Checks, "Processador")->Found,
              "Intel(R) Core(TM) i5-3470 CPU @ 3.20GHz — Intel Core 3ª geração: a lista começa na 8ª");
    // The sentence about the free upgrade, present for the Desktop report, is missing because this
    // machine does not meet the requirements.
    EXPECT_EQ(r.Windows11.Current,
              "Este computador usa o Windows 10, que deixou de receber atualizações gratuitas em 14 de outubro de "
              "2025.");
    // Four checks fail, so the card shows the sentence instead of the list.
    EXPECT_EQ(r.Summary.Win11Detail, r.Windows11.Summary);
    EXPECT_EQ(r.Upgrades.Items[0].Advice.items(),
              (std::vector<std::string>{"Opção: 2 × 8 GiB = 16 GiB DDR3 DIMM de 1600 MT/s ou mais."}));
    // 42000 hours at 8 hours a day are 5250 days, or about 14.4 years, shown as 14.
    EXPECT_EQ(check(r.Purchase.Checks, "Disco WDC WD5000AAKX-001CA0")->Advice,
              "Muito tempo ligado: 42.000 horas são cerca de 14 anos ligado 8 horas por dia.");
    const Check* w11 = check(r.Purchase.Checks, "Windows 11");
    ASSERT_NE(w11, nullptr);
    EXPECT_EQ(w11->Advice, r.Windows11.Summary);
}

TEST(AnalysisFixtures, NewPCReplacesAnOlderBuildsVerdicts) {
    Report r = analyzed("new_pc.json");
    // Exact counts catch an analysis that adds to lists already in a loaded report instead of
    // replacing them.
    EXPECT_EQ(r.Upgrades.Items.size(), 4u);
    EXPECT_EQ(r.Upgrades.Items[0].Summary,
              "2 slot(s) livre(s): dá para adicionar pentes sem tirar os atuais, até 192 GiB no total.");
    EXPECT_EQ(r.Windows11.Current, "Este computador já usa o Windows 11.");
    EXPECT_EQ(r.Windows11.Checks.size(), 6u);
    EXPECT_EQ(r.Stress.Findings.items(),
              (std::vector<std::string>{"Temperatura sob controle: máximo de 78 °C com todos os núcleos em carga.",
                                        "Velocidade estável: 5,05 GHz no fim do teste (pico de 5,10 GHz)."}));
    EXPECT_DOUBLE_EQ(r.Stress.IdleTempC, 42);
    // The stored value keeps its fraction, while the texts give whole degrees.
    EXPECT_DOUBLE_EQ(r.Stress.EndTempC, 77.8);
    EXPECT_EQ(check(r.Purchase.Checks, "Temperatura em carga")->Found,
              "Passou: temperatura e velocidade estáveis (máx. 78 °C)");
    EXPECT_EQ(r.Summary.CPU, "AMD Ryzen 7 7700 8-Core Processor");
    EXPECT_EQ(r.Summary.StressDetail, "máx. 78 °C · 5,05 GHz no fim · 60 s em carga");
    // The adapter with less than 1 GiB is shown in MiB, so it reads 512 MiB rather than a
    // fraction.
    EXPECT_EQ(r.Summary.GPUDetail, "Radeon(TM) Graphics: 512 MiB de vídeo · GeForce RTX 4070: 12 GiB de vídeo");
}

TEST(AnalysisFixtures, UsedNotebookWithWornBatteryAndHotProcessor) {
    Report r = analyzed("used_notebook.json");
    const Check* battery = check(r.Purchase.Checks, "Bateria");
    ASSERT_NE(battery, nullptr);
    EXPECT_EQ(battery->Level, Level::No);
    EXPECT_EQ(battery->Found, "55% da capacidade original · 640 ciclos");
    const Check* disk = check(r.Purchase.Checks, "Disco SanDisk SD8SN8U256G1002");
    ASSERT_NE(disk, nullptr);
    EXPECT_EQ(disk->Level, Level::Warn);
    EXPECT_EQ(disk->Found, "saúde OK (saudável) · 45% da vida útil usada · 9.000 h ligado");
    const Check* temp = check(r.Purchase.Checks, "Temperatura em carga");
    EXPECT_EQ(temp->Found, "Problema: perde velocidade por calor (máx. 97 °C)");
    // The advice repeats the first finding, so changing the order of Findings also changes what
    // the purchase list says.
    EXPECT_EQ(temp->Advice, r.Stress.Findings[0]);
    ASSERT_EQ(r.Stress.Findings.size(), 3u);
    // The fall is 1,90 GHz out of 3,40, about 56 percent, and the text names the base frequency as
    // the mark it went below.
    EXPECT_EQ(r.Stress.Findings[1],
              "A frequência caiu de 3,40 GHz para 1,50 GHz durante o teste, abaixo da frequência base: o processador "
              "reduziu a velocidade para não esquentar.");
    // The card repeats the 55% from the battery row, without the cycle count.
    EXPECT_EQ(r.Summary.Battery, "55% de saúde");
    EXPECT_EQ(r.Summary.Board, "Dell Inc. Latitude 5490");
    EXPECT_EQ(r.Summary.BoardDetail, "Notebook · placa Dell Inc. 0KP0FT · BIOS 1.21.0 2022-08-10 · UEFI");
    EXPECT_EQ(r.Upgrades.Items[0].Advice[0],
              "Adicione um pente igual ao atual (8 GiB DDR4 SODIMM) para ativar o dual channel; isso melhora bastante "
              "o desempenho, principalmente do vídeo integrado.");
}

}  // namespace
}  // namespace qv
