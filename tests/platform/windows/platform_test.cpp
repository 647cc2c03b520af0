// The real Windows sources, run under Wine or Windows.
#include <gtest/gtest.h>
#include <windows.h>

#include <regex>
#include <thread>

#include "collectors/system.h"
#include "platform/platform.h"
#include "platform/smbios.h"

namespace {

// The numbers start at zero so a row stays defined when a query names only some of the properties;
// the concurrent test below selects just Name and DeviceID and still expects no error.
struct ProcessorRow {
    std::string Name, Manufacturer, DeviceID;
    std::uint32_t NumberOfCores = 0, NumberOfLogicalProcessors = 0, MaxClockSpeed = 0;
    std::uint16_t Architecture = 0;
};
// The pointer parameter has no name because nothing is read through it. Its type alone selects the
// overload that belongs to this row, so every row type needs its own.
constexpr auto wmiFields(ProcessorRow*) {
    using T = ProcessorRow;
    return std::tuple{qv::wmiField("Name", &T::Name), qv::wmiField("Manufacturer", &T::Manufacturer),
                      qv::wmiField("DeviceID", &T::DeviceID), qv::wmiField("NumberOfCores", &T::NumberOfCores),
                      qv::wmiField("NumberOfLogicalProcessors", &T::NumberOfLogicalProcessors),
                      qv::wmiField("MaxClockSpeed", &T::MaxClockSpeed), qv::wmiField("Architecture", &T::Architecture)};
}

struct MemoryRow {
    std::uint64_t Capacity = 0;
    std::uint16_t FormFactor = 0;
    std::string BankLabel;
};
// Capacity is bound to a 64-bit number although WMI sends uint64 as text, so this binding also
// exercises the conversion from text.
constexpr auto wmiFields(MemoryRow*) {
    using T = MemoryRow;
    return std::tuple{qv::wmiField("Capacity", &T::Capacity), qv::wmiField("FormFactor", &T::FormFactor),
                      qv::wmiField("BankLabel", &T::BankLabel)};
}

struct BatteryRow {
    std::string Name;
    std::uint16_t EstimatedChargeRemaining = 0;
};
constexpr auto wmiFields(BatteryRow*) {
    using T = BatteryRow;
    return std::tuple{qv::wmiField("Name", &T::Name), qv::wmiField("EstimatedChargeRemaining", &T::EstimatedChargeRemaining)};
}

struct TpmRow {
    std::string ManufacturerIdTxt;
    bool IsEnabled_InitialValue = false;
};
constexpr auto wmiFields(TpmRow*) {
    using T = TpmRow;
    return std::tuple{qv::wmiField("ManufacturerIdTxt", &T::ManufacturerIdTxt),
                      qv::wmiField("IsEnabled_InitialValue", &T::IsEnabled_InitialValue)};
}

qv::Platform& real() { return qv::realPlatform(); }

// Wine's ntdll exports wine_get_version and Windows' own does not. ntdll is loaded in every
// process, so the module handle is there without loading anything.
bool underWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

TEST(WindowsWmi, ClassWithRows) {
    std::vector<ProcessorRow> cpus;
    qv::Error err = qv::wmiQuery(real().wmi, qv::Context::background(), "SELECT * FROM Win32_Processor", cpus);
    ASSERT_FALSE(err) << err.message();
    // Fatal rather than EXPECT, because the lines below index cpus[0].
    ASSERT_GE(cpus.size(), 1u);
    EXPECT_FALSE(cpus[0].Name.empty());
    EXPECT_EQ(cpus[0].DeviceID, "CPU0");
    // Each core runs at least one thread, so 4 cores with two threads each report 8 and 4 here,
    // while equal counts are fine too.
    EXPECT_GE(cpus[0].NumberOfLogicalProcessors, cpus[0].NumberOfCores);
    EXPECT_GE(cpus[0].NumberOfCores, 1u);
    EXPECT_EQ(cpus[0].Architecture, 9);  // x64

    std::vector<MemoryRow> modules;
    err = qv::wmiQuery(real().wmi, qv::Context::background(), "SELECT Capacity, FormFactor, BankLabel FROM Win32_PhysicalMemory", modules);
    ASSERT_FALSE(err) << err.message();
    ASSERT_GE(modules.size(), 1u);
    EXPECT_GT(modules[0].Capacity, 0u);  // uint64 arrives as text
}

TEST(WindowsWmi, EmptyClassAndUnknownNamespace) {
    std::vector<BatteryRow> batteries(2);
    // No battery means no rows, and that has to count as success. The number of rows is not
    // checked, since a laptop does have one.
    qv::Error err = qv::wmiQuery(real().wmi, qv::Context::background(), "SELECT Name, EstimatedChargeRemaining FROM Win32_Battery", batteries);
    EXPECT_FALSE(err) << err.message();

    // Starts with one row so that the emptiness check after an error shows the query cleared the
    // output instead of leaving old rows in it.
    std::vector<TpmRow> tpm(1);
    err = qv::wmiQuery(real().wmi, qv::Context::background(), "SELECT * FROM Win32_Tpm", tpm, qv::kWmiTpm);
    if (underWine()) {
        ASSERT_TRUE(err);  // Wine has no such namespace
        EXPECT_EQ(err.message(), "0x8004100E");
    }
    // Real Windows may succeed or fail here, for example when the caller lacks the rights. A
    // failure must still carry a message, must not be about decoding, and must leave no rows.
    if (err) {  // Windows without a TPM answers no rows
        EXPECT_FALSE(err.message().empty());
        EXPECT_EQ(err.message().find("falha ao decodificar"), std::string::npos) << err.message();
        EXPECT_TRUE(tpm.empty());
    }
    // The row type does not matter in this query: the namespace does not exist, so the call has to
    // fail whatever the class is.
    err = qv::wmiQuery(real().wmi, qv::Context::background(), "SELECT * FROM Win32_Processor", tpm, "root\\quorvex\\NoSuchNamespace");
    ASSERT_TRUE(err);
    EXPECT_FALSE(err.message().empty());
    // The text is recorded in the test results rather than compared, as its wording may differ
    // between systems.
    RecordProperty("unknownNamespaceError", err.message());
}

TEST(WindowsWmi, ConcurrentCallersEachGetTheirRows) {
    std::vector<std::thread> threads;
    // One slot per thread, sized before any thread starts. Each thread writes only its own index
    // and the vectors never grow, so no lock is needed; the sizes must follow the number of
    // threads.
    std::vector<size_t> counts(4, 0);
    std::vector<std::string> errors(4);
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while earlier threads run. The
        // vectors are captured by reference and outlive the threads thanks to the joins below.
        threads.emplace_back([t, &counts, &errors] {
            for (int i = 0; i < 3; ++i) {
                std::vector<ProcessorRow> rows;
                if (qv::Error err = qv::wmiQuery(real().wmi, qv::Context::background(), "SELECT Name, DeviceID FROM Win32_Processor", rows)) {
                    // The error is kept as text and this thread stops; the main thread reports it
                    // after the join.
                    errors[t] = err.message();
                    return;
                }
                counts[t] += rows.size();
            }
        });
    }
    // Joining first makes the threads' writes visible to the checks, and a std::thread destroyed
    // while still joinable would end the program.
    for (auto& th : threads) th.join();
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(errors[t], "") << t;
        // Three queries with at least one processor each give 3 or more; a machine with two
        // sockets gives 6.
        EXPECT_GE(counts[t], 3u) << t;
    }
}

