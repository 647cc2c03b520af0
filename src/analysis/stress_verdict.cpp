// The temperature test's verdict, computed from its raw samples.
#include <algorithm>
#include <cmath>

#include "analysis/analysis.h"
#include "analysis/rules.h"
#include "base/format.h"
#include "collect/numbers.h"

namespace qv {

namespace {

// Length of the closing stretch whose readings are averaged into EndTempC and EndMHz.
constexpr double kEndWindowSeconds = 15;

// How bad a level is for this verdict: a finding only ever makes it worse.
int rank(Level level) {
    // Only the order of these numbers matters. Unknown sits below Warn, and levels not listed, Ok
    // among them, rank lowest.
    switch (level) {
    case Level::Unknown: return 1;
    case Level::Warn: return 2;
    case Level::No: return 3;
    default: return 0;
    }
}

void raise(Level& level, Level to) {
    if (rank(to) > rank(level)) level = to;
}

// A sample may carry a temperature without a clock or the reverse, so the lists can differ in
// length and can't be matched by index.
struct Readings {
    std::vector<double> restTemps, restClocks, loadTemps, loadClocks, endTemps, endClocks;
};

Readings collectReadings(const StressTest& s) {
    Readings rd;
    for (const StressSample& x : s.Samples) {
        // Samples at time zero or before are the rest readings taken ahead of the load.
        const bool load = x.T > 0;
        // In a 60 second test this takes samples after second 45, not the one at 45 itself. In a
        // test of 15 seconds or less, every load sample is also an end sample.
        const bool end = load && x.T > s.Seconds - kEndWindowSeconds;
        // Zero stands for a missing reading and is left out, so it can't pull an average down.
        if (x.TempC > 0) {
            (load ? rd.loadTemps : rd.restTemps).push_back(x.TempC);
            if (end) rd.endTemps.push_back(x.TempC);
        }
        if (x.MHz > 0) {
            (load ? rd.loadClocks : rd.restClocks).push_back(x.MHz);
            if (end) rd.endClocks.push_back(x.MHz);
        }
    }
    return rd;
}

// Applies the stuck-sensor rule; returns whether the temperatures can be trusted.
bool checkTemperatures(StressTest& s, const Readings& rd) {
    // Without load temperatures there is nothing to judge. A reason already recorded is kept,
    // since it may be more precise than this one.
    if (rd.loadTemps.empty()) {
        if (s.TempStatus.empty()) s.TempStatus = "o sistema não informou a temperatura do processador";
        return false;
    }
    // The spread covers rest and load together: 40 at rest and 62 under load is a live sensor,
    // while 40.0 and 40.4 is a stuck one.
    double lo = rd.loadTemps[0], hi = rd.loadTemps[0];
    for (const auto* list : {&rd.loadTemps, &rd.restTemps})
        for (double t : *list) {
            lo = std::min(lo, t);
            hi = std::max(hi, t);
        }
    if (hi - lo >= 1) return true;
    s.TempStatus = qv::sprintf(
        "o sensor disponível ficou parado em %.0f °C durante a carga: ele não mede o processador neste computador", hi);
    // Zero makes the readings count as missing, so a second analysis of the same report ends in
    // the same state and keeps the status text set above.
    for (StressSample& x : s.Samples) x.TempC = 0;
    s.IdleTempC = s.MaxTempC = s.EndTempC = 0;
    return false;
}

}  // namespace

// Rewrites the derived fields from the samples. A test with a status text is left untouched, and
// clearing the findings first keeps repeated runs from piling them up.
void analyzeStress(Report& r) {
    StressTest& s = r.Stress;
    if (!s.Status.empty()) return;

    s.Findings = List<Text>::emptyList();
    s.MaxTempC = 0;
    s.PeakMHz = 0;
    const Readings rd = collectReadings(s);
    for (double t : rd.loadTemps) s.MaxTempC = std::max(s.MaxTempC, t);
    for (double f : rd.loadClocks) s.PeakMHz = std::max(s.PeakMHz, f);
    // Takes the last rest reading rather than an average. With no rest reading, the stored idle
    // value stays.
    if (!rd.restTemps.empty()) s.IdleTempC = rd.restTemps.back();
    if (!rd.restClocks.empty()) s.IdleMHz = std::round(rd.restClocks.back());
    s.EndTempC = average(rd.endTemps);
    s.EndMHz = std::round(average(rd.endClocks));

    // Must follow the summary values above, because for a stuck sensor it sets them back to zero.
    const bool tempValid = checkTemperatures(s, rd);
    const bool loadClock = !rd.loadClocks.empty();
    Level level = Level::Ok;
    bool hot = false, slowed = false;

    if (tempValid) {
        if (s.MaxTempC >= 95) {
            s.Findings.push_back(qv::sprintf(
                "Chegou a %.0f °C, perto do limite em que o processador se protege. As causas mais comuns são pasta "
                "térmica seca e poeira na ventoinha ou no dissipador: uma limpeza com troca de pasta costuma resolver.",
                s.MaxTempC));
            raise(level, Level::No);
            hot = true;
        } else if (s.MaxTempC >= 88) {
            s.Findings.push_back(qv::sprintf(
                "Esquentou bastante: %.0f °C. Em notebook fino isso é comum; em computador de mesa, vale limpar o "
                "dissipador.",
                s.MaxTempC));
            raise(level, Level::Warn);
            hot = true;
        } else {
            s.Findings.push_back(
                qv::sprintf("Temperatura sob controle: máximo de %.0f °C com todos os núcleos em carga.", s.MaxTempC));
        }
    }

    if (loadClock && s.PeakMHz > 0 && s.EndMHz > 0) {
        // Share of the peak speed lost by the end: a peak of 4000 MHz and an end of 2800 give
        // 0.30.
        const double drop = 1 - s.EndMHz / s.PeakMHz;
        // Zero means the base clock is unknown. A drop of a quarter or more then counts as the
        // severe case.
        const double base = r.CPU.BaseMHz > 0 ? r.CPU.BaseMHz : 0;
        const std::string peak = ghzText(s.PeakMHz), end = ghzText(s.EndMHz), baseText = ghzText(base);
        // With that drop of 0.30, a base of 3000 MHz gives No because 2800 is below it; a base of
        // 2400 gives the milder Warn branch.
        if (drop >= 0.25 && (base == 0 || s.EndMHz < base)) {
            s.Findings.push_back(qv::sprintf(
                "A frequência caiu de %s para %s durante o teste, abaixo da frequência base: o processador reduziu a "
                "velocidade para não esquentar.",
                peak.c_str(), end.c_str()));
            raise(level, Level::No);
            slowed = true;
        } else if (drop >= 0.25) {
            s.Findings.push_back(qv::sprintf(
                "A frequência caiu de %s para %s, mas ficou acima da base (%s). É o comportamento normal do turbo em "
                "muitos notebooks; se vier junto com temperatura alta, é sinal de refrigeração fraca.",
                peak.c_str(), end.c_str(), baseText.c_str()));
            raise(level, Level::Warn);
            slowed = true;
        } else if (base > 0 && s.EndMHz < 0.9 * base) {
            // Catches a processor that was slow from the start: peak 2600, end 2500 and base 3000
            // show little drop, yet 2500 is under the 2700 limit.
            s.Findings.push_back(qv::sprintf(
                "Em carga, ficou em %s, abaixo da frequência base (%s). Pode ser modo de economia de energia ou "
                "refrigeração insuficiente.",
                end.c_str(), baseText.c_str()));
            raise(level, Level::Warn);
            slowed = true;
        } else {
            s.Findings.push_back(
                qv::sprintf("Velocidade estável: %s no fim do teste (pico de %s).", end.c_str(), peak.c_str()));
        }
    }

    // Adds a note without changing the level. One discharging battery is enough, so the loop stops
    // there.
    for (const Battery& b : r.Peripherals.Batteries)
        if (b.Status.find("descarregando") != std::string::npos) {
            s.Findings.push_back(
                "O notebook estava na bateria: ligue o carregador e repita o teste, porque na bateria o processador "
                "fica mais lento de propósito.");
            break;
        }

    const std::string& virt = r.System.Virtualization;
    if (!virt.empty() && virt.find("host") == std::string::npos) {
        s.Findings.push_back("Máquina virtual: o teste mede o processador virtual, não a refrigeração do computador.");
        // Assigned directly, since raise would never replace a Warn or No with Unknown.
        if (!tempValid) level = Level::Unknown;
    }
    if (!tempValid && !loadClock) level = Level::Unknown;

    s.Level = level;
    // Order matters: No comes before the warnings, and the combined cases come before the single
    // ones.
    if (!tempValid && !loadClock) s.Verdict = "Sem leituras de temperatura nem de frequência";
    else if (level == Level::No && slowed) s.Verdict = "Problema: perde velocidade por calor";
    else if (level == Level::No) s.Verdict = "Problema: esquenta demais";
    else if (hot && slowed) s.Verdict = "Atenção: esquenta e perde velocidade";
    else if (hot) s.Verdict = "Atenção: esquenta bastante";
    else if (level == Level::Warn) s.Verdict = "Atenção: perde velocidade em carga";
    else if (tempValid) s.Verdict = "Passou: temperatura e velocidade estáveis";
    else s.Verdict = "Velocidade estável; temperatura indisponível";
}

}  // namespace qv
