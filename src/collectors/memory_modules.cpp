/*
 * Lists the memory modules the firmware reports and works out slot use and the largest supported
 * capacity. Collect needs the module query to succeed and return rows; the array query that
 * follows only refines the slot and capacity figures. Results are gathered in locals and moved
 * into the report at the end, so a failed module query leaves the earlier module list as it was.
 * The section is the same report.Memory that holds the system totals, and only its module and slot
 * fields are written here.
 */
#include "collectors/memory_modules.h"

#include <algorithm>
#include <array>

namespace qv {

namespace {

struct Win32PhysicalMemory {
    Text BankLabel, DeviceLocator, Manufacturer, PartNumber, SerialNumber;
    u64 Capacity = 0;
    u32 Speed = 0, ConfiguredClockSpeed = 0, ConfiguredVoltage = 0;
    std::uint16_t FormFactor = 0, SMBIOSMemoryType = 0, MemoryType = 0;
};
// Links WMI property names to members, using the pointer for its type alone. A member left out
// here has no link to a WMI property.
constexpr auto wmiFields(Win32PhysicalMemory*) {
    using T = Win32PhysicalMemory;
    return std::tuple{wmiField("BankLabel", &T::BankLabel), wmiField("DeviceLocator", &T::DeviceLocator),
                      wmiField("Manufacturer", &T::Manufacturer), wmiField("PartNumber", &T::PartNumber),
                      wmiField("SerialNumber", &T::SerialNumber), wmiField("Capacity", &T::Capacity),
                      wmiField("Speed", &T::Speed), wmiField("ConfiguredClockSpeed", &T::ConfiguredClockSpeed),
                      wmiField("ConfiguredVoltage", &T::ConfiguredVoltage), wmiField("FormFactor", &T::FormFactor),
                      wmiField("SMBIOSMemoryType", &T::SMBIOSMemoryType), wmiField("MemoryType", &T::MemoryType)};
}

// One row describes a memory array, and a machine may have several, so Collect adds them up. Both
// capacity figures are in kilobytes.
struct Win32PhysicalMemoryArray {
    std::uint16_t MemoryDevices = 0;
    u32 MaxCapacity = 0, MaxCapacityEx = 0;
};
constexpr auto wmiFields(Win32PhysicalMemoryArray*) {
    using T = Win32PhysicalMemoryArray;
    return std::tuple{wmiField("MemoryDevices", &T::MemoryDevices), wmiField("MaxCapacity", &T::MaxCapacity),
                      wmiField("MaxCapacityEx", &T::MaxCapacityEx)};
}

// Indexed directly by the form factor code: 8 is DIMM and 12 is SODIMM. Entries must keep their
// places, and code 0 has an empty name.
constexpr std::array<const char*, 24> kFormFactors = {
    "",     "Other", "SIP",  "DIP",  "ZIP",   "SOJ",  "Proprietary", "SIMM", "DIMM", "TSOP", "PGA",  "RIMM",
    "SODIMM", "SRIMM", "SMD", "SSMP", "QFP", "TQFP", "SOIC",        "LCC",  "PLCC", "BGA",  "FPBGA", "LGA",
};

// Codes 18 to 36; 23 has no name.
constexpr std::uint32_t kFirstMemoryType = 18;
// Indexed by code minus 18, so 26 lands on entry 8, DDR4, and 34 on entry 16, DDR5. The empty
// entry for 23 keeps the later names aligned.
constexpr std::array<const char*, 19> kMemoryTypes = {
    "DRAM",   "EDRAM",  "DDR",    "DDR2", "DDR2 FB-DIMM", "",     "DDR3", "FBD2", "DDR4",  "LPDDR",
    "LPDDR2", "LPDDR3", "LPDDR4", "Logical non-volatile", "HBM", "HBM2", "DDR5", "LPDDR5", "HBM3",
};

std::string memoryTypeName(std::uint32_t code) {
    // The lower bound is tested first because the subtraction is unsigned and would wrap around
    // for a code below 18.
    if (code < kFirstMemoryType || code - kFirstMemoryType >= kMemoryTypes.size()) return "";
    return kMemoryTypes[code - kFirstMemoryType];
}

MemoryModule moduleFrom(const Win32PhysicalMemory& row) {
    MemoryModule m;
    m.Slot = cleanWMI(row.DeviceLocator);
    // A row without capacity is kept as an empty slot, and Collect leaves it out of the used
    // count.
    m.Empty = row.Capacity == 0;
    m.Bank = cleanWMI(row.BankLabel);
    m.CapacityBytes = row.Capacity;
    m.Type = smbiosMemoryType(row.SMBIOSMemoryType, row.MemoryType);
    m.FormFactor = memoryFormFactor(row.FormFactor);
    m.SpeedMTs = row.Speed;
    m.ConfiguredSpeedMTs = row.ConfiguredClockSpeed;
    m.Manufacturer = cleanWMI(row.Manufacturer);
    m.PartNumber = cleanWMI(row.PartNumber);
    m.Serial = cleanWMI(row.SerialNumber);
    m.VoltageMV = row.ConfiguredVoltage;
    return m;
}

}  // namespace

// The SMBIOS code goes first, and WMI's own MemoryType is consulted only when that code has no
// name. With 0 and 24 the result is DDR3; if neither is known, it is empty.
std::string smbiosMemoryType(std::uint32_t smbiosCode, std::uint32_t wmiCode) {
    std::string name = memoryTypeName(smbiosCode);
    return name.empty() ? memoryTypeName(wmiCode) : name;
}

std::string memoryFormFactor(std::uint32_t code) {
    return code < kFormFactors.size() ? kFormFactors[code] : "";
}

Error WindowsMemoryModulesCollector::Collect(const Context& ctx, Report& report) {
    MemoryInfo& mem = report.Memory;
    std::vector<Win32PhysicalMemory> rows;
    if (Error err = wmiQuery(wmi_, ctx, "SELECT * FROM Win32_PhysicalMemory", rows)) {
        mem.ModulesStatus = "não disponível: falha ao consultar WMI (" + err.message() + ")";
        return err.wrap("Win32_PhysicalMemory: ");
    }
    // No rows is a normal outcome, so it returns success with a status text. A null module list
    // becomes an empty one, while a list already filled is kept.
    if (rows.empty()) {
        mem.ModulesStatus = "nenhum módulo informado pelo firmware (comum em máquinas virtuais)";
        if (mem.Modules.isNull()) mem.Modules.setEmpty();
        return Error();
    }

    List<MemoryModule> modules;
    i64 used = 0;
    for (const Win32PhysicalMemory& row : rows) {
        modules.push_back(moduleFrom(row));
        if (!modules.back().Empty) ++used;
    }

    // A failed array query leaves the slot count to the modules themselves.
    std::vector<Win32PhysicalMemoryArray> arrays;
    (void)wmiQuery(wmi_, ctx, "SELECT * FROM Win32_PhysicalMemoryArray", arrays);
    i64 slots = 0;
    u64 maxCapacity = 0;
    for (const Win32PhysicalMemoryArray& a : arrays) {
        slots += a.MemoryDevices;
        // MaxCapacityEx is preferred when it is set. Widening to 64 bits before the multiplication
        // matters: 33554432 KB times 1024 is 34359738368 bytes, or 32 GiB, too large for 32 bits.
        maxCapacity += static_cast<u64>(a.MaxCapacityEx != 0 ? a.MaxCapacityEx : a.MaxCapacity) * 1024;
    }

    mem.Modules = std::move(modules);
    mem.ModulesStatus = "";
    mem.ModulesSource = "WMI Win32_PhysicalMemory";
    mem.SlotsUsed = used;
    // The firmware may report fewer slots than there are filled modules, or none if the array
    // query failed, so the total never falls below the used count: 0 reported and 2 used gives 2.
    mem.SlotsTotal = std::max(slots, used);
    mem.MaxCapacityBytes = maxCapacity;
    return Error();
}

}  // namespace qv
