/*
 * Pins analyzePurchase, which reads a filled report and writes a list of checks plus an overall
 * level and verdict back into it. Most tests start from a bare Windows desktop, fill in the part
 * of the report they are about, run the analysis and look a check up by its title. They cover the
 * configuration line, disks, battery, Windows licence, load temperature, Windows 11 and the way
 * the levels combine into a verdict. Several run the analysis again on the same report, which must
 * replace the earlier checks and not add to them.
 */
#include <gtest/gtest.h>

#include "analysis/analysis.h"
#include "analysis/report_json.h"
#include "analysis/rules.h"
#include "support/level_print.h"

namespace qv {
namespace {

constexpr u64 GiB = u64{1} << 30;

// Finds a check by its exact title; nullptr means the analysis made no such check, which several
// tests assert. The pointer leads into the report's own list, so look it up again after another
// analyzePurchase, which rebuilds that list.
const Check* check(const Report& r, const std::string& item) {
    for (const Check& c : r.Purchase.Checks)
        if (c.Item == item) return &c;
    return nullptr;
}

// A missing wear value is nullopt, because 0 is a valid reading of a new SSD. For hours there is
// no such distinction, and 0 means no reading.
PhysicalDisk disk(const char* model, const char* type, const char* health, std::optional<i64> wear, i64 hours) {
    PhysicalDisk d;
    d.Model = model;
    d.Type = type;
    // An internal interface, so the disk gets a check unless a test marks it as removable or
    // changes this to USB.
    d.Interface = "SATA";
    d.Health = health;
    d.WearPercent = wear;
    d.PowerOnHours = hours;
    d.SizeBytes = 500107862016;
    return d;
}

// The platform matters for the battery check: a desktop without a battery gets none, so it does
// not disturb the other tests.
Report desktop() {
    Report r = NewReport("quorvex", "test");
    r.System.GoOS = "windows";
    r.Upgrades.Platform = "desktop";
    return r;
}

TEST(Purchase, Configuration) {
    Report r = desktop();
    r.CPU.Model = "Intel(R) Core(TM) i5-8400";
    r.Memory.TotalBytes = 8374439936;  // 7.8 GiB
    r.Storage.Disks.push_back(disk("Samsung SSD", "SSD", "", std::nullopt, 0));
    // Must not show up in the configuration line, which describes what is built into the computer.
    PhysicalDisk usb = disk("Pendrive", "", "", std::nullopt, 0);
    usb.Removable = true;
    r.Storage.Disks.push_back(usb);
    GPUInfo igpu, card, intel;
    // Given no video memory and expected to be missing from Found, unlike the two cards that have
    // some.
    igpu.Model = "Intel(R) UHD Graphics 630";
    card.Model = "NVIDIA GeForce GTX 1650";
    card.VRAMBytes = 4 * GiB;
    intel.Model = "Intel Intel(R) Arc A380";  // each prefix is tried once, in order
    intel.VRAMBytes = 6 * GiB;
    r.GPU.GPUs = List<GPUInfo>{igpu, card, intel};
    analyzePurchase(r);
    // Indexed directly, which also fixes the configuration as the first check in the list.
    const Check& c = r.Purchase.Checks[0];
    EXPECT_EQ(c.Item, "Configuração");
    EXPECT_EQ(c.Need, "igual ao anúncio");
    EXPECT_EQ(c.Level, Level::Ok);
    // Memory is shown in binary units and the disk in decimal ones: 500107862016 bytes / 10^9
    // gives 500,1 GB. Both use a decimal comma, and the maker's prefix is cut from the cards but
    // not from the processor.
    EXPECT_EQ(c.Found, "Intel(R) Core(TM) i5-8400 · 7,8 GiB de memória · SSD 500,1 GB · GeForce GTX 1650 · Arc A380");
    EXPECT_EQ(c.Advice, "Compare com o anúncio: modelo do processador, memória, tamanho do disco e placa de vídeo.");
}

// The first column of cases is printed when a row fails. Found is built from the readings that
// exist, so a missing one leaves no empty part between the separators.
TEST(Purchase, DiskChecksTable) {
    struct Case {
        const char* name;
        PhysicalDisk disk;
        const char* goos;
        Level level;
        const char* found;
        const char* advice;
    };
    // Wear of 30% gives Warn and 80% gives No. Health text is judged by more than one word: "sem
    // previsão de falha" contains "falha" but is fine, and "Unhealthy" contains "healthy" but is a
    // failure. For hard disks the level is Warn either way and the hours pick the advice: 10.000 h
    // gets the hint about speed, while 30.000 h / 8 h a day = 3750 days gives the "cerca de 10
    // anos". Negative readings count as missing.
    const Case cases[] = {
        {"healthy SSD", disk("Samsung SSD 870", "SSD", "OK (saudável)", 3, 1234), "windows", Level::Ok,
         "saúde OK (saudável) · 3% da vida útil usada · 1.234 h ligado", ""},
        {"failing", disk("WD Blue", "SSD", "FALHA prevista (SMART)", std::nullopt, 0), "windows", Level::No,
         "saúde FALHA prevista (SMART)",
         "O próprio disco avisa que está falhando: conte com a troca e copie os dados o quanto antes."},
        {"unhealthy", disk("X", "SSD", "Unhealthy", 10, 0), "windows", Level::No, "saúde Unhealthy · 10% da vida útil usada",
         "O próprio disco avisa que está falhando: conte com a troca e copie os dados o quanto antes."},
        {"no predicted failure", disk("X", "SSD", "OK (SMART sem previsão de falha)", std::nullopt, 0), "windows",
         Level::Ok, "saúde OK (SMART sem previsão de falha)", ""},
        {"warning health", disk("X", "SSD", "ATENÇÃO (aviso do sistema)", std::nullopt, 0), "windows", Level::Ok,
         "saúde ATENÇÃO (aviso do sistema)", ""},
        {"worn out", disk("X", "SSD", "", 80, 0), "windows", Level::No, "80% da vida útil usada",
         "SSD perto do fim da vida útil: conte com a troca."},
        {"well used", disk("X", "SSD", "", 30, 0), "windows", Level::Warn, "30% da vida útil usada",
         "SSD bem usado. Ainda funciona, mas tem menos vida pela frente; leve isso em conta no preço."},
        {"zero wear is a reading", disk("X", "SSD", "", 0, 0), "windows", Level::Ok, "0% da vida útil usada", ""},
        {"HDD with few hours", disk("X", "HDD", "OK (saudável)", std::nullopt, 10000), "windows", Level::Warn,
         "saúde OK (saudável) · 10.000 h ligado",
         "HD mecânico: funciona, mas é lento. Um SSD deixa o computador bem mais rápido e custa pouco."},
        {"HDD with many hours", disk("X", "HDD", "OK (saudável)", std::nullopt, 30000), "windows", Level::Warn,
         "saúde OK (saudável) · 30.000 h ligado",
         "Muito tempo ligado: 30.000 horas são cerca de 10 anos ligado 8 horas por dia."},
        {"type HD", disk("X", "hd", "", std::nullopt, 5), "windows", Level::Warn, "5 h ligado",
         "HD mecânico: funciona, mas é lento. Um SSD deixa o computador bem mais rápido e custa pouco."},
        {"hybrid SSHD counts as SSD", disk("X", "HDD/SSD", "", std::nullopt, 5), "windows", Level::Ok, "5 h ligado", ""},
        {"no data on Windows", disk("X", "SSD", "", std::nullopt, 0), "windows", Level::Unknown, "sem dados de saúde",
         "O disco não informou a saúde. Rode o quorvex como Administrador (botão direito > Executar como "
         "administrador) para ler horas e desgaste."},
        {"no data on Linux", disk("X", "SSD", "", std::nullopt, 0), "linux", Level::Unknown, "sem dados de saúde",
         "O disco não informou a saúde. Rode com sudo para ler os dados SMART."},
        {"negative hours and wear are no readings", disk("X", "SSD", "", -4, -7), "linux", Level::Unknown,
         "sem dados de saúde", "O disco não informou a saúde. Rode com sudo para ler os dados SMART."},
    };
    for (const Case& c : cases) {
        Report r = desktop();
        // The system decides how the advice for a disk without data says to get more rights: as
        // administrator on Windows, with sudo on Linux.
        r.System.GoOS = c.goos;
        r.Storage.Disks.push_back(c.disk);
        analyzePurchase(r);
        // The title is built from the model, so a row is found by the name of its disk.
        const Check* got = check(r, "Disco " + c.disk.Model);
        ASSERT_NE(got, nullptr) << c.name;
        EXPECT_EQ(got->Need, "saúde boa, pouco desgaste") << c.name;
        EXPECT_EQ(got->Level, c.level) << c.name;
        EXPECT_EQ(got->Found, c.found) << c.name;
        EXPECT_EQ(got->Advice, c.advice) << c.name;
    }
}

TEST(Purchase, WhichDisksGetAChecks) {
    Report r = desktop();
    PhysicalDisk usb = disk("USB stick", "SSD", "", std::nullopt, 0);
    // Lower case, with Removable left unset: the interface alone has to be enough to leave the
    // disk out.
    usb.Interface = "usb";
    r.Storage.Disks.push_back(usb);
    analyzePurchase(r);
    const Check* only = check(r, "Discos");
    ASSERT_NE(only, nullptr);
    // When no internal disk remains, a single "Discos" entry stands in for the disk checks. It is
    // Unknown and not a problem, since the disk may just not have been identified.
    EXPECT_EQ(only->Found, "nenhum disco interno identificado");
    EXPECT_EQ(only->Level, Level::Unknown);
    EXPECT_EQ(only->Need, "");

    // A model made of spaces counts as missing, so the title falls back to Name. The one hour of
    // use is there to give the disk a reading.
    PhysicalDisk named = disk("  ", "SSD", "", std::nullopt, 1);
    named.Name = "\\\\.\\PHYSICALDRIVE0";
    r.Storage.Disks.push_back(named);
    analyzePurchase(r);
    EXPECT_EQ(check(r, "Discos"), nullptr);
    EXPECT_NE(check(r, "Disco \\\\.\\PHYSICALDRIVE0"), nullptr);
}

TEST(Purchase, BatteryTable) {
    struct Case {
        const char* name;
        const char* platform;
        const char* chassis;
        double health;
        i64 cycles;
        bool battery;
        // None is used in this table as a marker for the row that expects no check at all.
        Level level;  // None: no check
        const char* found;
        const char* advice;
    };
    // 80% is still good, 72% is worn and 59.6% is a problem, even though it is rounded to "60%" in
    // the text. Zero health means no reading and zero cycles are left out. A battery that exists
    // is checked on a desktop too, and a "Laptop" chassis makes a missing battery suspicious
    // although the platform says desktop.
    const Case cases[] = {
        {"worn", "notebook", "", 72, 410, true, Level::Warn, "72% da capacidade original · 410 ciclos",
         "Bateria com desgaste perceptível: dura menos que nova."},
        {"dead", "notebook", "", 59.6, 0, true, Level::No, "60% da capacidade original",
         "Bateria gasta: dura bem menos que nova. Conte com a troca no preço."},
        {"good", "desktop", "", 80, 3, true, Level::Ok, "80% da capacidade original · 3 ciclos", ""},
        {"no wear reading", "notebook", "", 0, 0, true, Level::Unknown, "presente",
         "A bateria não informou o desgaste. Desligue o carregador e veja quanto tempo ela dura."},
        {"notebook without battery", "notebook", "", 0, 0, false, Level::Warn, "nenhuma bateria encontrada",
         "Notebook sem bateria (ou com ela desligada): só funciona na tomada. Confira com o vendedor."},
        {"laptop chassis without battery", "desktop", "Laptop", 0, 0, false, Level::Warn, "nenhuma bateria encontrada",
         nullptr},
        {"desktop without battery", "desktop", "Torre", 0, 0, false, Level::None, "", ""},
    };
    for (const Case& c : cases) {
        Report r = desktop();
        r.Upgrades.Platform = c.platform;
        r.Board.ChassisType = c.chassis;
        if (c.battery) {
            Battery b;
            b.HealthPercent = c.health;
            b.CycleCount = c.cycles;
            r.Peripherals.Batteries.push_back(b);
            // A default battery placed after the real one would turn the result into "presente" if
            // the last one were used.
            r.Peripherals.Batteries.push_back(Battery{});  // only the first counts
        }
        analyzePurchase(r);
        const Check* got = check(r, "Bateria");
        if (c.level == Level::None) {
            EXPECT_EQ(got, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(got, nullptr) << c.name;
        EXPECT_EQ(got->Level, c.level) << c.name;
        EXPECT_EQ(got->Found, c.found) << c.name;
        // A null advice means the row does not compare it; the laptop chassis row is about the
        // level and the text found.
        if (c.advice) {
            EXPECT_EQ(got->Advice, c.advice) << c.name;
        }
        // The requirement is stated when there is a battery to measure, even if it gave no
        // reading, and is empty when none was found.
        EXPECT_EQ(got->Need, c.battery ? "80% ou mais da capacidade original" : "") << c.name;
    }
}

TEST(Purchase, LicenseTable) {
    struct Case {
        const char* name;
        LicenseInfo license;
        // The title is part of the result: a licence read from Windows and a key stored in the
        // firmware lead to different checks.
        const char* item;  // nullptr: no check
        Level level;
        const char* found;
        const char* advice;
    };
    // Edition and Detail are the same for each row. Detail should surface as advice for the KMS
    // row alone, so a rule that printed it elsewhere would fail.
    auto lic = [](const char* state, Level level, const char* channel, bool firmware = false,
                  const char* status = "") {
        LicenseInfo l;
        l.Status = status;
        l.Edition = "Windows 10 Pro";
        l.State = state;
        l.Level = level;
        l.Channel = channel;
        l.FirmwareKey = firmware;
        l.Detail = "Ativado por um servidor KMS da empresa.";
        return l;
    };
    // The KMS row goes in with level Ok and comes out as Warn, because activation through a
    // company server depends on that company. In the firmware row the state is empty, so the key
    // on the board is what gets reported. The last row has a good state, but its status says the
    // data was not collected, and that wins.
    const Case cases[] = {
        {"activated", lic("ativado", Level::Ok, "Retail"), "Windows ativado", Level::Ok, "Windows 10 Pro · ativado · Retail", ""},
        {"not activated", lic("não ativado", Level::No, ""), "Windows ativado", Level::No, "Windows 10 Pro · não ativado",
         "Sem ativação, o Windows mostra avisos e limita a personalização. Uma licença custa caro: leve em conta no "
         "preço ou peça que o vendedor ative."},
        {"grace period", lic("em período de carência", Level::Warn, "OEM"), "Windows ativado", Level::Warn,
         "Windows 10 Pro · em período de carência · OEM", "Confira em Configurações > Sistema > Ativação."},
        {"KMS", lic("ativado", Level::Ok, "Volume:GVLK (KMS)"), "Windows ativado", Level::Warn,
         "Windows 10 Pro · ativado · Volume:GVLK (KMS)", "Ativado por um servidor KMS da empresa."},
        {"unread with firmware key", lic("", Level::None, "", true), "Licença do Windows", Level::Ok,
         "gravada na placa pelo fabricante", "Se quiser voltar ao Windows, a mesma edição ativa sozinha."},
        {"not collected", lic("ativado", Level::Ok, "", false, "não coletado nesta versão"), nullptr, Level::None, "", ""},
    };
    for (const Case& c : cases) {
        Report r = desktop();
        r.License = c.license;
        analyzePurchase(r);
        const Check* a = check(r, "Windows ativado");
        const Check* b = check(r, "Licença do Windows");
        // Both titles are looked up, since a check under either name would be wrong here.
        if (!c.item) {
            EXPECT_EQ(a, nullptr) << c.name;
            EXPECT_EQ(b, nullptr) << c.name;
            continue;
        }
        const Check* got = check(r, c.item);
        ASSERT_NE(got, nullptr) << c.name;
        EXPECT_EQ(got->Level, c.level) << c.name;
        EXPECT_EQ(got->Found, c.found) << c.name;
        EXPECT_EQ(got->Advice, c.advice) << c.name;
    }
}

TEST(Purchase, TemperatureAndWindows11Checks) {
    Report r = desktop();
    // The first pass runs on an untouched report: the temperature check appears anyway to ask for
    // the test, while Windows 11 is left out until it has a verdict.
    analyzePurchase(r);
    const Check* t = check(r, "Temperatura em carga");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Found, "teste não feito");
    EXPECT_EQ(t->Level, Level::Unknown);
    EXPECT_EQ(t->Need, "");
    EXPECT_EQ(t->Advice,
              "Rode o quorvex de novo e escolha \"Vou comprar este computador\": o teste leva 1 minuto.");
    EXPECT_EQ(check(r, "Windows 11"), nullptr);

    // Clearing the status marks the stress test as done; the verdict, level and temperature are
    // then taken from the result.
    r.Stress.Status = "";
    r.Stress.Verdict = "Atenção: esquenta bastante";
    r.Stress.Level = Level::Warn;
    // Rounded to whole degrees in the text, so 90.4 becomes "90 °C".
    r.Stress.MaxTempC = 90.4;
    // Two findings are given to show that the first one becomes the advice.
    r.Stress.Findings = List<Text>{"primeiro achado", "segundo"};
    r.Windows11.Verdict = "Sim, depois de ajustes";
    r.Windows11.Level = Level::Fix;
    r.Windows11.Summary = "O hardware atende; antes é preciso ajustar: o TPM 2.0. Veja o que fazer em cada item.";
    analyzePurchase(r);
    // Fetched again because the pass above rebuilt the list that the old pointer led into.
    t = check(r, "Temperatura em carga");
    EXPECT_EQ(t->Need, "sem superaquecer nem perder velocidade");
    EXPECT_EQ(t->Found, "Atenção: esquenta bastante (máx. 90 °C)");
    EXPECT_EQ(t->Level, Level::Warn);
    EXPECT_EQ(t->Advice, "primeiro achado");
    const Check* w = check(r, "Windows 11");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Need, "roda o Windows 11 (o Windows 10 não recebe mais atualizações gratuitas)");
    EXPECT_EQ(w->Found, "Sim, depois de ajustes");
    EXPECT_EQ(w->Level, Level::Fix);
    // Windows 11 has no advice of its own; the summary of that analysis is reused.
    EXPECT_EQ(w->Advice, r.Windows11.Summary);

    // With both levels at Ok the advice must disappear, although the findings and the summary are
    // still in the report.
    r.Stress.Level = Level::Ok;
    // Zero means no temperature was measured, so the part in brackets is dropped and not shown as
    // "0 °C".
    r.Stress.MaxTempC = 0;
    r.Windows11.Level = Level::Ok;
    analyzePurchase(r);
    EXPECT_EQ(check(r, "Temperatura em carga")->Found, "Atenção: esquenta bastante");
    EXPECT_EQ(check(r, "Temperatura em carga")->Advice, "");
    EXPECT_EQ(check(r, "Windows 11")->Advice, "");
}

// The worst level wins in the order No, Warn, Unknown, Ok. Fix from Windows 11 counts as a Warn
// for the whole, because it can be solved.
TEST(Purchase, OverallVerdictTable) {
    struct Case {
        const char* name;
        std::vector<PhysicalDisk> disks;
        Level win11Level;
        Level stressLevel;
        Level level;
        const char* verdict;
    };
    const PhysicalDisk good = disk("A", "SSD", "OK", 1, 100);
    // A lower-case "falha" with nothing else is enough for No. Together with the worn disk it
    // shows that problems are counted one by one.
    const PhysicalDisk failing = disk("B", "SSD", "falha", std::nullopt, 0);
    const PhysicalDisk worn = disk("C", "SSD", "", 90, 0);
    // In the first row the good disk adds nothing and the other two add one each, hence "2
    // problema(s)". The remaining rows keep just the good disk, so the Windows 11 level alone
    // moves the result from Warn to Unknown to Ok.
    const Case cases[] = {
        {"two problems", {good, failing, worn}, Level::Ok, Level::Ok, Level::No, "2 problema(s) encontrado(s)"},
        {"Windows 11 to fix", {good}, Level::Fix, Level::Ok, Level::Warn, "Sem problemas graves, com pontos de atenção"},
        {"an unknown left", {good}, Level::Unknown, Level::Ok, Level::Unknown,
         "Sem problemas nas verificações feitas; faltou conferir alguns itens"},
        {"all good", {good}, Level::Ok, Level::Ok, Level::Ok, "Nada de errado nas verificações automáticas"},
    };
    for (const Case& c : cases) {
        Report r = desktop();
        for (const PhysicalDisk& d : c.disks) r.Storage.Disks.push_back(d);
        // The text is arbitrary but must not be empty, or the Windows 11 check would be missing
        // and its level would have no effect.
        r.Windows11.Verdict = "x";
        r.Windows11.Level = c.win11Level;
        // Without this the temperature check would stay Unknown, and the "all good" row could not
        // reach Ok.
        r.Stress.Status = "";
        r.Stress.Verdict = "y";
        r.Stress.Level = c.stressLevel;
        analyzePurchase(r);
        EXPECT_EQ(r.Purchase.Level, c.level) << c.name;
        EXPECT_EQ(r.Purchase.Verdict, c.verdict) << c.name;
    }
}

TEST(Purchase, SecondPassReplacesTheChecks) {
    Report r = desktop();
    r.Storage.Disks.push_back(disk("A", "SSD", "OK", 1, 100));
    analyzePurchase(r);
    // Kept as a copy of the text before the second pass. Comparing the whole report also catches
    // changes outside the list of checks.
    const std::string first = test::reportJSON(r);
    analyzePurchase(r);
    EXPECT_EQ(test::reportJSON(r), first);
    // Configuration, the disk and the temperature at least.
    EXPECT_EQ(r.Purchase.Checks.size(), 3u);
}

}  // namespace
}  // namespace qv