TEST(WindowsFirmware, SmbiosTableParses) {
    auto table = real().firmware.rawSMBIOS();
    ASSERT_TRUE(table.ok()) << table.error().message();
    auto structures = qv::parseSMBIOS(*table);
    // front() on an empty vector is undefined, so an empty result has to stop the test here.
    ASSERT_FALSE(structures.empty());
    EXPECT_EQ(structures.front().Type, 0);  // BIOS information comes first
    bool hasEnd = false;
    // Type 127 is the SMBIOS end-of-table structure. Finding it shows that the parser walked the
    // whole table and did not stop at an earlier structure.
    for (const auto& s : structures) hasEnd = hasEnd || s.Type == 127;
    EXPECT_TRUE(hasEnd);
}

TEST(WindowsFirmware, TpmAndFirmwareTypeAnswerWithoutCrashing) {
    qv::TpmAnswer tpm = real().firmware.tpmDeviceInfo();
    // The version is looked at only when the call exists on this system and returned 0; a machine
    // without a TPM passes with nothing checked.
    if (tpm.available && tpm.result == 0) {
        EXPECT_TRUE(tpm.info.TPMVersion == 1 || tpm.info.TPMVersion == 2);
    }
    std::uint32_t type = real().firmware.firmwareType();
    EXPECT_LE(type, 3u);
}

