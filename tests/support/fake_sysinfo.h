/*
 * Replaces the host with public members that a test assigns before the code under test runs. The
 * answers are Result values, so assigning an Error to one makes that operation fail while the
 * others go on succeeding. Calls return at once and ignore their Context, so cancelling it changes
 * nothing here. Two members work the other way round and keep an argument of the last call for the
 * test to check.
 */
#pragma once
// Recorded host answers. Each operation answers its member; usage answers by
// mount point and fails for one nobody recorded.
#include <chrono>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sysinfo.h"

namespace qv {

class FakeSysInfo : public SysInfoSource {
public:
    Result<std::string> hostname = std::string("fake-host");
    Result<std::string> account = std::string("FAKE-HOST\\tester");
    Result<HostFacts> host = HostFacts{};
    Result<std::vector<ProcessorEntry>> cpus = std::vector<ProcessorEntry>{};
    Result<int> physicalCores = 0;
    Result<int> logicalCores = 0;
    Result<std::vector<double>> busy = std::vector<double>{};
    Result<MemoryFacts> mem = MemoryFacts{};
    Result<SwapFacts> swapFacts = SwapFacts{};
    Result<std::vector<NetInterfaceFacts>> interfaces = std::vector<NetInterfaceFacts>{};
    Result<std::vector<PartitionFacts>> parts = std::vector<PartitionFacts>{};
    // std::less<> lets find take the string_view directly, without building a string. The match is
    // exact, so "C:" and "c:" are different mount points.
    std::map<std::string, Result<UsageFacts>, std::less<>> usages;

    // What the last calls asked for.
    std::chrono::milliseconds lastInterval{0};
    // Starts true, so false proves that partitions was called with all = false; true may also mean
    // it was never called.
    bool lastPartitionsAll = true;

    Result<std::string> osHostname() override { return hostname; }
    Result<std::string> accountName() override { return account; }
    Result<HostFacts> hostFacts(const Context&) override { return host; }
    Result<std::vector<ProcessorEntry>> processors(const Context&) override { return cpus; }
    // With physicalCores 4 and logicalCores 8, logical = true answers 8.
    Result<int> coreCount(const Context&, bool logical) override { return logical ? logicalCores : physicalCores; }
    Result<std::vector<double>> busyPercent(const Context&, std::chrono::milliseconds interval) override {
        // Recorded, not waited for.
        lastInterval = interval;
        return busy;
    }
    Result<MemoryFacts> memory(const Context&) override { return mem; }
    Result<SwapFacts> swap(const Context&) override { return swapFacts; }
    Result<std::vector<NetInterfaceFacts>> netInterfaces(const Context&) override { return interfaces; }
    Result<std::vector<PartitionFacts>> partitions(const Context&, bool all) override {
        lastPartitionsAll = all;
        return parts;
    }
    Result<UsageFacts> usage(const Context&, std::string_view mountpoint) override {
        auto it = usages.find(mountpoint);
        if (it == usages.end()) return Error("uso não gravado no teste para " + std::string(mountpoint));
        return it->second;
    }
};

}  // namespace qv
