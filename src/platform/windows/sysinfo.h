#pragma once
// The system-information source on Windows: Win32 and NT functions, and the
// registry for the names Windows keeps there.
#include "base/bounded.h"
#include "platform/registry.h"
#include "platform/sysinfo.h"

namespace qv::win {

class WindowsSysInfo : public SysInfoSource {
public:
    // Drives are read through calls, each within kVolumeWait.
    WindowsSysInfo(RegistrySource& registry, BoundedCalls& calls) : registry_(registry), calls_(calls) {}

    Result<std::string> osHostname() override;
    Result<std::string> accountName() override;
    Result<HostFacts> hostFacts(const Context& ctx) override;
    Result<std::vector<ProcessorEntry>> processors(const Context& ctx) override;
    Result<int> coreCount(const Context& ctx, bool logical) override;
    Result<std::vector<double>> busyPercent(const Context& ctx, std::chrono::milliseconds interval) override;
    Result<MemoryFacts> memory(const Context& ctx) override;
    Result<SwapFacts> swap(const Context& ctx) override;
    Result<std::vector<NetInterfaceFacts>> netInterfaces(const Context& ctx) override;
    Result<std::vector<PartitionFacts>> partitions(const Context& ctx, bool all) override;
    Result<UsageFacts> usage(const Context& ctx, std::string_view mountpoint) override;

private:
    RegistrySource& registry_;
    BoundedCalls& calls_;
};

// The last Win32 error as text, after a label: "label: text".
Error lastError(const char* label);

}  // namespace qv::win
