#pragma once
// The verdicts computed from the collected facts. Each call replaces its own
// section, so the analysis pass can run again on the same report.
#include "model/report.h"

namespace qv {

// The whole pass, in order: virtualisation, upgrades, Windows 11, temperature,
// purchase, summary. A fault inside the upgrade or the verdict steps becomes a
// note; the report is never lost to it.
void Analyze(Report& report);

// Names the hypervisor from the board and firmware texts when the
// system-information source did not; the pass calls it first.
void inferVirtualization(Report& report);

void analyzeUpgrades(Report& report);
Win11Section win11Readiness(const Report& report);
void analyzeStress(Report& report);
void analyzePurchase(Report& report);

}  // namespace qv
