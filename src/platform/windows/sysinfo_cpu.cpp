/*
 * Gathers processor facts: counts and cache size from the system's topology records, name and
 * speed from the registry, feature flags and signature from CPUID, and busy shares from the
 * system's time counters. processors and coreCount both begin with topology and fail if it fails,
 * whereas a registry value that cannot be read just leaves its field at the default. busyPercent
 * stands apart: it takes two samples and blocks the calling thread for the whole interval between
 * them.
 */
#include <windows.h>
#include <winternl.h>
#include <cpuid.h>

#include <algorithm>
#include <cstddef>
#include <set>
#include <thread>

#include "base/format.h"
#include "base/text.h"
#include "platform/windows/sysinfo.h"
#include "platform/windows_facts.h"
#include "platform/windows/win_error.h"

namespace qv::win {

namespace {

// Only the first processor's key is read, and its values stand for the whole machine.
constexpr const char* kCpu0Key = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";

// The offsets the byte walk uses, held against the system's own layout.
static_assert(offsetof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX, Relationship) == slpi::kRelationship);
static_assert(offsetof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX, Size) == slpi::kSize);
// The record holds its variants in a union, so a field's offset is that of the variant plus that
// of the field within it. A mismatch stops the build instead of letting the walk read wrong bytes.
static_assert(offsetof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX, Processor) +
                  offsetof(PROCESSOR_RELATIONSHIP, GroupCount) == slpi::kGroupCount);
static_assert(offsetof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX, Processor) +
                  offsetof(PROCESSOR_RELATIONSHIP, GroupMask) == slpi::kGroupMasks);
static_assert(sizeof(GROUP_AFFINITY) == slpi::kGroupMaskSize && offsetof(GROUP_AFFINITY, Mask) == 0);
static_assert(offsetof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX, Cache) + offsetof(CACHE_RELATIONSHIP, Level) ==
              slpi::kCacheLevel);
static_assert(offsetof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX, Cache) + offsetof(CACHE_RELATIONSHIP, CacheSize) ==
              slpi::kCacheSize);
static_assert(RelationProcessorCore == slpi::kCore && RelationCache == slpi::kCache &&
              RelationProcessorPackage == slpi::kPackage);

// The records vary in length, so they are fetched as plain bytes and walked by their own sizes
// instead of being indexed as an array. The first call has no buffer and only reports the size.
Result<ProcessorTopology> topology() {
    DWORD size = 0;
    GetLogicalProcessorInformationEx(RelationAll, nullptr, &size);
    std::vector<BYTE> buf(size);
    // With size 0 the second call is skipped, so lastError still sees the failure of the first.
    if (size == 0 || !GetLogicalProcessorInformationEx(
                         RelationAll, reinterpret_cast<SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(buf.data()), &size))
        return lastError("GetLogicalProcessorInformationEx");
    // The second call rewrites size with what it used; the minimum keeps the span inside the
    // buffer whatever it reports.
    return walkProcessorTopology(std::span<const std::uint8_t>(buf.data(), std::min<size_t>(size, buf.size())));
}

