/*
 * Feeds analyzeStress synthetic runs and checks the figures, level, verdict and findings it writes
 * back into the same Report. Samples at negative times are rest and positive ones are load; zero
 * stands for no reading, for temperature and clock alike. The analysis also edits its input,
 * wiping the temperatures of a stuck sensor, so several tests run it twice and compare the whole
 * report as JSON to show that a repeat changes nothing.
 */
#include <gtest/gtest.h>

#include "analysis/analysis.h"
#include "analysis/report_json.h"
#include "support/level_print.h"

namespace qv {
namespace {

// A 60-second run: rest samples at -4 and -2, then one every 2 s of load.
// temp(t) and mhz(t) give the readings at load time t.
template <class Temp, class Clock>
Report stressRun(Temp temp, Clock mhz, double baseMHz = 0) {
    Report r = NewReport("quorvex", "test");
    // An empty Status marks a run that took place. With the status NewReport leaves, analyzeStress
    // returns without touching the record.
    r.Stress.Status = "";
    r.Stress.Seconds = 60;
    // The default of 0 leaves the base clock unknown, so findings that compare with the base need
    // a case that passes one.
    r.CPU.BaseMHz = baseMHz;
    // Two rest samples, so that a test can tell the last one from the first.
    for (double t : {-4.0, -2.0}) r.Stress.Samples.push_back({t, temp(t), mhz(t)});
    // Steps of 2 are exact in a double, so the loop does reach 60 and yields 30 load samples.
    for (double t = 2; t <= 60; t += 2) r.Stress.Samples.push_back({t, temp(t), mhz(t)});
    return r;
}

// The sample is hot enough for a bad verdict and TempStatus holds a marker, so any work done on a
// run that was not requested would show in the JSON.
TEST(StressVerdict, NotRequestedLeavesRecordUntouched) {
    Report r = NewReport("quorvex", "test");
    r.Stress.Samples.push_back({5, 99, 1000});
    r.Stress.TempStatus = "x";
    const std::string before = test::reportJSON(r);
    analyzeStress(r);
    EXPECT_EQ(test::reportJSON(r), before);
}

// Heat and clock are graded apart and then combined into one level and one verdict. The rows cover
// each problem alone, both together, and one or both readings absent.
TEST(StressVerdict, VerdictsTable) {
    struct Case {
        const char* name;
        Report report;
        Level level;
        const char* verdict;
        // Left empty, it means the findings are not compared for that row, not that none are
        // expected.
        std::vector<std::string> findings;
    };
    auto steady = [](double) { return 3600.0; };
    // Peak load values follow from the lambdas at t = 60: 60 + 60 * 0.6 = 96 °C in the first row,
    // 70 + 60 / 3 = 90 °C in the second. For the clock, 4200 to 3000 ends below the 3600 base and
    // gives No, while 4000 to 2900 stays above 2500 and gives only Warn. A clock that never drops
    // can still warn: 2000 is about 83% of 2400, under the 90% mark.
    const Case cases[] = {
        {"hot with steady clock",
         stressRun([](double t) { return t <= 0 ? 45.0 : 60 + t * 0.6; }, steady), Level::No, "Problema: esquenta demais",
         {"Chegou a 96 °C, perto do limite em que o processador se protege. As causas mais comuns são pasta térmica "
          "seca e poeira na ventoinha ou no dissipador: uma limpeza com troca de pasta costuma resolver.",
          "Velocidade estável: 3,60 GHz no fim do teste (pico de 3,60 GHz)."}},
        {"hot and throttling below base",
         stressRun([](double t) { return t <= 0 ? 40.0 : 70 + t / 3; },
                   [](double t) { return t <= 0 ? 1200.0 : t < 40 ? 4200.0 : 3000.0; }, 3600),
         Level::No, "Problema: perde velocidade por calor",
         {"Esquentou bastante: 90 °C. Em notebook fino isso é comum; em computador de mesa, vale limpar o dissipador.",
          "A frequência caiu de 4,20 GHz para 3,00 GHz durante o teste, abaixo da frequência base: o processador "
          "reduziu a velocidade para não esquentar."}},
        {"turbo falling above base, warm",
         stressRun([](double t) { return t <= 0 ? 40.0 : 80.0; }, [](double t) { return t < 40 ? 4000.0 : 2900.0; },
                   2500),
         Level::Warn, "Atenção: perde velocidade em carga",
         {"Temperatura sob controle: máximo de 80 °C com todos os núcleos em carga.",
          "A frequência caiu de 4,00 GHz para 2,90 GHz, mas ficou acima da base (2,50 GHz). É o comportamento normal "
          "do turbo em muitos notebooks; se vier junto com temperatura alta, é sinal de refrigeração fraca."}},
        {"hot and slowed to a warning",
         stressRun([](double t) { return t <= 0 ? 40.0 : 89.0; }, [](double t) { return t < 40 ? 4000.0 : 2900.0; },
                   2500),
         Level::Warn, "Atenção: esquenta e perde velocidade", {}},
        {"hot only",
         stressRun([](double t) { return t <= 0 ? 40.0 : 88.0; }, steady), Level::Warn, "Atenção: esquenta bastante", {}},
        {"below 90% of base",
         stressRun([](double t) { return t <= 0 ? 40.0 : 70.0; }, [](double) { return 2000.0; }, 2400), Level::Warn,
         "Atenção: perde velocidade em carga",
         {"Temperatura sob controle: máximo de 70 °C com todos os núcleos em carga.",
          "Em carga, ficou em 2,00 GHz, abaixo da frequência base (2,40 GHz). Pode ser modo de economia de energia ou "
          "refrigeração insuficiente."}},
        {"all good", stressRun([](double t) { return t <= 0 ? 40.0 : 70.0; }, steady, 3000), Level::Ok,
         "Passou: temperatura e velocidade estáveis",
         {"Temperatura sob controle: máximo de 70 °C com todos os núcleos em carga.",
          "Velocidade estável: 3,60 GHz no fim do teste (pico de 3,60 GHz)."}},
        {"nothing measured", stressRun([](double) { return 0.0; }, [](double) { return 0.0; }), Level::Unknown,
         "Sem leituras de temperatura nem de frequência", {}},
        {"temperature only", stressRun([](double t) { return t <= 0 ? 40.0 : 70.0; }, [](double) { return 0.0; }),
         Level::Ok, "Passou: temperatura e velocidade estáveis",
         {"Temperatura sob controle: máximo de 70 °C com todos os núcleos em carga."}},
    };
    for (const Case& c : cases) {
        // The table is const and the analysis writes into the report, so each row works on a copy.
        Report r = c.report;
        analyzeStress(r);
        EXPECT_EQ(r.Stress.Level, c.level) << c.name;
        EXPECT_EQ(r.Stress.Verdict, c.verdict) << c.name;
        if (!c.findings.empty()) {
            EXPECT_EQ(r.Stress.Findings.items(), c.findings) << c.name;
        }
    }
}

TEST(StressVerdict, Numbers) {
    // Rest temperatures are 41 - 4 = 37 and 41 - 2 = 39. Under load the curve climbs to 60 + 60 /
    // 2 = 90. The clock falls at 46, exactly where the end window begins, so a window reaching
    // back to 44 would let a 4000 reading in.
    Report r = stressRun([](double t) { return t <= 0 ? 41.0 + t : 60 + t / 2; },
                         [](double t) { return t <= 0 ? 800.4 : t < 46 ? 4000.0 : 3451.0; });
    analyzeStress(r);
    EXPECT_DOUBLE_EQ(r.Stress.IdleTempC, 39);  // the last rest sample
    EXPECT_DOUBLE_EQ(r.Stress.MaxTempC, 90);
    // End window: load samples with t > 45, i.e. 46..60 (8 samples), temps 83..90.
    EXPECT_DOUBLE_EQ(r.Stress.EndTempC, 86.5);
    // Clock figures are rounded to whole MHz, 800.4 to 800, while the end temperature above keeps
    // its half degree.
    EXPECT_DOUBLE_EQ(r.Stress.IdleMHz, 800);
    EXPECT_DOUBLE_EQ(r.Stress.PeakMHz, 4000);
    EXPECT_DOUBLE_EQ(r.Stress.EndMHz, 3451);
}

// With 60 seconds the end window starts just after 45. The sample at exactly 45.0 must stay out:
// averaged in, it would give 75 °C and 2000 MHz.
TEST(StressVerdict, EndWindowIsStrict) {
    Report r = NewReport("quorvex", "test");
    r.Stress.Status = "";
    r.Stress.Seconds = 60;
    r.Stress.Samples.push_back({45.0, 70, 1000});
    r.Stress.Samples.push_back({45.1, 80, 3000});
    analyzeStress(r);
    EXPECT_DOUBLE_EQ(r.Stress.EndTempC, 80);
    EXPECT_DOUBLE_EQ(r.Stress.EndMHz, 3000);
}

TEST(StressVerdict, StuckSensor) {
    // A temperature that does not move between rest and load is taken as a sensor that measures
    // something else. The message shows 27.8 rounded to 28.
    Report r = stressRun([](double) { return 27.8; }, [](double) { return 3000.0; }, 2800);
    analyzeStress(r);
    EXPECT_EQ(r.Stress.TempStatus,
              "o sensor disponível ficou parado em 28 °C durante a carga: ele não mede o processador neste computador");
    // The readings are wiped in the samples themselves, so nothing that uses them later can show
    // the false temperature.
    for (const StressSample& s : r.Stress.Samples) EXPECT_EQ(s.TempC, 0);
    EXPECT_EQ(r.Stress.IdleTempC, 0);
    EXPECT_EQ(r.Stress.MaxTempC, 0);
    EXPECT_EQ(r.Stress.EndTempC, 0);
    // The clock alone can still earn an Ok: it holds 3000, above the 2800 base.
    EXPECT_EQ(r.Stress.Level, Level::Ok);
    EXPECT_EQ(r.Stress.Verdict, "Velocidade estável; temperatura indisponível");
    EXPECT_EQ(r.Stress.Findings.items(),
              (std::vector<std::string>{"Velocidade estável: 3,00 GHz no fim do teste (pico de 3,00 GHz)."}));

    // A second pass over the zeroed samples gives the same record.
    const std::string first = test::reportJSON(r);
    // With the temperatures now zero, this pass sees the same input as a machine that reports
    // none. The stuck-sensor message must survive and not turn into the "não informou" one.
    analyzeStress(r);
    EXPECT_EQ(test::reportJSON(r), first);
}

TEST(StressVerdict, NoReadingsAndOneSample) {
    Report r = NewReport("quorvex", "test");
    r.Stress.Status = "";
    analyzeStress(r);
    EXPECT_EQ(r.Stress.Level, Level::Unknown);
    EXPECT_EQ(r.Stress.Verdict, "Sem leituras de temperatura nem de frequência");
    EXPECT_EQ(r.Stress.TempStatus, "o sistema não informou a temperatura do processador");
    EXPECT_TRUE(r.Stress.Findings.empty());
    // The list is set even when there is nothing to say, which is a different state from null.
    EXPECT_FALSE(r.Stress.Findings.isNull());

    // One load sample: a stuck sensor by definition, and no end window when Seconds is 0.
    r.Stress.TempStatus = "";
    r.Stress.Samples.push_back({1, 55, 2000});
    analyzeStress(r);
    EXPECT_EQ(r.Stress.TempStatus,
              "o sensor disponível ficou parado em 55 °C durante a carga: ele não mede o processador neste computador");
    EXPECT_EQ(r.Stress.Verdict, "Velocidade estável; temperatura indisponível");
}

TEST(StressVerdict, BatteryAndVirtualMachineFindingsComeLast) {
    // No temperature at all and a clock that halves, from 4000 to 2000, with the base unknown.
    Report r = stressRun([](double) { return 0.0; }, [](double t) { return t < 40 ? 4000.0 : 2000.0; });
    r.System.Virtualization = "VMware (guest)";
    Battery idle, draining;
    idle.Status = "carregando";
    draining.Status = "descarregando";
    // One battery charging and two draining: a single draining one is enough for the finding, and
    // the second does not repeat it.
    r.Peripherals.Batteries.push_back(idle);
    r.Peripherals.Batteries.push_back(draining);
    r.Peripherals.Batteries.push_back(draining);
    analyzeStress(r);
    EXPECT_EQ(r.Stress.Level, Level::Unknown);  // the clock drop does not count without a temperature in a VM
    // Finding 0 is about the clock; battery and virtual machine notes follow in that order.
    ASSERT_EQ(r.Stress.Findings.size(), 3u);
    EXPECT_EQ(r.Stress.Findings[1],
              "O notebook estava na bateria: ligue o carregador e repita o teste, porque na bateria o processador fica "
              "mais lento de propósito.");
    EXPECT_EQ(r.Stress.Findings[2],
              "Máquina virtual: o teste mede o processador virtual, não a refrigeração do computador.");

    // A host runs on real hardware, so the clock drop counts again and the level becomes No. The
    // findings go from 3 to 2, which also shows that they are rebuilt on each pass and not
    // appended.
    r.System.Virtualization = "kvm (host)";
    analyzeStress(r);
    EXPECT_EQ(r.Stress.Level, Level::No);
    EXPECT_EQ(r.Stress.Findings.size(), 2u);
}

// Here the temperatures are real and stay in the samples, so the repeat runs the full heat and
// clock path, 96 °C and a fall below base, and must replace the findings.
TEST(StressVerdict, SecondPassGivesTheSameRecord) {
    Report r = stressRun([](double t) { return t <= 0 ? 45.0 : 60 + t * 0.6; },
                         [](double t) { return t < 40 ? 4200.0 : 3000.0; }, 3600);
    analyzeStress(r);
    const std::string first = test::reportJSON(r);
    analyzeStress(r);
    EXPECT_EQ(test::reportJSON(r), first);
}

TEST(StressVerdict, HugeNumbersDoNotFault) {
    // Converting a double this large to an integer type is undefined in C++, so rounding and
    // formatting must cope with it. Peak, end and base clocks are equal, which leaves heat alone
    // to decide the level.
    Report r = stressRun([](double t) { return t <= 0 ? 1.0 : 1e300; }, [](double) { return 1e300; }, 1e300);
    analyzeStress(r);
    EXPECT_EQ(r.Stress.Level, Level::No);
    EXPECT_EQ(r.Stress.Verdict, "Problema: esquenta demais");
}

}  // namespace
}  // namespace qv
