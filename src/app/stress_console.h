#pragma once
// The temperature test on the console: the announcement, then a live line
// with the elapsed time, the temperature and the clock.
#include <string>

#include "app/console.h"
#include "stress/stress.h"

namespace qv {

// RunStress with its announcement and live line on the console.
StressTest runTemperatureTest(Console& console, StressDuration duration, StressSensor& sensor, StressClock& clock);

// "Teste de temperatura: o processador vai ficar em carga total por …"
std::string stressAnnouncement(StressDuration duration);
// "Teste de temperatura: 14 de 60 s · 71 °C · 3,41 GHz"
std::string stressProgressLine(StressDuration elapsed, StressDuration total, double tempC, double mhz);

}  // namespace qv
