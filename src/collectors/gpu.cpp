/*
 * Builds the report's video card list from one WMI query and takes better memory sizes from the
 * registry. Collect first reads the driver keys into a map from lower-case description to size,
 * then turns each WMI row that is not a remote or software display into an entry, and marks the
 * primary card last, since that choice needs the finished list. The two sources are joined by card
 * name alone, so both sides must be lower-cased the same way. An unreadable registry costs only
 * the better memory figure, while a failed WMI query fails the collector.
 */
#include "collectors/gpu.h"


#include "base/format.h"
#include "base/text.h"

namespace qv {

namespace {

struct Win32VideoController {
    Text Name, AdapterCompatibility, DriverVersion, PNPDeviceID;
    u32 AdapterRAM = 0, CurrentHorizontalResolution = 0, CurrentVerticalResolution = 0, CurrentRefreshRate = 0;
};
// Pairs WMI property names with members; the pointer only carries the type and is not read. A new
// member needs an entry here and a place in Collect's SELECT list.
constexpr auto wmiFields(Win32VideoController*) {
    using T = Win32VideoController;
    return std::tuple{wmiField("Name", &T::Name), wmiField("AdapterCompatibility", &T::AdapterCompatibility),
                      wmiField("DriverVersion", &T::DriverVersion), wmiField("PNPDeviceID", &T::PNPDeviceID),
                      wmiField("AdapterRAM", &T::AdapterRAM),
                      wmiField("CurrentHorizontalResolution", &T::CurrentHorizontalResolution),
                      wmiField("CurrentVerticalResolution", &T::CurrentVerticalResolution),
                      wmiField("CurrentRefreshRate", &T::CurrentRefreshRate)};
}

constexpr std::string_view kDisplayClassKey =
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}";

// Expects the id in lower case, as pciIDsFromPNP returns it. An unlisted id gives an empty string,
// which makes adapterFrom fall back to WMI's AdapterCompatibility.
std::string vendorName(const std::string& id) {
    static const std::map<std::string, std::string, std::less<>> vendors = {
        {"1002", "AMD"},        {"1022", "AMD"},
        {"102b", "Matrox"},     {"10de", "NVIDIA"},
        {"8086", "Intel"},      {"80ee", "VirtualBox"},
        {"1234", "QEMU"},       {"1414", "Microsoft (Hyper-V)"},
        {"5143", "Qualcomm"},   {"1a03", "ASPEED"},
        {"1b36", "Red Hat (QEMU)"}, {"15ad", "VMware"},
        {"1af4", "Red Hat (virtio)"},
    };
    auto it = vendors.find(id);
    return it == vendors.end() ? "" : it->second;
}

// Driver entries carry four-digit names such as 0000 or 0012; other subkeys of the class are
// passed over.
bool isDriverSubkey(const std::string& name) {
    if (name.size() != 4) return false;
    for (char c : name)
        if (c < '0' || c > '9') return false;
    return true;
}

// Walks from the last byte to the first, so the first ends up lowest: 00 00 00 00 02 00 00 00
// gives 0x200000000, which is 8 GiB. The vector must hold at least width bytes; regSize checks
// that before calling.
std::uint64_t littleEndian(const std::vector<std::uint8_t>& bytes, size_t width) {
    std::uint64_t v = 0;
    for (size_t i = width; i-- > 0;) v = (v << 8) | bytes[i];
    return v;
}

GPUInfo adapterFrom(const Win32VideoController& row, const std::map<std::string, std::uint64_t>& vram) {
    GPUInfo g;
    g.Source = "WMI Win32_VideoController";
    auto [vendorID, deviceID] = pciIDsFromPNP(toUpperASCII(row.PNPDeviceID));
    g.Model = trimSpace(row.Name);
    g.Vendor = vendorID.size() == 4 ? vendorName(vendorID) : "";
    if (g.Vendor.empty()) g.Vendor = cleanWMI(row.AdapterCompatibility);
    g.DriverVersion = row.DriverVersion;
    g.BusID = row.PNPDeviceID;
    if (!vendorID.empty()) g.PCIID = vendorID + ":" + deviceID;
    if (row.CurrentHorizontalResolution != 0) {
        g.CurrentResolution = qv::sprintf("%ux%u", row.CurrentHorizontalResolution, row.CurrentVerticalResolution);
        // Windows uses a rate of 0 or 1 for the hardware's default, so neither is printed as a
        // frequency.
        if (row.CurrentRefreshRate > 1) g.CurrentResolution += qv::sprintf(" @ %u Hz", row.CurrentRefreshRate);
    }
    // The registry figure wins because AdapterRAM has 32 bits and stops at 4294967295, while an 8
    // GiB card needs 8589934592.
    if (auto it = vram.find(toLowerASCII(row.Name)); it != vram.end() && it->second != 0) {
        g.VRAMBytes = it->second;
        g.Source += " + registro";
    } else {
        g.VRAMBytes = row.AdapterRAM;
    }
    // Integrated Intel graphics borrow system RAM, so the figure is dropped to 0 and the note
    // explains why. A model name containing "arc" keeps its own memory.
    if (vendorID == "8086" && !containsFold(g.Model, "arc")) {
        g.VRAMBytes = 0;
        g.VRAMNote = "compartilhada com a RAM (vídeo integrado)";
    }
    // Comes after the Intel check so that this note replaces the shared-memory one when the basic
    // driver is running.
    if (isBasicDisplayDriver(g.Model))
        g.VRAMNote = "não informada (driver genérico da Microsoft: instale o driver do fabricante)";
    return g;
}

// A lone card is primary even without a current resolution. Among several, one is marked only if
// it alone has a resolution; with none or two of them, no card is primary.
void markPrimary(List<GPUInfo>& gpus) {
    if (gpus.size() == 1) {
        gpus[0].Primary = true;
        return;
    }
    GPUInfo* driving = nullptr;
    for (GPUInfo& g : gpus) {
        if (g.CurrentResolution.empty()) continue;
        if (driving) return;  // several screens: no single primary
        driving = &g;
    }
    if (driving) driving->Primary = true;
}

}  // namespace

