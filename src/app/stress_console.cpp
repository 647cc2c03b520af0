/*
 * Announces the temperature test, runs it and keeps one progress line current while it lasts.
 * RunStress drives the flow: it calls back with each sample, which is turned into text and passed
 * to a TerminalProgress that lives only for this run.
 */
#include "app/stress_console.h"

#include <algorithm>
#include <chrono>

#include "app/progress.h"
#include "base/format.h"
#include "base/text.h"
#include "collect/numbers.h"

namespace qv {

namespace {

// Drops any fraction of a second, so the count shown never runs ahead of the elapsed time.
long long wholeSeconds(StressDuration d) {
    return std::chrono::duration_cast<std::chrono::seconds>(d).count();
}

}  // namespace

std::string stressAnnouncement(StressDuration duration) {
    std::string length = duration == std::chrono::seconds(60)
                             ? std::string("1 minuto")
                             : qv::sprintf("%lld segundos", wholeSeconds(duration));
    return qv::sprintf(
        "Teste de temperatura: o processador vai ficar em carga total por %s. Não use o computador enquanto isso.\n",
        length.c_str());
}

std::string stressProgressLine(StressDuration elapsed, StressDuration total, double tempC, double mhz) {
    // The last sample falls on the first tick at or past the end, up to a
    // period late; the display counts up to the duration and stops there.
    std::vector<std::string> parts{qv::sprintf("Teste de temperatura: %lld de %lld s",
                                               wholeSeconds(std::min(elapsed, total)), wholeSeconds(total))};
    // A reading of zero or less leaves its part out; with neither reading, only the seconds
    // remain.
    if (tempC > 0) parts.push_back(qv::sprintf("%.0f °C", tempC));
    if (mhz > 0) parts.push_back(ghzText(mhz));
    return join(parts, " · ");
}

StressTest runTemperatureTest(Console& console, StressDuration duration, StressSensor& sensor, StressClock& clock) {
    console.out(stressAnnouncement(duration));
    TerminalProgress display(console);
    // The callback holds display by reference, so it must not be called once this function has
    // returned.
    StressTest test = RunStress(duration, sensor, clock, [&](StressDuration elapsed, StressDuration total,
                                                              double tempC, double mhz) {
        display.update(stressProgressLine(elapsed, total, tempC, mhz));
    });
    display.finish();
    return test;
}

}  // namespace qv