// Feature words as Linux names them in /proc/cpuinfo, read from CPUID.
std::vector<std::string> cpuidFlags() {
    // reg is an index into regs below, so both must change together when another CPUID word is
    // added.
    struct Bit {
        int reg;  // 0 leaf 1 EDX, 1 leaf 1 ECX, 2 leaf 7 EBX, 3 ext EDX, 4 ext ECX
        int bit;
        const char* name;
    };
    // The table's order is the order of the flags in the result. Names follow Linux even where
    // they differ from the usual ones: SSE3 is "pni", for example.
    static const Bit bits[] = {
        {0, 0, "fpu"}, {0, 1, "vme"}, {0, 2, "de"}, {0, 3, "pse"}, {0, 4, "tsc"}, {0, 5, "msr"}, {0, 6, "pae"},
        {0, 7, "mce"}, {0, 8, "cx8"}, {0, 9, "apic"}, {0, 11, "sep"}, {0, 12, "mtrr"}, {0, 13, "pge"},
        {0, 14, "mca"}, {0, 15, "cmov"}, {0, 16, "pat"}, {0, 17, "pse36"}, {0, 19, "clflush"}, {0, 23, "mmx"},
        {0, 24, "fxsr"}, {0, 25, "sse"}, {0, 26, "sse2"}, {0, 27, "ss"}, {0, 28, "ht"},
        {3, 11, "syscall"}, {3, 20, "nx"}, {3, 26, "pdpe1gb"}, {3, 27, "rdtscp"}, {3, 29, "lm"},
        {1, 0, "pni"}, {1, 1, "pclmulqdq"}, {1, 3, "monitor"}, {1, 5, "vmx"}, {1, 6, "smx"}, {1, 7, "est"},
        {1, 8, "tm2"}, {1, 9, "ssse3"}, {1, 12, "fma"}, {1, 13, "cx16"}, {1, 15, "pdcm"}, {1, 17, "pcid"},
        {1, 19, "sse4_1"}, {1, 20, "sse4_2"}, {1, 21, "x2apic"}, {1, 22, "movbe"}, {1, 23, "popcnt"},
        {1, 25, "aes"}, {1, 26, "xsave"}, {1, 28, "avx"}, {1, 29, "f16c"}, {1, 30, "rdrand"},
        {1, 31, "hypervisor"}, {4, 0, "lahf_lm"}, {4, 5, "abm"}, {4, 6, "sse4a"}, {4, 8, "3dnowprefetch"},
        {2, 0, "fsgsbase"}, {2, 3, "bmi1"}, {2, 4, "hle"}, {2, 5, "avx2"}, {2, 7, "smep"}, {2, 8, "bmi2"},
        {2, 9, "erms"}, {2, 10, "invpcid"}, {2, 11, "rtm"}, {2, 16, "avx512f"}, {2, 17, "avx512dq"},
        {2, 18, "rdseed"}, {2, 19, "adx"}, {2, 20, "smap"}, {2, 23, "clflushopt"}, {2, 24, "clwb"},
        {2, 28, "avx512cd"}, {2, 29, "sha_ni"}, {2, 30, "avx512bw"}, {2, 31, "avx512vl"},
    };
    // Starts at zero so that a leaf the processor lacks simply yields no flags.
    unsigned regs[5] = {};
    unsigned a = 0, b = 0, c = 0, d = 0;
    unsigned maxLeaf = __get_cpuid_max(0, nullptr);
    if (maxLeaf >= 1 && __get_cpuid(1, &a, &b, &c, &d)) {
        regs[0] = d;
        regs[1] = c;
    }
    // Leaf 7 is split into subleaves, so the call has to name subleaf 0; plain __get_cpuid does
    // not set one.
    if (maxLeaf >= 7 && __get_cpuid_count(7, 0, &a, &b, &c, &d)) regs[2] = b;
    // Extended leaves are numbered from 0x80000000 and have a maximum of their own, so maxLeaf
    // says nothing about them.
    if (__get_cpuid_max(0x80000000, nullptr) >= 0x80000001 && __get_cpuid(0x80000001, &a, &b, &c, &d)) {
        regs[3] = d;
        regs[4] = c;
    }
    std::vector<std::string> flags;
    // For SSE2, entry {0, 26}, this tests regs[0] against 0x4000000.
    for (const Bit& bit : bits)
        if (regs[bit.reg] & (1u << bit.bit)) flags.emplace_back(bit.name);
    return flags;
}

// Display family, model and stepping as the processor's manuals combine them.
void cpuidSignature(ProcessorEntry& e) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return;
    // With EAX 0x906EA the base family is 6 and the base model 0xE. The extended model 9 is put in
    // front, giving 0x9E, so the entry reads family 6, model 158, stepping 10.
    unsigned family = (a >> 8) & 0xF, model = (a >> 4) & 0xF;
    // The extended family counts only when the base field is full. EAX 0x870F10 has base 0xF plus
    // 8, so family 23, and its model becomes 0x71, or 113. The model line must come second because
    // it tests the combined family.
    if (family == 0xF) family += (a >> 20) & 0xFF;
    if (family == 0x6 || family >= 0xF) model += ((a >> 16) & 0xF) << 4;
    e.Family = std::to_string(family);
    e.Model = std::to_string(model);
    e.Stepping = static_cast<std::int32_t>(a & 0xF);
}

}  // namespace