std::uint64_t regSize(RegistrySource& registry, std::string_view keyPath, std::string_view name) {
    // A readable integer is returned as it is, even 0. Binary data is tried only when the integer
    // read fails: 8 bytes or more use the first 8, 4 to 7 bytes use the first 4, and less gives 0.
    if (auto n = regInteger(registry, RegRoot::LocalMachine, keyPath, name); n.ok()) return *n;
    auto bytes = regBinary(registry, RegRoot::LocalMachine, keyPath, name);
    if (!bytes.ok()) return 0;
    if (bytes->size() >= 8) return littleEndian(*bytes, 8);
    if (bytes->size() >= 4) return littleEndian(*bytes, 4);
    return 0;
}

std::map<std::string, std::uint64_t> displayAdaptersVRAM(RegistrySource& registry) {
    std::map<std::string, std::uint64_t> out;
    auto subkeys = registry.subkeys(RegRoot::LocalMachine, kDisplayClassKey);
    if (!subkeys.ok()) return out;
    for (const std::string& name : *subkeys) {
        if (!isDriverSubkey(name)) continue;
        const std::string path = std::string(kDisplayClassKey) + "\\" + name;
        // openKey yields an error on failure, so an entry that cannot be opened is skipped and the
        // rest are still read.
        if (registry.openKey(RegRoot::LocalMachine, path)) continue;
        auto desc = regString(registry, RegRoot::LocalMachine, path, "DriverDesc");
        std::uint64_t size = regSize(registry, path, "HardwareInformation.qwMemorySize");
        if (size == 0) size = regSize(registry, path, "HardwareInformation.MemorySize");
        // Cards with the same description share one map entry, and the last subkey read sets its
        // size.
        if (desc.ok() && !desc->empty() && size != 0) out[toLowerASCII(*desc)] = size;
    }
    return out;
}

std::pair<std::string, std::string> pciIDsFromPNP(std::string_view pnp) {
    std::string vendor, device;
    const std::string upper = toUpperASCII(pnp);
    size_t start = 0;
    while (start <= upper.size()) {
        size_t end = upper.find('&', start);
        if (end == std::string::npos) end = upper.size();
        const std::string_view piece = std::string_view(upper).substr(start, end - start);
        start = end + 1;
        // VEN_ may follow the bus prefix, so it is searched for inside the piece, while DEV_ must
        // begin its own. "PCI\VEN_10DE&DEV_2684" gives 10de and 2684.
        if (size_t v = piece.find("VEN_"); v != std::string_view::npos && piece.size() - (v + 4) >= 4)
            vendor = toLowerASCII(piece.substr(v + 4, 4));
        if (startsWith(piece, "DEV_") && piece.size() >= 8) device = toLowerASCII(piece.substr(4, 4));
    }
    return {vendor, device};
}

bool isBasicDisplayDriver(std::string_view name) {
    const std::string lower = toLowerASCII(name);
    return lower.find("microsoft") != std::string::npos &&
           (lower.find("basic") != std::string::npos || lower.find("básic") != std::string::npos);
}

Error WindowsGPUCollector::Collect(const Context& ctx, Report& report) {
    GPUSection& section = report.GPU;
    std::vector<Win32VideoController> rows;
    if (Error err = wmiQuery(wmi_, ctx,
                             "SELECT Name, AdapterCompatibility, DriverVersion, PNPDeviceID, AdapterRAM, "
                             "CurrentHorizontalResolution, CurrentVerticalResolution, CurrentRefreshRate "
                             "FROM Win32_VideoController",
                             rows)) {
        section.Status = "não disponível: falha ao consultar WMI (" + err.message() + ")";
        return err.wrap("Win32_VideoController: ");
    }
    const auto vram = displayAdaptersVRAM(registry_);

    List<GPUInfo> gpus;
    for (const Win32VideoController& row : rows) {
        if (containsFold(row.Name, "remote display") || startsWith(toUpperASCII(row.PNPDeviceID), "SWD\\")) continue;
        gpus.push_back(adapterFrom(row, vram));
    }
    markPrimary(gpus);
    // Reached also when the filter above dropped all rows; finding no card is reported in the
    // status and is not an error.
    if (gpus.empty()) {
        section.GPUs.setNull();
        section.Status = "nenhuma placa de vídeo encontrada";
    } else {
        section.GPUs = std::move(gpus);
        section.Status = "";
    }
    return Error();
}

}  // namespace qv
