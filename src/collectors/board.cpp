/*
 * Fills the board section from four WMI queries and a firmware check. The queries are independent:
 * one that fails or returns no rows leaves its fields alone and the next still runs, and only the
 * first row of an answer is used. An error from the base board query is held back and returned
 * only if no key identity field has a value at the end. The firmware and Secure Boot texts are
 * written whatever WMI answered.
 */
#include "collectors/board.h"

#include <array>

namespace qv {

namespace {

struct Win32BaseBoard {
    Text Manufacturer, Product, Version, SerialNumber;
};
constexpr auto wmiFields(Win32BaseBoard*) {
    using T = Win32BaseBoard;
    return std::tuple{wmiField("Manufacturer", &T::Manufacturer), wmiField("Product", &T::Product),
                      wmiField("Version", &T::Version), wmiField("SerialNumber", &T::SerialNumber)};
}

struct Win32ComputerSystemProduct {
    Text Vendor, Name, Version, IdentifyingNumber, UUID;
};
constexpr auto wmiFields(Win32ComputerSystemProduct*) {
    using T = Win32ComputerSystemProduct;
    return std::tuple{wmiField("Vendor", &T::Vendor), wmiField("Name", &T::Name), wmiField("Version", &T::Version),
                      wmiField("IdentifyingNumber", &T::IdentifyingNumber), wmiField("UUID", &T::UUID)};
}

// ReleaseDate stays text because biosDate cuts the day, month and year out of it by position.
struct Win32BIOS {
    Text Manufacturer, SMBIOSBIOSVersion, ReleaseDate;
};
constexpr auto wmiFields(Win32BIOS*) {
    using T = Win32BIOS;
    return std::tuple{wmiField("Manufacturer", &T::Manufacturer), wmiField("SMBIOSBIOSVersion", &T::SMBIOSBIOSVersion),
                      wmiField("ReleaseDate", &T::ReleaseDate)};
}

// The property is an array in WMI, hence the vector; Collect uses its first element.
struct Win32SystemEnclosure {
    std::vector<std::int32_t> ChassisTypes;
};
constexpr auto wmiFields(Win32SystemEnclosure*) {
    return std::tuple{wmiField("ChassisTypes", &Win32SystemEnclosure::ChassisTypes)};
}

// The position in the table is the chassis code, so inserting or removing an entry renames every
// code after it. Slot 0 is a filler, as codes start at 1; code 10 gives "Notebook".
constexpr std::array<const char*, 37> kChassisTypes = {
    "",
    "Outro",
    "Desconhecido",
    "Desktop",
    "Desktop compacto",
    "Pizza box",
    "Mini torre",
    "Torre",
    "Portátil",
    "Laptop",
    "Notebook",
    "Portátil de mão",
    "Docking station",
    "All-in-One",
    "Sub-notebook",
    "Compacto (space-saving)",
    "Lunch box",
    "Servidor",
    "Chassi de expansão",
    "Sub-chassi",
    "Expansão de barramento",
    "Periférico",
    "Gabinete RAID",
    "Servidor de rack",
    "PC selado",
    "Multi-sistema",
    "Compact PCI",
    "Advanced TCA",
    "Blade",
    "Gabinete de blades",
    "Tablet",
    "Conversível (2 em 1)",
    "Destacável (2 em 1)",
    "Gateway IoT",
    "PC embarcado",
    "Mini PC",
    "Stick PC",
};

constexpr std::string_view kControlKey = "SYSTEM\\CurrentControlSet\\Control";
constexpr std::string_view kSecureBootKey = "SYSTEM\\CurrentControlSet\\Control\\SecureBoot\\State";
// These values are used both for the firmware source's answer and for the PEFirmwareType registry
// value, which number the two modes alike.
constexpr std::uint64_t kFirmwareBIOS = 1;
constexpr std::uint64_t kFirmwareUEFI = 2;

// WMI dates read yyyymmddHHMMSS.ffffff±zzz; the report shows dd/mm/yyyy.
std::string biosDate(const std::string& release) {
    // The length check keeps substr from throwing on a short or empty text.
    // "20230415000000.000000+000" gives "15/04/2023".
    if (release.size() < 8) return "";
    return release.substr(6, 2) + "/" + release.substr(4, 2) + "/" + release.substr(0, 4);
}

}  // namespace

std::string chassisTypeName(std::int64_t code) {
    // The check is made on the signed value, so a negative code is turned away before the cast
    // could make it a huge index.
    if (code < 1 || code >= static_cast<std::int64_t>(kChassisTypes.size())) return "";
    return kChassisTypes[static_cast<size_t>(code)];
}

std::pair<std::string, std::string> firmwareMode(FirmwareSource& firmware, RegistrySource& registry) {
    std::uint64_t type = firmware.firmwareType();
    // Versions without GetFirmwareType leave the answer in the registry.
    if (type == 0) {
        // A failed read leaves the type at 0, which ends in the "desconhecido" answer below.
        auto pe = regInteger(registry, RegRoot::LocalMachine, kControlKey, "PEFirmwareType");
        type = pe.ok() ? *pe : 0;
    }
    if (type == kFirmwareBIOS) return {"BIOS legado (CSM)", "não se aplica (BIOS legado)"};
    if (type != kFirmwareUEFI) return {"", "desconhecido"};
    // openKey gives an error that tests true on failure. A key that cannot be opened is told apart
    // from one that opens but has no readable value, which gives "desconhecido" instead.
    if (registry.openKey(RegRoot::LocalMachine, kSecureBootKey))
        return {"UEFI", "desativado ou não suportado pelo firmware"};
    auto enabled = regInteger(registry, RegRoot::LocalMachine, kSecureBootKey, "UEFISecureBootEnabled");
    if (!enabled.ok()) return {"UEFI", "desconhecido"};
    return {"UEFI", *enabled == 1 ? "ativado" : "desativado"};
}

Error WindowsBoardCollector::Collect(const Context& ctx, Report& report) {
    BoardInfo& b = report.Board;
    // Kept aside so that a failed base board query does not stop the other three, which may still
    // identify the machine.
    Error boardError;
    std::vector<Win32BaseBoard> boards;
    if (Error err = wmiQuery(wmi_, ctx, "SELECT Manufacturer, Product, Version, SerialNumber FROM Win32_BaseBoard", boards))
        boardError = err.wrap("Win32_BaseBoard: ");
    else if (!boards.empty()) {
        b.Manufacturer = cleanWMI(boards[0].Manufacturer);
        b.Product = cleanWMI(boards[0].Product);
        b.Version = cleanWMI(boards[0].Version);
        b.Serial = cleanWMI(boards[0].SerialNumber);
    }

    std::vector<Win32ComputerSystemProduct> products;
    // The query must come first in the condition, since it fills the vector whose emptiness is
    // tested next. An error here is dropped and only leaves the system fields unset.
    if (!wmiQuery(wmi_, ctx, "SELECT Vendor, Name, Version, IdentifyingNumber, UUID FROM Win32_ComputerSystemProduct",
                  products) &&
        !products.empty()) {
        b.SystemVendor = cleanWMI(products[0].Vendor);
        b.SystemProduct = cleanWMI(products[0].Name);
        b.SystemVersion = cleanWMI(products[0].Version);
        b.SystemSerial = cleanWMI(products[0].IdentifyingNumber);
        b.SystemUUID = cleanWMI(products[0].UUID);
    }

    std::vector<Win32BIOS> bios;
    if (!wmiQuery(wmi_, ctx, "SELECT Manufacturer, SMBIOSBIOSVersion, ReleaseDate FROM Win32_BIOS", bios) && !bios.empty()) {
        b.BIOSVendor = cleanWMI(bios[0].Manufacturer);
        b.BIOSVersion = cleanWMI(bios[0].SMBIOSBIOSVersion);
        // A date too short to convert does not overwrite the field.
        if (std::string date = biosDate(bios[0].ReleaseDate); !date.empty()) b.BIOSDate = date;
    }

    std::vector<Win32SystemEnclosure> enclosures;
    // The third test guards front(), which must not be called on an empty vector. A code outside
    // the table stores an empty text.
    if (!wmiQuery(wmi_, ctx, "SELECT ChassisTypes FROM Win32_SystemEnclosure", enclosures) && !enclosures.empty() &&
        !enclosures[0].ChassisTypes.empty())
        b.ChassisType = chassisTypeName(enclosures[0].ChassisTypes.front());

    // The order in tie must match the pair: firmware mode first, Secure Boot second.
    std::tie(b.UEFI, b.SecureBoot) = firmwareMode(firmware_, registry_);

    // One of these four is enough for success, even if the base board query failed. The vendor,
    // version, serial and UUID fields do not count by themselves.
    if (!b.Manufacturer.empty() || !b.Product.empty() || !b.SystemProduct.empty() || !b.BIOSVersion.empty()) {
        b.Source = "WMI (Win32_BaseBoard, Win32_ComputerSystemProduct, Win32_BIOS) + registro";
        b.Status = "";
        return Error();
    }
    b.Status = "não disponível: WMI não retornou dados de placa-mãe/BIOS";
    // When the base board query worked but nothing useful came back, this is an empty error, so
    // the collector succeeds and only the status text tells of the gap.
    return boardError;
}

}  // namespace qv