Result<std::vector<ProcessorEntry>> WindowsSysInfo::processors(const Context&) {
    auto topo = topology();
    if (!topo.ok()) return topo.error();
    ProcessorEntry e;
    if (auto name = regString(registry_, RegRoot::LocalMachine, kCpu0Key, "ProcessorNameString"); name.ok())
        e.ModelName = trimSpace(*name);
    if (auto vendor = regString(registry_, RegRoot::LocalMachine, kCpu0Key, "VendorIdentifier"); vendor.ok())
        e.VendorID = *vendor;
    if (auto mhz = regInteger(registry_, RegRoot::LocalMachine, kCpu0Key, "~MHz"); mhz.ok())
        e.Mhz = static_cast<double>(*mhz);
    // The revision of the loaded microcode sits in the upper half of the value.
    if (auto rev = regBinary(registry_, RegRoot::LocalMachine, kCpu0Key, "Update Revision"); rev.ok() && rev->size() >= 8) {
        // Bytes 4 to 7, lowest first: F0 00 00 00 gives "0xf0". The last byte is made unsigned
        // before the shift, since 0x80 and above would run into the sign bit of an int.
        unsigned value = (*rev)[4] | (*rev)[5] << 8 | (*rev)[6] << 16 | unsigned((*rev)[7]) << 24;
        if (value != 0) e.Microcode = qv::sprintf("0x%x", value);
    }
    cpuidSignature(e);
    e.Flags = cpuidFlags();
    e.CacheSizeKB = static_cast<std::int32_t>(topo->largestCacheBytes / 1024);

    // Windows describes one processor model per machine: each package
    // gets the same entry under its own index.
    std::vector<ProcessorEntry> entries;
    // Yields at least one entry, even when the walk counted no package.
    for (int i = 0; i < (topo->packages > 0 ? topo->packages : 1); ++i) {
        e.PhysicalID = std::to_string(i);
        entries.push_back(e);
    }
    return entries;
}

Result<int> WindowsSysInfo::coreCount(const Context&, bool logical) {
    auto topo = topology();
    if (!topo.ok()) return topo.error();
    return logical ? topo->logical : topo->cores;
}

namespace {

// The system writes an array of these records, so field order and size must match its layout. Five
// 8-byte times and a 4-byte count are padded to 48 bytes.
struct ProcessorTimes {
    LARGE_INTEGER IdleTime, KernelTime, UserTime, DpcTime, InterruptTime;
    ULONG InterruptCount;
};

Result<std::vector<ProcessorTimes>> processorTimes() {
    std::vector<ProcessorTimes> times(256);
    ULONG got = 0;
    NTSTATUS status = NtQuerySystemInformation(static_cast<SYSTEM_INFORMATION_CLASS>(8), times.data(),
                                               static_cast<ULONG>(times.size() * sizeof(ProcessorTimes)), &got);
    // Negative NTSTATUS values are warnings and errors; zero and above count as success.
    if (status < 0) return Error(qv::sprintf("NtQuerySystemInformation: 0x%08lX", static_cast<unsigned long>(status)));
    // Keeps only the records written: 768 bytes returned means 16 processors.
    times.resize(got / sizeof(ProcessorTimes));
    return times;
}

}  // namespace

Result<std::vector<double>> WindowsSysInfo::busyPercent(const Context&, std::chrono::milliseconds interval) {
    auto before = processorTimes();
    if (!before.ok()) return before.error();
    std::this_thread::sleep_for(interval);
    auto after = processorTimes();
    if (!after.ok()) return after.error();
    std::vector<double> shares;
    // The samples are matched by index, and only as far as the shorter one reaches.
    for (size_t i = 0; i < before->size() && i < after->size(); ++i) {
        // Kernel time includes the idle time.
        double idle = double((*after)[i].IdleTime.QuadPart - (*before)[i].IdleTime.QuadPart);
        // Kernel plus user time is therefore the whole elapsed time. If idle grew by 600, kernel
        // by 800 and user by 200, the total is 1000 and the share 40 percent. The time unit
        // cancels out.
        double total = double((*after)[i].KernelTime.QuadPart - (*before)[i].KernelTime.QuadPart +
                              (*after)[i].UserTime.QuadPart - (*before)[i].UserTime.QuadPart);
        // The counters may not have moved in a very short interval; the share is then 0 instead of
        // a division by zero.
        double share = total > 0 ? (total - idle) / total * 100.0 : 0;
        // Keeps differences between counters that do not advance in step from leaving the range 0
        // to 100.
        shares.push_back(share < 0 ? 0 : share > 100 ? 100 : share);
    }
    return shares;
}

}  // namespace qv::win
