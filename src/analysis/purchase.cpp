// The checklist for someone about to buy this computer second-hand.
#include <algorithm>
#include <optional>

#include "analysis/analysis.h"
#include "analysis/rules.h"
#include "base/format.h"
#include "base/text.h"
#include "collect/numbers.h"
#include "collect/summary.h"

namespace qv {

namespace {

constexpr i64 kManyHours = 25000;
constexpr i64 kHoursPerYear = 365 * 8;  // a machine on 8 hours a day
// reportsFailure compares this text whole, so it must stay identical to what the collector writes;
// otherwise a healthy disk would be rated as failing.
constexpr const char* kNoFailurePredicted = "OK (SMART sem previsão de falha)";

// There is no advert to compare with, so the level is fixed at Ok and the buyer does the
// comparing. Values that were not read are left out, as are removable disks and GPUs with no video
// memory reported.
Check configurationCheck(const Report& r) {
    std::vector<std::string> parts;
    if (!r.CPU.Model.empty()) parts.push_back(r.CPU.Model);
    if (r.Memory.TotalBytes > 0) parts.push_back(decimalComma(bytes1024(r.Memory.TotalBytes)) + " de memória");
    for (const PhysicalDisk& d : r.Storage.Disks)
        if (!d.Removable && d.SizeBytes > 0) parts.push_back(trimSpace(d.Type + " " + decimalComma(bytes1000(d.SizeBytes))));
    for (const GPUInfo& g : r.GPU.GPUs)
        if (g.VRAMBytes > 0) parts.push_back(stripGPUVendor(g.Model));
    return {"Configuração", "igual ao anúncio", join(parts, " · "), Level::Ok,
            "Compare com o anúncio: modelo do processador, memória, tamanho do disco e placa de vídeo."};
}

// The storage collector's "no failure predicted" text holds the word "falha" too.
bool reportsFailure(const std::string& health) {
    if (health == kNoFailurePredicted) return false;
    const std::string h = toLowerASCII(health);
    // The stem "falh" covers both "falha" and "falhando", as "fail" covers "failed" and "failure".
    return h.find("fail") != std::string::npos || h.find("falh") != std::string::npos ||
           h.find("unhealthy") != std::string::npos;
}

bool isMechanical(const std::string& type) {
    const std::string t = toUpperASCII(type);
    // "HD" must be the whole text, since the two letters also occur inside other types such as
    // "SSHD". Any mention of SSD rules a disk out.
    return (t.find("HDD") != std::string::npos || t == "HD") && t.find("SSD") == std::string::npos;
}

// Rates one disk by the first rule that applies, from worst to mildest: its own failure warning,
// wear, then hours. A failing disk with little wear is therefore still No.
Check diskCheck(const Report& r, const PhysicalDisk& d) {
    const std::string model = trimSpace(d.Model);
    Check c{"Disco " + (model.empty() ? d.Name : model), "saúde boa, pouco desgaste", "", Level::None, ""};
    // A negative count can only come from a damaged report: it is no reading.
    const std::optional<i64> wear = d.WearPercent && *d.WearPercent >= 0 ? d.WearPercent : std::nullopt;
    // Clamping to zero also matters for the unsigned casts below, where a negative count would
    // turn into an enormous one.
    const i64 hours = std::max<i64>(d.PowerOnHours, 0);
    std::vector<std::string> parts;
    if (!d.Health.empty()) parts.push_back("saúde " + d.Health);
    if (wear) parts.push_back(qv::sprintf("%lld%% da vida útil usada", static_cast<long long>(*wear)));
    if (hours > 0) parts.push_back(thousands(static_cast<u64>(hours)) + " h ligado");
    c.Found = parts.empty() ? "sem dados de saúde" : join(parts, " · ");

    if (reportsFailure(d.Health)) {
        c.Level = Level::No;
        c.Advice = "O próprio disco avisa que está falhando: conte com a troca e copie os dados o quanto antes.";
    } else if (wear && *wear >= 80) {
        c.Level = Level::No;
        c.Advice = "SSD perto do fim da vida útil: conte com a troca.";
    } else if (wear && *wear >= 30) {
        c.Level = Level::Warn;
        c.Advice = "SSD bem usado. Ainda funciona, mas tem menos vida pela frente; leve isso em conta no preço.";
    } else if (hours >= kManyHours) {
        c.Level = Level::Warn;
        // The division drops the fraction: 25000 / 2920 is reported as 8 years.
        c.Advice = qv::sprintf("Muito tempo ligado: %s horas são cerca de %lld anos ligado 8 horas por dia.",
                               thousands(static_cast<u64>(hours)).c_str(),
                               static_cast<long long>(hours / kHoursPerYear));
    } else if (!d.Health.empty() || wear || hours != 0) {
        // One reading is enough to get here: 5% wear with no health text and no hours is Ok.
        c.Level = Level::Ok;
    } else {
        // Reached only with no health text, no wear and zero hours, which often means missing
        // rights, so the advice depends on the system.
        c.Level = Level::Unknown;
        c.Advice = "O disco não informou a saúde.";
        c.Advice += r.System.GoOS == "windows"
                        ? " Rode o quorvex como Administrador (botão direito > Executar como administrador) para ler "
                          "horas e desgaste."
                        : " Rode com sudo para ler os dados SMART.";
    }
    // Runs after the rules above and only lowers an Ok, so a failing or long-used mechanical disk
    // keeps its more serious advice.
    if (c.Level == Level::Ok && isMechanical(d.Type)) {
        c.Level = Level::Warn;
        c.Advice = "HD mecânico: funciona, mas é lento. Um SSD deixa o computador bem mais rápido e custa pouco.";
    }
    return c;
}

// A missing battery is reported only when the platform or the chassis says notebook; a desktop
// gets no battery line at all. The platform must already be in the report.
void addBatteryCheck(List<Check>& checks, const Report& r) {
    const std::string platform = toLowerASCII(r.Upgrades.Platform), chassis = toLowerASCII(r.Board.ChassisType);
    const bool notebook = platform.find("notebook") != std::string::npos ||
                          chassis.find("notebook") != std::string::npos || chassis.find("laptop") != std::string::npos;
    if (r.Peripherals.Batteries.empty()) {
        if (notebook)
            checks.push_back({"Bateria", "", "nenhuma bateria encontrada", Level::Warn,
                              "Notebook sem bateria (ou com ela desligada): só funciona na tomada. Confira com o "
                              "vendedor."});
        return;
    }
    // Only the first battery is judged, even if the machine has two.
    const Battery& b = r.Peripherals.Batteries.front();
    Check c{"Bateria", "80% ou mais da capacidade original", "", Level::None, ""};
    std::vector<std::string> parts;
    if (b.HealthPercent > 0) parts.push_back(qv::sprintf("%.0f%% da capacidade original", b.HealthPercent));
    if (b.CycleCount >= 1) parts.push_back(qv::sprintf("%lld ciclos", static_cast<long long>(b.CycleCount)));
    c.Found = parts.empty() ? "presente" : join(parts, " · ");
    // Written as a negation so that a NaN is treated like zero, as no reading; with "<= 0" it
    // would fall through to Ok.
    if (!(b.HealthPercent > 0)) {
        c.Level = Level::Unknown;
        c.Advice = "A bateria não informou o desgaste. Desligue o carregador e veja quanto tempo ela dura.";
    } else if (b.HealthPercent < 60) {
        // The unrounded value decides, while the text is rounded: 59.6 is shown as 60% and still
        // rated No.
        c.Level = Level::No;
        c.Advice = "Bateria gasta: dura bem menos que nova. Conte com a troca no preço.";
    } else if (b.HealthPercent < 80) {
        c.Level = Level::Warn;
        c.Advice = "Bateria com desgaste perceptível: dura menos que nova.";
    } else {
        c.Level = Level::Ok;
    }
    checks.push_back(c);
}

// A non-empty Status rules out the activation branch. Then a key in the firmware is mentioned if
// there is one, and otherwise no line is added.
void addLicenseCheck(List<Check>& checks, const LicenseInfo& l) {
    if (l.Status.empty() && !l.State.empty()) {
        Check c{"Windows ativado", "Windows original e ativado", trimSpace(l.Edition + " · " + l.State), l.Level, ""};
        if (!l.Channel.empty()) c.Found += " · " + l.Channel;
        if (l.Level == Level::No)
            c.Advice =
                "Sem ativação, o Windows mostra avisos e limita a personalização. Uma licença custa caro: leve em "
                "conta no preço ou peça que o vendedor ative.";
        else if (l.Level == Level::Warn || l.Level == Level::Unknown)
            c.Advice = "Confira em Configurações > Sistema > Ativação.";
        // Comes last so that it overrides the level and advice chosen above: a KMS channel is a
        // Warn even when the licence itself was rated Ok.
        if (l.Channel.find("KMS") != std::string::npos) {
            c.Level = Level::Warn;
            c.Advice = l.Detail;
        }
        checks.push_back(c);
    } else if (l.FirmwareKey) {
        checks.push_back({"Licença do Windows", "", "gravada na placa pelo fabricante", Level::Ok,
                          "Se quiser voltar ao Windows, a mesma edição ativa sozinha."});
    }
}

// A status text or an empty verdict both count as a test that was not done, giving Unknown rather
// than a good mark.
Check temperatureCheck(const StressTest& s) {
    if (!s.Status.empty() || s.Verdict.empty())
        return {"Temperatura em carga", "", "teste não feito", Level::Unknown,
                "Rode o quorvex de novo e escolha \"Vou comprar este computador\": o teste leva 1 minuto."};
    Check c{"Temperatura em carga", "sem superaquecer nem perder velocidade", s.Verdict, s.Level, ""};
    if (s.MaxTempC > 0) c.Found += qv::sprintf(" (máx. %.0f °C)", s.MaxTempC);
    // Only the first finding becomes advice, and none does when the result is Ok.
    if (!s.Findings.empty() && s.Level != Level::Ok) c.Advice = s.Findings.front();
    return c;
}

}  // namespace

// Builds the checklist in display order and then sums it up in one verdict. It only reads the
// other sections, so the stress test, licence, Windows 11 and upgrade results must be in the
// report beforehand.
void analyzePurchase(Report& r) {
    List<Check> checks = List<Check>::emptyList();
    checks.push_back(configurationCheck(r));

    bool anyDisk = false;
    for (const PhysicalDisk& d : r.Storage.Disks) {
        // External disks are skipped by interface too, since a USB disk may not be flagged as
        // removable.
        if (d.Removable || equalFoldASCII(d.Interface, "USB")) continue;
        checks.push_back(diskCheck(r, d));
        anyDisk = true;
    }
    if (!anyDisk) checks.push_back({"Discos", "", "nenhum disco interno identificado", Level::Unknown, ""});

    addBatteryCheck(checks, r);
    addLicenseCheck(checks, r.License);
    // No value means the ownership data was never collected, and the line is left out instead of
    // shown as unknown.
    if (auto owner = ownershipCheck(r)) checks.push_back(*owner);
    checks.push_back(temperatureCheck(r.Stress));
    if (!r.Windows11.Verdict.empty())
        checks.push_back({"Windows 11", "roda o Windows 11 (o Windows 10 não recebe mais atualizações gratuitas)",
                          r.Windows11.Verdict, r.Windows11.Level,
                          r.Windows11.Level == Level::Ok ? "" : r.Windows11.Summary});

    // Fix counts as a warning. Ok and None are not counted, so they cannot affect the verdict.
    int no = 0, warn = 0, unknown = 0;
    for (const Check& c : checks) {
        if (c.Level == Level::No) ++no;
        else if (c.Level == Level::Warn || c.Level == Level::Fix) ++warn;
        else if (c.Level == Level::Unknown) ++unknown;
    }
    PurchaseSection& p = r.Purchase;
    // The worst level present decides: one No beside three Warn gives "1 problema(s)
    // encontrado(s)", and unknown items show in the verdict only when there is neither a No nor a
    // warning.
    if (no > 0) {
        p.Level = Level::No;
        p.Verdict = qv::sprintf("%d problema(s) encontrado(s)", no);
    } else if (warn > 0) {
        p.Level = Level::Warn;
        p.Verdict = "Sem problemas graves, com pontos de atenção";
    } else if (unknown > 0) {
        p.Level = Level::Unknown;
        p.Verdict = "Sem problemas nas verificações feitas; faltou conferir alguns itens";
    } else {
        p.Level = Level::Ok;
        p.Verdict = "Nada de errado nas verificações automáticas";
    }
    // The list is moved, not copied, so this has to stay after the counting loop.
    p.Checks = std::move(checks);
}

}  // namespace qv