TEST(WindowsRegistry, ReadsAndListsKeys) {
    qv::RegistrySource& reg = real().registry;
    auto name = qv::regString(reg, qv::RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "ProductName");
    ASSERT_TRUE(name.ok()) << name.error().message();
    EXPECT_NE(name->find("Windows"), std::string::npos);
    auto sub = reg.subkeys(qv::RegRoot::LocalMachine, "SOFTWARE\\Microsoft");
    ASSERT_TRUE(sub.ok()) << sub.error().message();
    // Subkeys come back as bare names, not as full paths.
    EXPECT_NE(std::find(sub->begin(), sub->end(), "Windows NT"), sub->end());
    // The key exists but the value does not, and this must come back as an error with a text, not
    // as an empty value.
    auto missing = reg.value(qv::RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "NoSuchValue");
    ASSERT_FALSE(missing.ok());
    EXPECT_FALSE(missing.error().message().empty());
    // True means the key could not be opened, the opposite sense of ok() on the calls around it.
    EXPECT_TRUE(reg.openKey(qv::RegRoot::LocalMachine, "SOFTWARE\\quorvex\\nothing"));
    auto names = reg.valueNames(qv::RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion");
    ASSERT_TRUE(names.ok());
    EXPECT_NE(std::find(names->begin(), names->end(), "ProductName"), names->end());
}

TEST(WindowsSysInfo, HostFacts) {
    qv::Context ctx = qv::Context::background();
    auto h = real().sysinfo.hostFacts(ctx);
    ASSERT_TRUE(h.ok()) << h.error().message();
    EXPECT_FALSE(h->Hostname.empty());
    EXPECT_EQ(h->OS, "windows");
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(h->Platform.rfind("Microsoft Windows", 0), 0u) << h->Platform;
    // The back-references make the build and revision after "Build" repeat the third and fourth
    // numbers: "10.0.19045.4651 Build 19045.4651" matches, "10.0.19045.4651 Build 19045.1" does
    // not.
    EXPECT_TRUE(std::regex_match(h->KernelVersion, std::regex(R"((\d+)\.\d+\.(\d+)\.(\d+) Build \2\.\3)")))
        << h->KernelVersion;
    EXPECT_EQ(h->PlatformVersion, h->KernelVersion);
    EXPECT_EQ(h->KernelArch, "x86_64");
    EXPECT_GT(h->Procs, 0u);
    // A GUID as text without braces: 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(h->HostID.size(), 36u);
    // Unix seconds for a moment in July 2017. An uptime in seconds returned in place of the boot
    // time would be far below it.
    EXPECT_GT(h->BootTime, 1500000000u);
    EXPECT_EQ(h->VirtualizationSystem, "");
}

TEST(WindowsSysInfo, ProcessorsMemoryDisksAndNetwork) {
    qv::Context ctx = qv::Context::background();
    qv::SysInfoSource& sys = real().sysinfo;
    auto cpus = sys.processors(ctx);
    ASSERT_TRUE(cpus.ok()) << cpus.error().message();
    ASSERT_GE(cpus->size(), 1u);
    EXPECT_FALSE((*cpus)[0].Family.empty());
    // SSE2 belongs to the x86-64 baseline, so any x64 processor must list it.
    EXPECT_NE(std::find((*cpus)[0].Flags.begin(), (*cpus)[0].Flags.end(), "sse2"), (*cpus)[0].Flags.end());
    // The flag chooses what is counted: true for logical processors, false for physical cores.
    auto logical = sys.coreCount(ctx, true);
    auto physical = sys.coreCount(ctx, false);
    ASSERT_TRUE(logical.ok() && physical.ok());
    EXPECT_GE(*logical, *physical);
    EXPECT_GE(*physical, 1);
    auto busy = sys.busyPercent(ctx, std::chrono::milliseconds(200));
    ASSERT_TRUE(busy.ok()) << busy.error().message();
    // One figure per logical processor, so 4 cores with two threads each need 8 entries.
    EXPECT_EQ(static_cast<int>(busy->size()), *logical);

    auto mem = sys.memory(ctx);
    ASSERT_TRUE(mem.ok());
    EXPECT_GT(mem->Total, 0u);
    // The sum must be exact, which holds only if both figures come from the same reading; free
    // memory changes between two readings.
    EXPECT_EQ(mem->Used + mem->Available, mem->Total);
    EXPECT_TRUE(sys.swap(ctx).ok());

    auto parts = sys.partitions(ctx, false);
    ASSERT_TRUE(parts.ok()) << parts.error().message();
    bool c = false;
    // Mount points carry no trailing backslash, and usage below takes the same form.
    for (const auto& p : *parts) c = c || p.Mountpoint == "C:";
    EXPECT_TRUE(c);
    auto usage = sys.usage(ctx, "C:");
    ASSERT_TRUE(usage.ok()) << usage.error().message();
    EXPECT_GT(usage->Total, 0u);
    EXPECT_FALSE(usage->Fstype.empty());
    // Relies on the machine having no Q: drive; a drive that is not there must give an error
    // rather than zeros.
    EXPECT_FALSE(sys.usage(ctx, "Q:").ok());

    auto ifs = sys.netInterfaces(ctx);
    ASSERT_TRUE(ifs.ok()) << ifs.error().message();
}

TEST(WindowsSystemCollector, FillsTheSystemSection) {
    qv::Report r = qv::NewReport("quorvex", "test");
    qv::Error err = qv::SystemCollector(real()).Collect(qv::Context::background(), r);
    ASSERT_FALSE(err) << err.message();
    EXPECT_EQ(r.System.GoOS, "windows");
    // The report says "amd64" for the architecture that the host facts above call "x86_64".
    EXPECT_EQ(r.System.Arch, "amd64");
    EXPECT_EQ(r.System.OS, "windows");
    // The user name comes with its domain or machine in front, separated by a backslash.
    EXPECT_NE(r.System.User.find('\\'), std::string::npos) << r.System.User;
    EXPECT_FALSE(r.System.Uptime.empty());
    EXPECT_FALSE(r.System.BootTime.empty());
    // Needs some text before the offset, then a sign and two digits each for hours and minutes, as
    // in "X (UTC-03:00)".
    EXPECT_TRUE(std::regex_match(r.System.Timezone, std::regex(R"(.+ \(UTC[+-]\d\d:\d\d\))"))) << r.System.Timezone;
}

}  // namespace
