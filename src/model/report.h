/*
 * Pairs each struct of the record with a describe overload that lists its members as JSON keys and
 * member pointers. The overload is picked by the type of its pointer argument, so generic code can
 * walk a record, and the records nested in it, without naming their members. The tuple sets which
 * members such code sees and in what order, so a new member needs both a declaration and an entry.
 * Values start from the member defaults here, and NewReport then replaces some of them. Nothing in
 * the structs ties one member to another: statuses, flags and levels have to be kept in step by
 * whoever fills them.
 */
#pragma once
// The report record: everything one run learns about the computer, in the
// order and under the keys of its JSON form. The page, the -json file and
// -render all share that form, so members, keys and order are fixed.
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "base/version.h"
#include "model/fields.h"
#include "model/level.h"
#include "model/list.h"
#include "model/presence.h"

namespace qv {

using i32 = std::int32_t;
using i64 = std::int64_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using f64 = double;
using Text = std::string;

// NewReport fills the name and version from its arguments; the mode stays empty and the flag false
// until something sets them.
struct ToolInfo {
    Text Name, Version, Mode;
    bool Anonymous = false;  // a copy without the personal identifiers
};
// The pointer serves as a type tag: the body does not read it, so a null ToolInfo* is enough to
// call it. Argument-dependent lookup finds the overload because the struct lives in the same
// namespace, which is why each describe belongs in qv beside its struct.
constexpr auto describe(ToolInfo*) {
    using T = ToolInfo;
    // Two entries carry kOmitEmpty. A member missing from the JSON keeps its default on reading,
    // so an absent mode comes back as empty text and an absent anonymous as false.
    return std::tuple{field("name", &T::Name), field("version", &T::Version), field("mode", &T::Mode, kOmitEmpty),
                      field("anonymous", &T::Anonymous, kOmitEmpty)};
}

// Apart from the memory total and the Windows 11 level this holds ready texts. They are plain
// copies with no link to the sections, so a section changed after the summary was composed leaves
// the old words here until the summary is written again.
struct Summary {
    Text Hostname, User, OS, CPU, CPUDetail;
    u64 MemoryTotalBytes = 0;
    Text MemoryDetail, Storage, StorageDetail, GPU, GPUDetail, Board, BoardDetail, Battery, BatteryDetail,
        Upgrades, UpgradesDetail, Programs, ProgramsDetail, Win11, Win11Detail;
    // Separate from the Level in Win11Section: setting one does not set the other, and a report
    // with two different values would contradict itself.
    Level Win11Level = Level::None;
    Text License, LicenseDetail, Stress, StressDetail;
};
constexpr auto describe(Summary*) {
    using T = Summary;
    // Most members are texts, so a key paired with the wrong one still compiles: field("gpu",
    // &T::GPUDetail) would pass without a message and show up as wrong data in the page. Check the
    // pairs by eye when editing.
    return std::tuple{field("hostname", &T::Hostname), field("user", &T::User), field("os", &T::OS),
                      field("cpu", &T::CPU), field("cpuDetail", &T::CPUDetail),
                      field("memoryTotalBytes", &T::MemoryTotalBytes), field("memoryDetail", &T::MemoryDetail),
                      field("storage", &T::Storage), field("storageDetail", &T::StorageDetail),
                      field("gpu", &T::GPU), field("gpuDetail", &T::GPUDetail), field("board", &T::Board),
                      field("boardDetail", &T::BoardDetail), field("battery", &T::Battery),
                      field("batteryDetail", &T::BatteryDetail), field("upgrades", &T::Upgrades),
                      field("upgradesDetail", &T::UpgradesDetail), field("programs", &T::Programs),
                      field("programsDetail", &T::ProgramsDetail), field("win11", &T::Win11),
                      field("win11Detail", &T::Win11Detail), field("win11Level", &T::Win11Level),
                      field("license", &T::License), field("licenseDetail", &T::LicenseDetail),
                      field("stress", &T::Stress), field("stressDetail", &T::StressDetail)};
}

// Hostname and User stand here and again in Summary as separate texts. Blanking or correcting them
// in one place, as for an anonymous copy, leaves the other as it was.
struct SystemInfo {
    Text Hostname, User, GoOS, OS, Platform, PlatformFamily, PlatformVersion, KernelVersion, KernelArch, Arch;
    // The seconds and the Uptime text are stored side by side; neither is derived from the other
    // here, so set both together.
    u64 UptimeSeconds = 0;
    Text Uptime, BootTime, CollectedAt, Timezone, Virtualization, HostID;
    u64 Procs = 0;
};
constexpr auto describe(SystemInfo*) {
    using T = SystemInfo;
    // Keys are spelled out, not derived from member names: GoOS goes out as goos and HostID as
    // hostId. Renaming a member is therefore harmless to stored reports, while touching a key
    // changes the JSON form.
    return std::tuple{field("hostname", &T::Hostname), field("user", &T::User), field("goos", &T::GoOS),
                      field("os", &T::OS), field("platform", &T::Platform),
                      field("platformFamily", &T::PlatformFamily), field("platformVersion", &T::PlatformVersion),
                      field("kernelVersion", &T::KernelVersion), field("kernelArch", &T::KernelArch),
                      field("arch", &T::Arch), field("uptimeSeconds", &T::UptimeSeconds),
                      field("uptime", &T::Uptime), field("bootTime", &T::BootTime),
                      field("collectedAt", &T::CollectedAt), field("timezone", &T::Timezone),
                      field("virtualization", &T::Virtualization), field("hostId", &T::HostID),
                      field("procs", &T::Procs)};
}

struct CPUCache {
    // A text, unlike the members called Level further down, which hold the enumeration; levelWord
    // does not apply to it.
    Text Level;
    u64 TotalKB = 0;
    i64 Instances = 0;
};
constexpr auto describe(CPUCache*) {
    using T = CPUCache;
    return std::tuple{field("level", &T::Level), field("totalKB", &T::TotalKB), field("instances", &T::Instances)};
}

// NewReport leaves this section's four lists null, so a run that read nothing about the processor
// writes null for them and not [].
struct CPUInfo {
    Text Model, Vendor, Family, ModelID;
    i32 Stepping = 0;
    i64 Sockets = 0, PhysicalCores = 0, LogicalCores = 0;
    // toJSON refuses a float that is not finite, and that fails the whole report, not just this
    // member. The same holds for the f64 values in the lists below, so a division by zero must be
    // caught before the result is stored.
    f64 BaseMHz = 0, MaxMHz = 0, CurrentMHz = 0;
    List<f64> CurrentMHzPerCore;
    List<CPUCache> Caches;
    Text Microcode;
    List<Text> Flags;
    f64 UsagePercent = 0;
    List<f64> UsagePerCore;
};
constexpr auto describe(CPUInfo*) {
    using T = CPUInfo;
    return std::tuple{field("model", &T::Model), field("vendor", &T::Vendor), field("family", &T::Family),
                      field("modelId", &T::ModelID), field("stepping", &T::Stepping),
                      field("sockets", &T::Sockets), field("physicalCores", &T::PhysicalCores),
                      field("logicalCores", &T::LogicalCores), field("baseMHz", &T::BaseMHz),
                      field("maxMHz", &T::MaxMHz), field("currentMHz", &T::CurrentMHz),
                      field("currentMHzPerCore", &T::CurrentMHzPerCore), field("caches", &T::Caches),
                      field("microcode", &T::Microcode), field("flags", &T::Flags),
                      field("usagePercent", &T::UsagePercent), field("usagePerCore", &T::UsagePerCore)};
}

struct MemoryModule {
    Text Slot;
    bool Empty = false;
    Text Bank;
    // 64 bits are needed: a module of 8 GiB is 8,589,934,592 bytes, while a u32 ends at
    // 4,294,967,295.
    u64 CapacityBytes = 0;
    Text Type, FormFactor;
    // Both start at 0, so a speed that was not read cannot be told from a stored 0. Treat 0 as no
    // value.
    u32 SpeedMTs = 0, ConfiguredSpeedMTs = 0;
    Text Manufacturer, PartNumber, Serial;
    // Whole millivolts keep fractions of a volt in an integer: 1.35 V is 1350.
    u32 VoltageMV = 0;
};
constexpr auto describe(MemoryModule*) {
    using T = MemoryModule;
    return std::tuple{field("slot", &T::Slot), field("empty", &T::Empty), field("bank", &T::Bank),
                      field("capacityBytes", &T::CapacityBytes), field("type", &T::Type),
                      field("formFactor", &T::FormFactor), field("speedMTs", &T::SpeedMTs),
                      field("configuredSpeedMTs", &T::ConfiguredSpeedMTs), field("manufacturer", &T::Manufacturer),
                      field("partNumber", &T::PartNumber), field("serial", &T::Serial),
                      field("voltageMV", &T::VoltageMV)};
}

struct MemoryInfo {
    u64 TotalBytes = 0, AvailableBytes = 0, UsedBytes = 0, FreeBytes = 0;
    // Guard the division when computing this: with a total of 0, 0.0 / 0.0 gives NaN, and toJSON
    // then refuses the report.
    f64 UsedPercent = 0;
    u64 SwapTotalBytes = 0, SwapUsedBytes = 0;
    // Starts null while NewReport sets ModulesStatus to the not-collected text. Code that fills
    // the list must replace that status too, or the report shows modules beside a claim that
    // nothing was collected.
    List<MemoryModule> Modules;
    Text ModulesStatus, ModulesSource;
    // These start at 0, unlike the SATA counts in UpgradesSection, which NewReport sets to -1.
    // There is no separate mark for an unknown slot count.
    i64 SlotsTotal = 0, SlotsUsed = 0;
    u64 MaxCapacityBytes = 0;
};
constexpr auto describe(MemoryInfo*) {
    using T = MemoryInfo;
    return std::tuple{field("totalBytes", &T::TotalBytes), field("availableBytes", &T::AvailableBytes),
                      field("usedBytes", &T::UsedBytes), field("freeBytes", &T::FreeBytes),
                      field("usedPercent", &T::UsedPercent), field("swapTotalBytes", &T::SwapTotalBytes),
                      field("swapUsedBytes", &T::SwapUsedBytes), field("modules", &T::Modules),
                      field("modulesStatus", &T::ModulesStatus), field("modulesSource", &T::ModulesSource),
                      field("slotsTotal", &T::SlotsTotal), field("slotsUsed", &T::SlotsUsed),
                      field("maxCapacityBytes", &T::MaxCapacityBytes)};
}

struct PhysicalDisk {
    Text Name, Model, Vendor, Serial, Firmware, Type, Interface;
    u64 SizeBytes = 0;
    bool Removable = false;
    Text Health;
    // Temperature and hours are plain integers starting at 0, so an unread value looks like a real
    // 0. WearPercent below avoids that with an optional; do not expect null from these two.
    i64 TemperatureC = 0;
    i64 PowerOnHours = 0;
    std::optional<i64> WearPercent;  // null when the disk does not report it; 0 is a real value
    Text SmartStatus, Source;
};
constexpr auto describe(PhysicalDisk*) {
    using T = PhysicalDisk;
    return std::tuple{field("name", &T::Name), field("model", &T::Model), field("vendor", &T::Vendor),
                      field("serial", &T::Serial), field("firmware", &T::Firmware), field("type", &T::Type),
                      field("interface", &T::Interface), field("sizeBytes", &T::SizeBytes),
                      field("removable", &T::Removable), field("health", &T::Health),
                      field("temperatureC", &T::TemperatureC), field("powerOnHours", &T::PowerOnHours),
                      field("wearPercent", &T::WearPercent), field("smartStatus", &T::SmartStatus),
                      field("source", &T::Source)};
}

struct Partition {
    Text Device, Mountpoint, Fstype;
    // Null in a new entry. NewReport cannot reach it because the partition does not exist yet, so
    // mark it with setEmpty where [] is wanted.
    List<Text> Opts;
    u64 TotalBytes = 0, UsedBytes = 0, FreeBytes = 0;
    // As with the memory percentage, a volume reporting a total of 0 bytes needs its own branch,
    // so that no NaN gets in.
    f64 UsedPercent = 0;
};
constexpr auto describe(Partition*) {
    using T = Partition;
    return std::tuple{field("device", &T::Device), field("mountpoint", &T::Mountpoint), field("fstype", &T::Fstype),
                      field("opts", &T::Opts), field("totalBytes", &T::TotalBytes),
                      field("usedBytes", &T::UsedBytes), field("freeBytes", &T::FreeBytes),
                      field("usedPercent", &T::UsedPercent)};
}

// The status text covers the disks. Partitions has none, so a null list there is the one sign in
// this record that nobody filled it.
struct StorageInfo {
    List<PhysicalDisk> Disks;
    Text DisksStatus;
    List<Partition> Partitions;
};
constexpr auto describe(StorageInfo*) {
    using T = StorageInfo;
    return std::tuple{field("disks", &T::Disks), field("disksStatus", &T::DisksStatus),
                      field("partitions", &T::Partitions)};
}

struct TPMInfo {
    Text Version;
    // An empty Version is ambiguous by itself: nobody looked, or the look found nothing. This flag
    // is there to separate the two, and it starts false, so code that has looked must set it.
    bool Checked = false;
    Text Manufacturer, Detail, Source;
};
constexpr auto describe(TPMInfo*) {
    using T = TPMInfo;
    return std::tuple{field("version", &T::Version), field("checked", &T::Checked),
                      field("manufacturer", &T::Manufacturer), field("detail", &T::Detail),
                      field("source", &T::Source)};
}

struct BoardInfo {
    // UEFI and SecureBoot are texts, not flags. That leaves room for a third state, the empty
    // text, which is also what they hold before anything is read; do not test them as yes or no.
    Text Manufacturer, Product, Version, Serial, SystemVendor, SystemProduct, SystemVersion, SystemSerial,
        SystemUUID, ChassisType, BIOSVendor, BIOSVersion, BIOSDate, UEFI, SecureBoot;
    TPMInfo TPM;
    Text Chipset, ChipsetSource, Status, Source;
};
constexpr auto describe(BoardInfo*) {
    using T = BoardInfo;
    return std::tuple{field("manufacturer", &T::Manufacturer), field("product", &T::Product),
                      field("version", &T::Version), field("serial", &T::Serial),
                      field("systemVendor", &T::SystemVendor), field("systemProduct", &T::SystemProduct),
                      field("systemVersion", &T::SystemVersion), field("systemSerial", &T::SystemSerial),
                      field("systemUUID", &T::SystemUUID), field("chassisType", &T::ChassisType),
                      field("biosVendor", &T::BIOSVendor), field("biosVersion", &T::BIOSVersion),
                      field("biosDate", &T::BIOSDate), field("uefi", &T::UEFI), field("secureBoot", &T::SecureBoot),
                      field("tpm", &T::TPM), field("chipset", &T::Chipset), field("chipsetSource", &T::ChipsetSource),
                      field("status", &T::Status), field("source", &T::Source)};
}

struct GPUInfo {
    Text Model, Vendor;
    // 0 until filled. A remark about the figure belongs in VRAMNote, which keeps this member a
    // plain number.
    u64 VRAMBytes = 0;
    Text VRAMNote, Driver, DriverVersion, BusID, PCIID;
    // Nothing here limits the flag to one adapter. A reader must cope with none or several set,
    // and code that picks a primary must clear the others itself.
    bool Primary = false;
    Text CurrentResolution, Source;
};
constexpr auto describe(GPUInfo*) {
    using T = GPUInfo;
    return std::tuple{field("model", &T::Model), field("vendor", &T::Vendor), field("vramBytes", &T::VRAMBytes),
                      field("vramNote", &T::VRAMNote), field("driver", &T::Driver),
                      field("driverVersion", &T::DriverVersion), field("busId", &T::BusID),
                      field("pciId", &T::PCIID), field("primary", &T::Primary),
                      field("currentResolution", &T::CurrentResolution), field("source", &T::Source)};
}

// Wrapping the list in an object gives the section a place for a status text. NewReport sets that
// text and leaves the list null.
struct GPUSection {
    List<GPUInfo> GPUs;
    Text Status;
};
constexpr auto describe(GPUSection*) {
    using T = GPUSection;
    return std::tuple{field("gpus", &T::GPUs), field("status", &T::Status)};
}

struct NetworkInterface {
    Text Name, Kind, MAC;
    i64 MTU = 0;
    // Two different facts: an adapter can be enabled by the system and still have no link, such as
    // an Ethernet port without a cable (Up true, LinkUp false). Do not fold them into one.
    bool Up = false, LinkUp = false;
    Text Status;
    i64 SpeedMbps = 0;
    bool Loopback = false;
    // Three separate lists, each null in a new interface. Having no IPv6 address is written as []
    // only if the list was marked set; otherwise it reads as null.
    List<Text> Flags, IPv4, IPv6;
};
constexpr auto describe(NetworkInterface*) {
    using T = NetworkInterface;
    return std::tuple{field("name", &T::Name), field("kind", &T::Kind), field("mac", &T::MAC),
                      field("mtu", &T::MTU), field("up", &T::Up), field("linkUp", &T::LinkUp),
                      field("status", &T::Status), field("speedMbps", &T::SpeedMbps),
                      field("loopback", &T::Loopback), field("flags", &T::Flags), field("ipv4", &T::IPv4),
                      field("ipv6", &T::IPv6)};
}

// An object with a single member, so the list is reached as network.interfaces. Unlike most
// collected sections it has no status text, so the null list is what tells that nothing was filled
// in.
struct NetworkSection {
    List<NetworkInterface> Interfaces;
};
// With one argument the braces make a one-element tuple, provided field does not itself return a
// std::tuple: class template argument deduction would then copy it and not wrap it.
constexpr auto describe(NetworkSection*) { return std::tuple{field("interfaces", &NetworkSection::Interfaces)}; }

struct UserAccount {
    Text Name, ID;
    bool Current = false, System = false;
    Text Shell, Source;
    bool Orphan = false;
    Text HomeDir;
    // Kept apart from HomeDir so that a recorded folder that is gone can be told: the path stays
    // filled and this is false. A non-empty path alone does not prove the folder exists.
    bool HomeExists = false;
    Text HomeModified, HomeLastActivity;
};
constexpr auto describe(UserAccount*) {
    using T = UserAccount;
    return std::tuple{field("name", &T::Name), field("id", &T::ID), field("current", &T::Current),
                      field("system", &T::System), field("shell", &T::Shell), field("source", &T::Source),
                      field("orphan", &T::Orphan), field("homeDir", &T::HomeDir),
                      field("homeExists", &T::HomeExists), field("homeModified", &T::HomeModified),
                      field("homeLastActivity", &T::HomeLastActivity)};
}

// NewReport sets the accounts to [] but leaves the status empty, unlike the sections it marks as
// not collected. An empty list with an empty status therefore does not prove that the computer has
// no accounts.
struct UsersSection {
    List<UserAccount> Accounts;
    Text Status;
};
constexpr auto describe(UsersSection*) {
    return std::tuple{field("accounts", &UsersSection::Accounts), field("status", &UsersSection::Status)};
}

struct Monitor {
    Text Name, Manufacturer, Model, ProductCode, Serial, Resolution;
    // The size in inches is a number and SizeCm below a text. They are stored independently, so a
    // corrected size must be written to both.
    f64 RefreshHz = 0, SizeInches = 0;
    Text SizeCm;
    i64 Year = 0;
    Text Connection;
    // Both flags start false, and several monitors may carry Primary as far as this record is
    // concerned; nothing here makes it unique.
    bool Internal = false, Primary = false;
    Text Source;
};
constexpr auto describe(Monitor*) {
    using T = Monitor;
    return std::tuple{field("name", &T::Name), field("manufacturer", &T::Manufacturer), field("model", &T::Model),
                      field("productCode", &T::ProductCode), field("serial", &T::Serial),
                      field("resolution", &T::Resolution), field("refreshHz", &T::RefreshHz),
                      field("sizeInches", &T::SizeInches), field("sizeCm", &T::SizeCm), field("year", &T::Year),
                      field("connection", &T::Connection), field("internal", &T::Internal),
                      field("primary", &T::Primary), field("source", &T::Source)};
}

struct Battery {
    Text Name, Manufacturer, Model, Serial, Technology, Status;
    // If health is worked out as full over design capacity, 45 of 50 Wh gives 90. The design
    // capacity starts at 0, though, and 45 / 0.0 is infinite, which toJSON refuses, so test it
    // first.
    f64 ChargePercent = 0, DesignCapacityWh = 0, FullCapacityWh = 0, HealthPercent = 0;
    i64 CycleCount = 0;
    Text Source;
};
constexpr auto describe(Battery*) {
    using T = Battery;
    return std::tuple{field("name", &T::Name), field("manufacturer", &T::Manufacturer), field("model", &T::Model),
                      field("serial", &T::Serial), field("technology", &T::Technology), field("status", &T::Status),
                      field("chargePercent", &T::ChargePercent), field("designCapacityWh", &T::DesignCapacityWh),
                      field("fullCapacityWh", &T::FullCapacityWh), field("healthPercent", &T::HealthPercent),
                      field("cycleCount", &T::CycleCount), field("source", &T::Source)};
}

// Monitors and batteries have a status each, both set to the not-collected text at the start.
// Filling one list must replace its own status and leave the other alone.
struct PeripheralsSection {
    List<Monitor> Monitors;
    Text MonitorsStatus;
    List<Battery> Batteries;
    Text BatteriesStatus;
};
constexpr auto describe(PeripheralsSection*) {
    using T = PeripheralsSection;
    return std::tuple{field("monitors", &T::Monitors), field("monitorsStatus", &T::MonitorsStatus),
                      field("batteries", &T::Batteries), field("batteriesStatus", &T::BatteriesStatus)};
}

struct InstalledProgram {
    Text Name, Version, Publisher, InstallDate;
    // Starts at 0, so 0 also stands for a size nobody stored; a sum over programs is then a lower
    // bound.
    u64 SizeBytes = 0;
    Text Scope;
};
constexpr auto describe(InstalledProgram*) {
    using T = InstalledProgram;
    return std::tuple{field("name", &T::Name), field("version", &T::Version), field("publisher", &T::Publisher),
                      field("installDate", &T::InstallDate), field("sizeBytes", &T::SizeBytes),
                      field("scope", &T::Scope)};
}

// Here the list starts as [] together with the not-collected status, so the list alone cannot tell
// a computer without programs from a run that did not look. Read the status first.
struct SoftwareSection {
    Text Status;
    List<InstalledProgram> Programs;
    Text Source, Note;
};
constexpr auto describe(SoftwareSection*) {
    using T = SoftwareSection;
    return std::tuple{field("status", &T::Status), field("programs", &T::Programs), field("source", &T::Source),
                      field("note", &T::Note)};
}

struct LicenseInfo {
    Text Status, Edition, Version, State;
    // The type has to be qualified. The member takes the name Level within the struct, and an
    // unqualified use of the same name as a type would be an error. The same applies to the other
    // structs with a member called Level.
    qv::Level Level = qv::Level::None;
    Text Channel, PartialKey;
    // A flag and nothing more: the record has no member for the text of such a key.
    bool FirmwareKey = false;
    Text Detail, Source;
};
constexpr auto describe(LicenseInfo*) {
    using T = LicenseInfo;
    return std::tuple{field("status", &T::Status), field("edition", &T::Edition), field("version", &T::Version),
                      field("state", &T::State), field("level", &T::Level), field("channel", &T::Channel),
                      field("partialKey", &T::PartialKey), field("firmwareKey", &T::FirmwareKey),
                      field("detail", &T::Detail), field("source", &T::Source)};
}

// ---- ties to a previous owner ----
// Each fact says whether it was seen and names its source; a source that
// could not be read leaves the fact unknown, with the reason in its source.
// What may name a person or this one machine (the e-mails and user principal
// names, the asset tag, the organisation typed at setup) sits in fields of
// its own and is never copied into a text composed from them, so that an
// anonymous copy can blank those fields and leave the rest as it is.

struct AutopilotFact {
    // Unknown is the starting state of this and the facts below, so a source that was not reached
    // is not reported as Absent. Set Absent only after the source was read.
    Presence State = Presence::Unknown;
    Text TenantDomain, TenantID;
    // An integer and not a bool because there are three cases: a stored 0, a stored nonzero value
    // and no value. Testing it as a truth value would take -1 for disabled.
    i64 Disabled = -1;  // IsAutoPilotDisabled as stored; -1 when the value is not there
    Text Source;
};
constexpr auto describe(AutopilotFact*) {
    using T = AutopilotFact;
    return std::tuple{field("state", &T::State), field("tenantDomain", &T::TenantDomain),
                      field("tenantId", &T::TenantID), field("disabled", &T::Disabled), field("source", &T::Source)};
}

struct MDMEnrollment {
    // UPN can name a person and sits in each enrollment, so blanking it means walking the whole
    // list.
    Text Provider, UPN;
    i64 EnrollmentState = -1, EnrollmentType = -1;  // as stored; -1 when the value is not there
    // False until set, so an enrollment whose state was not judged does not count as live.
    bool Live = false;
};
constexpr auto describe(MDMEnrollment*) {
    using T = MDMEnrollment;
    return std::tuple{field("provider", &T::Provider), field("upn", &T::UPN),
                      field("enrollmentState", &T::EnrollmentState), field("enrollmentType", &T::EnrollmentType),
                      field("live", &T::Live)};
}

struct MDMFact {
    // Stored, not computed from the list. With two entries that both have Live false the list is
    // not empty and the state is still not Present; code that changes an entry's Live must set
    // this again.
    Presence State = Presence::Unknown;  // present: at least one live enrollment
    List<MDMEnrollment> Enrollments;
    Text Source;
};
constexpr auto describe(MDMFact*) {
    using T = MDMFact;
    return std::tuple{field("state", &T::State), field("enrollments", &T::Enrollments), field("source", &T::Source)};
}

struct DomainFact {
    Presence State = Presence::Unknown;
    // A Windows computer is in a domain or in a workgroup. A filled Workgroup is therefore no sign
    // of a tie to a company; State is the member to read for that.
    Text Name, Workgroup;
    Text Source;
};
constexpr auto describe(DomainFact*) {
    using T = DomainFact;
    return std::tuple{field("state", &T::State), field("name", &T::Name), field("workgroup", &T::Workgroup),
                      field("source", &T::Source)};
}

struct EntraFact {
    // Joining the device and adding a work account are separate acts, so the two states vary
    // independently: one can be Present while the other is Absent or Unknown.
    Presence DeviceJoin = Presence::Unknown, WorkAccount = Presence::Unknown;
    // Two e-mail members, one for each kind of tie. An anonymous copy has to blank both, as
    // clearing one does not affect the other.
    Text TenantName, TenantID, JoinUserEmail, UserEmail;
    Text Source;
};
constexpr auto describe(EntraFact*) {
    using T = EntraFact;
    return std::tuple{field("deviceJoin", &T::DeviceJoin), field("workAccount", &T::WorkAccount),
                      field("tenantName", &T::TenantName), field("tenantId", &T::TenantID),
                      field("joinUserEmail", &T::JoinUserEmail), field("userEmail", &T::UserEmail),
                      field("source", &T::Source)};
}

struct FirmwarePasswordsFact {
    // The two passwords are judged separately, since a source may answer for one and not the
    // other. An Unknown here must not be read as no password.
    Presence PowerOn = Presence::Unknown, Admin = Presence::Unknown;
    Text Detail, Source;
};
constexpr auto describe(FirmwarePasswordsFact*) {
    using T = FirmwarePasswordsFact;
    return std::tuple{field("powerOn", &T::PowerOn), field("admin", &T::Admin), field("detail", &T::Detail),
                      field("source", &T::Source)};
}

struct AntiTheftFact {
    Presence State = Presence::Unknown;
    // NewReport sets this to [] while State is still Unknown, so an empty list does not mean that
    // no service was found. State alone says that.
    List<Text> Services;
    Text Source;
};
constexpr auto describe(AntiTheftFact*) {
    using T = AntiTheftFact;
    return std::tuple{field("state", &T::State), field("services", &T::Services), field("source", &T::Source)};
}

struct VolumeEncryption {
    Text Drive;
    Presence State = Presence::Unknown;  // present: the volume holds encrypted data
    // Separate from State because BitLocker protection can be suspended while the data stays
    // encrypted: the volume is then Present although its protection is off.
    Text Protection;
    i64 Code = -1;  // the source's own code; -1 when it gave none
};
constexpr auto describe(VolumeEncryption*) {
    using T = VolumeEncryption;
    return std::tuple{field("drive", &T::Drive), field("state", &T::State), field("protection", &T::Protection),
                      field("code", &T::Code)};
}

struct BitLockerFact {
    // One answer for the computer, beside a state for each volume below. Nothing here combines
    // them, so changing a volume means judging this again.
    Presence State = Presence::Unknown;
    List<VolumeEncryption> Volumes;
    Text Source;
};
constexpr auto describe(BitLockerFact*) {
    using T = BitLockerFact;
    return std::tuple{field("state", &T::State), field("volumes", &T::Volumes), field("source", &T::Source)};
}

// One text that marks the machine, such as a chassis asset tag.
struct MarkFact {
    Presence State = Presence::Unknown;
    Text Value, Source;
};
constexpr auto describe(MarkFact*) {
    using T = MarkFact;
    return std::tuple{field("state", &T::State), field("value", &T::Value), field("source", &T::Source)};
}

struct OwnershipInfo {
    // Speaks for the section as a whole and starts as the not-collected text. Each fact below
    // keeps its own state and source, so one failed source does not spoil the others.
    Text Status;
    AutopilotFact Autopilot;
    MDMFact MDM;
    DomainFact Domain;
    EntraFact Entra;
    FirmwarePasswordsFact FirmwarePasswords;
    AntiTheftFact AntiTheft;
    BitLockerFact BitLocker;
    // Two unrelated facts sharing one shape. In both, Value is the text that may identify the
    // machine or its owner; State and Source can stay when it is blanked.
    MarkFact AssetTag, Organization;
};
constexpr auto describe(OwnershipInfo*) {
    using T = OwnershipInfo;
    return std::tuple{field("status", &T::Status), field("autopilot", &T::Autopilot), field("mdm", &T::MDM),
                      field("domain", &T::Domain), field("entra", &T::Entra),
                      field("firmwarePasswords", &T::FirmwarePasswords), field("antiTheft", &T::AntiTheft),
                      field("bitlocker", &T::BitLocker), field("assetTag", &T::AssetTag),
                      field("organization", &T::Organization)};
}

struct ProgramUsage {
    Text Name, Exe, Path;
    // A row can stand for several processes of one program, which is why it has a count and a list
    // of users and no single process id.
    i64 Processes = 0;
    List<Text> Users;
    // CPUPercent is a rate and CPUSeconds an amount of time, so the two may rank programs
    // differently: a program idle now can still have the most seconds.
    f64 CPUPercent = 0, CPUSeconds = 0;
    u64 MemBytes = 0, MemPeakBytes = 0;
    f64 GPUPercent = 0;
    u64 GPUMemBytes = 0;
    f64 GPUSeconds = 0;
};
constexpr auto describe(ProgramUsage*) {
    using T = ProgramUsage;
    return std::tuple{field("name", &T::Name), field("exe", &T::Exe), field("path", &T::Path),
                      field("processes", &T::Processes), field("users", &T::Users),
                      field("cpuPercent", &T::CPUPercent), field("cpuSeconds", &T::CPUSeconds),
                      field("memBytes", &T::MemBytes), field("memPeakBytes", &T::MemPeakBytes),
                      field("gpuPercent", &T::GPUPercent), field("gpuMemBytes", &T::GPUMemBytes),
                      field("gpuSeconds", &T::GPUSeconds)};
}

struct ProcessesSection {
    Text Status;
    f64 SampleSeconds = 0;
    i64 ProcessCount = 0, Restricted = 0;
    Text MemoryMetric, Source;
    // Each list owns its rows, so one program may appear in several, and correcting a row in one
    // list leaves its copies in the others unchanged. All six start null.
    List<ProgramUsage> CPUNow, CPUTotal, MemNow, MemPeak, GPUNow, GPUTotal;
    // NewReport sets GPUStatus to the not-collected text but not GPUTotalStatus, which starts
    // empty. The two cover different lists and have to be set separately.
    Text GPUStatus, GPUTotalStatus, GPUSource;
};
constexpr auto describe(ProcessesSection*) {
    using T = ProcessesSection;
    return std::tuple{field("status", &T::Status), field("sampleSeconds", &T::SampleSeconds),
                      field("processCount", &T::ProcessCount), field("restricted", &T::Restricted),
                      field("memoryMetric", &T::MemoryMetric), field("source", &T::Source),
                      field("cpuNow", &T::CPUNow), field("cpuTotal", &T::CPUTotal), field("memNow", &T::MemNow),
                      field("memPeak", &T::MemPeak), field("gpuNow", &T::GPUNow), field("gpuTotal", &T::GPUTotal),
                      field("gpuStatus", &T::GPUStatus), field("gpuTotalStatus", &T::GPUTotalStatus),
                      field("gpuSource", &T::GPUSource)};
}

// ---- analysis sections ----

struct UpgradeFact {
    // Held in a List and not in a map, so facts keep the order in which they were added and a
    // repeated label is not merged.
    Text Label, Value;
};
constexpr auto describe(UpgradeFact*) {
    return std::tuple{field("label", &UpgradeFact::Label), field("value", &UpgradeFact::Value)};
}

struct UpgradeLink {
    Text Label, URL;
};
constexpr auto describe(UpgradeLink*) {
    return std::tuple{field("label", &UpgradeLink::Label), field("url", &UpgradeLink::URL)};
}

struct UpgradeItem {
    Text Area, Verdict;
    qv::Level Level = qv::Level::None;
    Text Summary;
    // These three lists start null in each new item, as NewReport empties only the list of items
    // itself. An item without facts or links is written with null unless its lists are marked set.
    List<UpgradeFact> Facts;
    List<Text> Advice;
    List<UpgradeLink> Links;
};
constexpr auto describe(UpgradeItem*) {
    using T = UpgradeItem;
    return std::tuple{field("area", &T::Area), field("verdict", &T::Verdict), field("level", &T::Level),
                      field("summary", &T::Summary), field("facts", &T::Facts), field("advice", &T::Advice),
                      field("links", &T::Links)};
}

struct SystemSlot {
    Text Designation, Kind, Type, Width, Usage;
    // The cautious default: a slot whose state was not read is not offered as free. Usage is a
    // separate text and does not change this flag.
    bool Available = false;
};
constexpr auto describe(SystemSlot*) {
    using T = SystemSlot;
    return std::tuple{field("designation", &T::Designation), field("kind", &T::Kind), field("type", &T::Type),
                      field("width", &T::Width), field("usage", &T::Usage), field("available", &T::Available)};
}

struct SATAPort {
    Text Port, ID;
    // Independent of Device: a port can be marked used while the device on it has no name, so an
    // empty Device is no proof of a free port.
    bool Used = false;
    Text Device, Speed, MaxSpeed;
};
constexpr auto describe(SATAPort*) {
    using T = SATAPort;
    return std::tuple{field("port", &T::Port), field("id", &T::ID), field("used", &T::Used),
                      field("device", &T::Device), field("speed", &T::Speed), field("maxSpeed", &T::MaxSpeed)};
}

struct UpgradesSection {
    Text Platform;
    List<UpgradeItem> Items;
    List<SystemSlot> Slots;
    Text SlotsStatus, SlotsSource;
    bool SATAController = false;
    // The one list of this section that NewReport leaves null; SATAController is a separate flag
    // and is not updated when a name is added here.
    List<Text> SATAControllers;
    // The zeros apply only to a section made by itself. NewReport raises the unknown case to -1,
    // so resetting with UpgradesSection{} would turn unknown counts into a count of none and the
    // lists back into null.
    i64 SATAPortsTotal = 0, SATAPortsUsed = 0, NVMeControllers = 0;
    bool RAIDMode = false;
    // Its length is not the port count: at the start the list is [] with a total of -1. Use
    // SATAPortsTotal for the count, and test it for -1 before any arithmetic such as total minus
    // used, where -1 minus -1 gives a plausible 0.
    List<SATAPort> SATAPorts;
    List<Text> SATAConnectors;
    Text SATAPortsSource, Disclaimer;
};
constexpr auto describe(UpgradesSection*) {
    using T = UpgradesSection;
    return std::tuple{field("platform", &T::Platform), field("items", &T::Items), field("slots", &T::Slots),
                      field("slotsStatus", &T::SlotsStatus), field("slotsSource", &T::SlotsSource),
                      field("sataController", &T::SATAController), field("sataControllers", &T::SATAControllers),
                      field("sataPortsTotal", &T::SATAPortsTotal), field("sataPortsUsed", &T::SATAPortsUsed),
                      field("nvmeControllers", &T::NVMeControllers), field("raidMode", &T::RAIDMode),
                      field("sataPorts", &T::SATAPorts), field("sataConnectors", &T::SATAConnectors),
                      field("sataPortsSource", &T::SATAPortsSource), field("disclaimer", &T::Disclaimer)};
}

// Shared by the Windows 11 and the purchase section, so a changed key or member alters the JSON of
// both.
struct Check {
    Text Item, Need, Found;
    qv::Level Level = qv::Level::None;
    Text Advice;
};
constexpr auto describe(Check*) {
    using T = Check;
    return std::tuple{field("item", &T::Item), field("need", &T::Need), field("found", &T::Found),
                      field("level", &T::Level), field("advice", &T::Advice)};
}

struct Win11Section {
    // Written by the analysis and not derived from the checks here. While it is None its word is
    // the empty text, which means not judged and must not be taken for a pass.
    qv::Level Level = qv::Level::None;
    Text Verdict, Summary, Current;
    List<Check> Checks;
    List<Text> Notes;
};
constexpr auto describe(Win11Section*) {
    using T = Win11Section;
    return std::tuple{field("level", &T::Level), field("verdict", &T::Verdict), field("summary", &T::Summary),
                      field("current", &T::Current), field("checks", &T::Checks), field("notes", &T::Notes)};
}

struct StressSample {
    f64 T = 0, TempC = 0, MHz = 0;
};
// The alias is S in this overload because the struct has a member called T, and &T::T would be
// hard to read.
constexpr auto describe(StressSample*) {
    using S = StressSample;
    // The keys are repeated for every sample in the series, so short ones keep the JSON small.
    // TempC goes out as c.
    return std::tuple{field("t", &S::T), field("c", &S::TempC), field("mhz", &S::MHz)};
}

struct StressTest {
    Text Status;
    f64 Seconds = 0;
    i64 Threads = 0;
    List<StressSample> Samples;
    Text TempSource, TempStatus, FreqSource;
    // All six start at 0, so a 0 may be a value that was not measured. Look at TempStatus before
    // reading the temperatures as real; a rise computed from an idle value of 0 would be far too
    // large.
    f64 IdleTempC = 0, MaxTempC = 0, EndTempC = 0, IdleMHz = 0, PeakMHz = 0, EndMHz = 0;
    qv::Level Level = qv::Level::None;
    Text Verdict;
    List<Text> Findings;
};
constexpr auto describe(StressTest*) {
    using T = StressTest;
    return std::tuple{field("status", &T::Status), field("seconds", &T::Seconds), field("threads", &T::Threads),
                      field("samples", &T::Samples), field("tempSource", &T::TempSource),
                      field("tempStatus", &T::TempStatus), field("freqSource", &T::FreqSource),
                      field("idleTempC", &T::IdleTempC), field("maxTempC", &T::MaxTempC),
                      field("endTempC", &T::EndTempC), field("idleMHz", &T::IdleMHz), field("peakMHz", &T::PeakMHz),
                      field("endMHz", &T::EndMHz), field("level", &T::Level), field("verdict", &T::Verdict),
                      field("findings", &T::Findings)};
}

struct PurchaseSection {
    // None until the verdict is made. As with Windows 11, adding a check does not change it.
    qv::Level Level = qv::Level::None;
    Text Verdict;
    List<Check> Checks;
};
constexpr auto describe(PurchaseSection*) {
    using T = PurchaseSection;
    return std::tuple{field("level", &T::Level), field("verdict", &T::Verdict), field("checks", &T::Checks)};
}

struct FolderNode {
    Text Name;
    // 64 bits for both: a folder over 4 GiB is common and would overflow a u32.
    u64 Size = 0, Files = 0;
    Text Kind;                   // "" a real folder, "files" loose files, "other" the smaller subfolders
    // A tree held by value: each node owns its subfolders. The type is still incomplete at this
    // point, which std::vector inside List allows; a std::optional<FolderNode> or a plain
    // FolderNode member here would not compile.
    List<FolderNode> Children;
};
constexpr auto describe(FolderNode*) {
    using T = FolderNode;
    // One-letter keys, since a tree repeats them for every folder. If k or c is absent from the
    // JSON, a fresh node keeps an empty kind and a null list, so a leaf needs neither.
    return std::tuple{field("n", &T::Name), field("s", &T::Size), field("f", &T::Files),
                      field("k", &T::Kind, kOmitEmpty), field("c", &T::Children, kOmitEmpty)};
}

struct FolderRoot {
    Text Path, Device, Fstype, Media;
    // Unscanned counts bytes, as its key unscannedBytes shows, while Unreadable beside it has no
    // such unit in its key; do not add the two.
    u64 UsedBytes = 0, TotalBytes = 0, ScannedBytes = 0, Files = 0, Dirs = 0, Unreadable = 0, Unscanned = 0;
    // No value means that there is no tree for this root, which differs from a tree whose size is
    // 0. Test it before use, as reading an empty optional through * or -> is undefined.
    std::optional<FolderNode> Tree;
};
constexpr auto describe(FolderRoot*) {
    using T = FolderRoot;
    return std::tuple{field("path", &T::Path), field("device", &T::Device), field("fstype", &T::Fstype),
                      field("media", &T::Media), field("usedBytes", &T::UsedBytes),
                      field("totalBytes", &T::TotalBytes), field("scannedBytes", &T::ScannedBytes),
                      field("files", &T::Files), field("dirs", &T::Dirs), field("unreadable", &T::Unreadable),
                      field("unscannedBytes", &T::Unscanned), field("tree", &T::Tree)};
}

struct FolderHint {
    Text Path, Label, Advice;
    // A copy of the size at the time the hint was made; it does not follow the node in the tree.
    u64 Size = 0;
};
constexpr auto describe(FolderHint*) {
    using T = FolderHint;
    return std::tuple{field("path", &T::Path), field("label", &T::Label), field("advice", &T::Advice),
                      field("size", &T::Size)};
}

struct FoldersSection {
    Text Status;
    // Set it together with PartialReason. If it stays false, the sizes pass for a complete scan.
    bool Partial = false;
    Text PartialReason;
    f64 DurationSeconds = 0;
    List<FolderRoot> Roots;
    List<FolderHint> Hints;
    Text Note;
};
constexpr auto describe(FoldersSection*) {
    using T = FoldersSection;
    return std::tuple{field("status", &T::Status), field("partial", &T::Partial),
                      field("partialReason", &T::PartialReason), field("durationSeconds", &T::DurationSeconds),
                      field("roots", &T::Roots), field("hints", &T::Hints), field("note", &T::Note)};
}

// Keeps the error as text beside the data, so a collector that failed can be named in the same
// report that carries the results of the others.
struct Diagnostic {
    Text Collector;
    i64 DurationMs = 0;
    Text Error;
};
constexpr auto describe(Diagnostic*) {
    return std::tuple{field("collector", &Diagnostic::Collector), field("durationMs", &Diagnostic::DurationMs),
                      field("error", &Diagnostic::Error)};
}

// Holds its sections by value, and their strings, lists and optionals own their contents. Copying
// a Report thus gives an independent one: identifiers can be blanked in the copy while the
// original stays whole.
struct Report {
    ToolInfo Tool;
    // Qualified for the same reason as the Level members: the member hides the type of the same
    // name inside the struct.
    qv::Summary Summary;
    SystemInfo System;
    CPUInfo CPU;
    MemoryInfo Memory;
    StorageInfo Storage;
    BoardInfo Board;
    GPUSection GPU;
    NetworkSection Network;
    UsersSection Users;
    UpgradesSection Upgrades;
    PeripheralsSection Peripherals;
    ProcessesSection Processes;
    FoldersSection Folders;
    Win11Section Windows11;
    LicenseInfo License;
    OwnershipInfo Ownership;
    SoftwareSection Software;
    StressTest Stress;
    PurchaseSection Purchase;
    List<Text> Notes;
    List<qv::Diagnostic> Diagnostics;
};
// The root of the walk: from here generic code reaches the other records through the types of the
// members. A section missing from this tuple would be neither written nor read, however complete
// its own describe is.
constexpr auto describe(Report*) {
    using T = Report;
    return std::tuple{field("tool", &T::Tool), field("summary", &T::Summary), field("system", &T::System),
                      field("cpu", &T::CPU), field("memory", &T::Memory), field("storage", &T::Storage),
                      field("board", &T::Board), field("gpu", &T::GPU), field("network", &T::Network),
                      field("users", &T::Users), field("upgrades", &T::Upgrades),
                      field("peripherals", &T::Peripherals), field("processes", &T::Processes),
                      field("folders", &T::Folders), field("windows11", &T::Windows11),
                      field("license", &T::License), field("ownership", &T::Ownership),
                      field("software", &T::Software), field("stress", &T::Stress),
                      field("purchase", &T::Purchase), field("notes", &T::Notes),
                      field("diagnostics", &T::Diagnostics)};
}

inline constexpr const char* kToolName = "quorvex";
// The macro must expand to a constant the compiler can turn into a const char*, such as a string
// literal, or this line does not compile.
inline constexpr const char* kToolVersion = QUORVEX_VERSION;
// The text goes into the report as it is, as the first status of eleven members. Changing it does
// not alter reports already stored, so code comparing a status with this constant would miss the
// older wording.
inline constexpr const char* kNotCollected = "não coletado nesta versão";

// The only constructor: every section starts from its default status texts,
// the unknown counts at -1 and the lists the page iterates set to [].
Report NewReport(const std::string& name, const std::string& version);

}  // namespace qv
