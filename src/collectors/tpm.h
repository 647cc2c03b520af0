#pragma once
// Whether a TPM exists and which version, from the TPM base services; the
// maker from WMI when a TPM was found.
#include <string>

#include "collect/collector.h"
#include "platform/firmware.h"
#include "platform/wmi.h"

namespace qv {

class WindowsTPMCollector : public Collector {
public:
    WindowsTPMCollector(WmiSource& wmi, FirmwareSource& firmware) : wmi_(wmi), firmware_(firmware) {}
    std::string Name() const override { return "tpm"; }
    Error Collect(const Context& ctx, Report& report) override;

private:
    WmiSource& wmi_;
    FirmwareSource& firmware_;
};

}  // namespace qv
