#pragma once
// The verdicts computed from the collected facts. Each call replaces its own
// section, so the analysis pass can run again on the same report.
#include "model/report.h"

namespace qv {

void analyzeUpgrades(Report& report);
Win11Section win11Readiness(const Report& report);
void analyzeStress(Report& report);
void analyzePurchase(Report& report);

}  // namespace qv
