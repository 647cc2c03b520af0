/*
 * Fills the Upgrades section and the board's chipset in four separate steps, from the SMBIOS
 * table, WMI and the registry. The steps share the section: the WMI controllers and the registry
 * ports can both set SATAController, and neither clears it. A step that gets no answer does not
 * stop the next. The chipset step also reads the board's product name, so that must be in the
 * report beforehand.
 */
#include "collectors/upgrade_data.h"

#include <algorithm>

#include "base/text.h"

namespace qv {

namespace {

struct Win32NamedDevice {
    Text Name;
};
constexpr auto wmiFields(Win32NamedDevice*) { return std::tuple{wmiField("Name", &Win32NamedDevice::Name)}; }

// A refused or undecodable answer counts as no devices.
std::vector<std::string> deviceNames(WmiSource& wmi, const Context& ctx, std::string_view wql) {
    std::vector<Win32NamedDevice> rows;
    if (wmiQuery(wmi, ctx, wql, rows)) return {};
    std::vector<std::string> names;
    for (auto& r : rows) names.push_back(std::move(r.Name));
    return names;
}

// The text must already be lower case and the words too, since the comparison is exact.
bool containsAny(const std::string& lower, std::initializer_list<std::string_view> words) {
    for (std::string_view w : words)
        if (lower.find(w) != std::string::npos) return true;
    return false;
}

template <class T>
List<T> listOrNull(std::vector<T> items) {
    // An empty result stays a default List instead of one built from an empty vector.
    List<T> out;
    if (!items.empty()) out = List<T>(std::move(items));
    return out;
}

void readFirmwareTable(FirmwareSource& firmware, UpgradesSection& u) {
    auto table = firmware.rawSMBIOS();
    if (!table.ok()) {
        u.SlotsStatus = "tabela SMBIOS indisponível: " + table.error().message();
        // SATAConnectors, Slots and SlotsSource keep their earlier values when there is no table.
        return;
    }
    u.SATAConnectors = listOrNull(smbiosSATAConnectors(*table));
    u.Slots = listOrNull(smbiosSlots(*table));
    u.SlotsSource = "SMBIOS tipo 9 (GetSystemFirmwareTable)";
    if (u.Slots.empty()) u.SlotsStatus = "o firmware não lista os slots de expansão (comum em notebooks e mini PCs)";
}

void readControllers(WmiSource& wmi, const Context& ctx, UpgradesSection& u) {
    for (const std::string& name : deviceNames(wmi, ctx, "SELECT Name FROM Win32_IDEController")) {
        if (!containsAny(toLowerASCII(name), {"sata", "ahci"})) continue;
        u.SATAController = true;
        u.SATAControllers.push_back(name);
    }
    i64 nvme = 0;
    for (const std::string& name : deviceNames(wmi, ctx, "SELECT Name FROM Win32_SCSIController")) {
        const std::string lower = toLowerASCII(name);
        // NVMe is tested first, so a name holding both "nvme" and "raid" counts as NVMe and does
        // not set RAIDMode.
        if (containsAny(lower, {"nvm express", "nvme"})) {
            ++nvme;
        } else if (containsAny(lower, {"raid", "rapid storage", "rst ", "vmd"})) {
            u.RAIDMode = true;
            u.SATAControllers.push_back(name + " (RAID/RST)");
        }
    }
    // Also written when the query failed, in which case it is zero.
    u.NVMeControllers = nvme;
}

void readSATAPorts(RegistrySource& registry, UpgradesSection& u) {
    std::vector<SATAPort> ports = windowsSATAPorts(registry);
    if (ports.empty()) return;  // the counts stay unknown (-1), not zero
    u.SATAController = true;
    u.SATAPortsTotal = static_cast<i64>(ports.size());
    // The used ports must be counted before the vector is moved into the report on the next line.
    u.SATAPortsUsed = std::count_if(ports.begin(), ports.end(), [](const SATAPort& p) { return p.Used; });
    u.SATAPorts = List<SATAPort>(std::move(ports));
    u.SATAPortsSource = "registro HARDWARE\\DEVICEMAP\\Scsi (portas da controladora AHCI)";
}

void readChipset(WmiSource& wmi, const Context& ctx, BoardInfo& b) {
    // The product name is tried first and, when it names a chipset, spares the WMI query.
    if (std::string name = detectChipset({b.Product}); !name.empty()) {
        b.Chipset = name;
        b.ChipsetSource = "nome da placa-mãe";
        return;
    }
    // In WQL's LIKE, % stands for any run of characters, so the words may sit anywhere in a device
    // name.
    const std::vector<std::string> devices = deviceNames(
        wmi, ctx,
        "SELECT Name FROM Win32_PnPEntity WHERE Name LIKE '%LPC%' OR Name LIKE '%eSPI%' OR Name LIKE '%Chipset%' OR "
        "Name LIKE '%SMBus%'");
    if (std::string name = detectChipset(devices); !name.empty()) {
        b.Chipset = name;
        b.ChipsetSource = "dispositivo do chipset (LPC/SMBus)";
    }
}

}  // namespace

// Every shortfall shows in a status or source text, or as a field left at its
// default; nothing here is an error of the run.
Error WindowsUpgradeDataCollector::Collect(const Context& ctx, Report& report) {
    UpgradesSection& u = report.Upgrades;
    readFirmwareTable(firmware_, u);
    readControllers(wmi_, ctx, u);
    readSATAPorts(registry_, u);
    readChipset(wmi_, ctx, report.Board);
    return Error();
}

}  // namespace qv
