// The ports of AHCI controllers as the registry's SCSI device map lists them:
// one "Scsi Port N" key per port driver, one "Scsi Bus N" key per port, a
// "Target Id" key below a port that holds a device.
#include <algorithm>
#include <charconv>

#include "base/format.h"
#include "base/text.h"
#include "collectors/upgrade_data.h"

namespace qv {

namespace {

constexpr std::string_view kScsiMap = "HARDWARE\\DEVICEMAP\\Scsi";
// In lower case, as isAHCIDriver lowers the name before comparing.
constexpr std::string_view kAHCIDrivers[] = {"storahci", "msahci", "amd_sata", "amdsata"};
// AHCI addresses at most 32 ports per controller; a map listing more buses
// under one controller is damaged, and its excess is not read.
constexpr size_t kMaxPortsPerController = 32;

// Orders by the number at the end of the name: as plain text "Scsi Port 10" would come before
// "Scsi Port 2".
void sortByIndex(std::vector<std::string>& names) {
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return keyIndex(a) < keyIndex(b); });
}

// A key that cannot be listed looks the same as one without subkeys, so one unreadable branch does
// not stop the scan.
std::vector<std::string> subkeysOf(RegistrySource& registry, const std::string& path) {
    auto names = registry.subkeys(RegRoot::LocalMachine, path);
    return names.ok() ? std::move(*names) : std::vector<std::string>{};
}

std::string textValue(RegistrySource& registry, const std::string& path, std::string_view name) {
    auto v = regString(registry, RegRoot::LocalMachine, path, name);
    return v.ok() ? *v : "";
}

bool isAHCIDriver(std::string_view driver) {
    const std::string lower = toLowerASCII(driver);
    return std::find(std::begin(kAHCIDrivers), std::end(kAHCIDrivers), lower) != std::end(kAHCIDrivers);
}

}  // namespace

// The number after the last blank: "Scsi Port 10" gives 10. A last word that is empty, not wholly
// digits or too large gives 0, so such names sort to the front.
std::uint64_t keyIndex(std::string_view name) {
    const size_t blank = name.rfind(' ');
    const std::string_view word = blank == std::string_view::npos ? name : name.substr(blank + 1);
    std::uint64_t n = 0;
    const auto r = std::from_chars(word.data(), word.data() + word.size(), n);
    if (word.empty() || r.ec != std::errc() || r.ptr != word.data() + word.size()) return 0;
    return n;
}

// Returns the device's name and whether the port is in use. The first target key that opens
// decides: its first unit that opens supplies the name, and later targets are not looked at.
std::pair<std::string, bool> busDevice(RegistrySource& registry, std::string_view mapKey, std::string_view busPath) {
    const std::string bus = std::string(mapKey) + "\\" + std::string(busPath);
    for (const std::string& target : subkeysOf(registry, bus)) {
        if (!startsWith(target, "Target Id ")) continue;
        const std::string targetPath = bus + "\\" + target;
        if (registry.openKey(RegRoot::LocalMachine, targetPath)) continue;
        for (const std::string& unit : subkeysOf(registry, targetPath)) {
            const std::string unitPath = targetPath + "\\" + unit;
            if (registry.openKey(RegRoot::LocalMachine, unitPath)) continue;
            // Splitting and joining again reduces the runs of blanks in the identifier to single
            // ones.
            std::string device = join(splitFields(textValue(registry, unitPath, "Identifier")), " ");
            if (textValue(registry, unitPath, "DeviceType") == "CdRomPeripheral") device += " (leitor óptico)";
            return {device, true};
        }
        return {"", true};  // a device is there, but it has no readable name
    }
    return {"", false};
}

std::vector<SATAPort> windowsSATAPorts(RegistrySource& registry) {
    const std::string map(kScsiMap);
    auto portKeys = registry.subkeys(RegRoot::LocalMachine, map);
    if (!portKeys.ok()) return {};
    sortByIndex(*portKeys);
    // Counts the keys of all drivers, not just the AHCI ones, so the IDs below may name the port
    // key even when only one AHCI controller is listed.
    const bool severalPortKeys = portKeys->size() > 1;

    std::vector<SATAPort> ports;
    for (const std::string& portKey : *portKeys) {
        const std::string portPath = map + "\\" + portKey;
        // A nonzero result is an error; a key that does not open is passed over.
        if (registry.openKey(RegRoot::LocalMachine, portPath)) continue;
        if (!isAHCIDriver(textValue(registry, portPath, "Driver"))) continue;
        std::vector<std::string> buses = subkeysOf(registry, portPath);
        sortByIndex(buses);
        size_t onThisController = 0;
        for (const std::string& bus : buses) {
            if (!startsWith(bus, "Scsi Bus ")) continue;
            // The count restarts for each controller, and its 33rd bus ends the reading of that
            // controller only.
            if (++onThisController > kMaxPortsPerController) break;
            SATAPort p;
            // Numbering runs on across controllers: after one with 6 ports, the next begins at
            // "Porta 7". The ID keeps the bus number from the registry, which starts anew under
            // each port key, hence the prefix below.
            p.Port = qv::sprintf("Porta %zu", ports.size() + 1);
            p.ID = qv::sprintf("canal %llu", static_cast<unsigned long long>(keyIndex(bus)));
            if (severalPortKeys) p.ID = portKey + ", " + p.ID;
            std::tie(p.Device, p.Used) = busDevice(registry, map, portKey + "\\" + bus);
            ports.push_back(std::move(p));
        }
    }
    return ports;
}

}  // namespace qv
