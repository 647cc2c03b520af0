/*
 * Builds one disk entry for each Win32_DiskDrive row and overlays it with data from three optional
 * classes. loadSupplements runs once, before any row is merged, and indexes the answers in maps:
 * by disk number for the storage classes, by device path for failure predictions. The order of
 * steps in diskFrom sets the precedence, as later sources replace earlier values or fill those
 * still empty. A refused supplement only leaves its map empty, while a failed main query or an
 * undecodable supplement ends the collector with an error.
 */
#include "collectors/disks.h"

#include <array>
#include <map>

#include "base/text.h"
#include "collectors/optional_query.h"

namespace qv {

namespace {

using u8 = std::uint8_t;
using u16 = std::uint16_t;

// Index and PNPDeviceID are the two keys that link a drive to the supplements.
struct Win32DiskDrive {
    Text DeviceID, PNPDeviceID, Model, Manufacturer, SerialNumber, FirmwareRevision, InterfaceType, MediaType, Status;
    u64 Size = 0;
    u32 Index = 0;
};
constexpr auto wmiFields(Win32DiskDrive*) {
    using T = Win32DiskDrive;
    return std::tuple{wmiField("DeviceID", &T::DeviceID), wmiField("PNPDeviceID", &T::PNPDeviceID),
                      wmiField("Model", &T::Model), wmiField("Manufacturer", &T::Manufacturer),
                      wmiField("SerialNumber", &T::SerialNumber), wmiField("FirmwareRevision", &T::FirmwareRevision),
                      wmiField("InterfaceType", &T::InterfaceType), wmiField("MediaType", &T::MediaType),
                      wmiField("Status", &T::Status), wmiField("Size", &T::Size), wmiField("Index", &T::Index)};
}

// DeviceId is text here, while the matching Index of Win32_DiskDrive is a number; diskFrom
// converts the number before looking it up.
struct MsftPhysicalDisk {
    Text DeviceId, FriendlyName, SerialNumber, FirmwareVersion;
    u16 MediaType = 0, BusType = 0, HealthStatus = 0;
    u64 Size = 0;
    u32 SpindleSpeed = 0;
};
constexpr auto wmiFields(MsftPhysicalDisk*) {
    using T = MsftPhysicalDisk;
    return std::tuple{wmiField("DeviceId", &T::DeviceId), wmiField("FriendlyName", &T::FriendlyName),
                      wmiField("SerialNumber", &T::SerialNumber), wmiField("FirmwareVersion", &T::FirmwareVersion),
                      wmiField("MediaType", &T::MediaType), wmiField("BusType", &T::BusType),
                      wmiField("HealthStatus", &T::HealthStatus), wmiField("Size", &T::Size),
                      wmiField("SpindleSpeed", &T::SpindleSpeed)};
}

struct MsftReliabilityCounter {
    Text DeviceId;
    u8 Temperature = 0;
    u64 PowerOnHours = 0;
    u8 Wear = 0;
};
constexpr auto wmiFields(MsftReliabilityCounter*) {
    using T = MsftReliabilityCounter;
    return std::tuple{wmiField("DeviceId", &T::DeviceId), wmiField("Temperature", &T::Temperature),
                      wmiField("PowerOnHours", &T::PowerOnHours), wmiField("Wear", &T::Wear)};
}

struct FailurePredictStatus {
    Text InstanceName;
    bool PredictFailure = false;
};
constexpr auto wmiFields(FailurePredictStatus*) {
    return std::tuple{wmiField("InstanceName", &FailurePredictStatus::InstanceName),
                      wmiField("PredictFailure", &FailurePredictStatus::PredictFailure)};
}

// MSFT_PhysicalDisk.BusType; empty for codes outside the table.
std::string busTypeName(u16 code) {
    // The position is the bus code, so the order must not change: 11 gives "SATA" and 17 gives
    // "NVMe".
    static constexpr std::array<const char*, 19> names = {
        "",    "SCSI",  "ATAPI", "ATA", "IEEE 1394", "SSA", "Fibre Channel", "USB", "RAID", "iSCSI",
        "SAS", "SATA",  "SD",    "MMC", "Virtual", "File-backed virtual", "Storage Spaces", "NVMe", "SCM",
    };
    return code < names.size() ? names[code] : "";
}

// These two must agree with the positions of "USB" and "NVMe" in the table above.
constexpr u16 kBusUSB = 7;
constexpr u16 kBusNVMe = 17;

// The bus is tested before the media type, so an NVMe drive that reports code 4 is called "NVMe"
// and not "SSD". An empty result lets diskFrom fall back on the interface and model name.
std::string mediaTypeName(const MsftPhysicalDisk& d) {
    if (d.BusType == kBusNVMe) return "NVMe";
    switch (d.MediaType) {
    case 3: return "HDD";
    case 4: return "SSD";
    case 5: return "SCM";
    default: return "";
    }
}

// An unlisted code gives an empty text, which leaves room for the SMART prediction or the drive's
// own status.
std::string healthName(u16 code) {
    switch (code) {
    case 0: return "OK (saudável)";
    case 1: return "ATENÇÃO (aviso do sistema)";
    case 2: return "FALHA (não saudável)";
    default: return "";
    }
}

// The first two maps are keyed by the disk number as text. A drive absent from a map simply goes
// without that data.
struct Supplements {
    std::map<std::string, MsftPhysicalDisk> physical;
    std::map<std::string, MsftReliabilityCounter> reliability;
    std::map<std::string, bool> predictions;  // by upper-case device instance path
    bool reliabilityRefused = false;
};

// Stops at the first undecodable answer, with the class name in front of the error. Refused
// queries are passed over.
Error loadSupplements(WmiSource& wmi, const Context& ctx, Supplements& s) {
    std::vector<MsftPhysicalDisk> physical;
    OptionalQuery q = optionalWmiQuery(wmi, ctx, kWmiStorage, "SELECT * FROM MSFT_PhysicalDisk", physical);
    if (q.undecodable) return q.undecodable.wrap("MSFT_PhysicalDisk: ");
    // If two rows share an id, the last one wins; the same holds for the other two maps.
    for (auto& d : physical) s.physical[d.DeviceId] = d;

    std::vector<MsftReliabilityCounter> counters;
    q = optionalWmiQuery(wmi, ctx, kWmiStorage, "SELECT * FROM MSFT_StorageReliabilityCounter", counters);
    if (q.undecodable) return q.undecodable.wrap("MSFT_StorageReliabilityCounter: ");
    // Saved now because the next query overwrites q. It later explains missing temperature, hours
    // and wear.
    s.reliabilityRefused = static_cast<bool>(q.refused);
    for (auto& c : counters) s.reliability[c.DeviceId] = c;

    std::vector<FailurePredictStatus> predictions;
    q = optionalWmiQuery(wmi, ctx, kWmiRootWMI, "SELECT * FROM MSStorageDriver_FailurePredictStatus", predictions);
    if (q.undecodable) return q.undecodable.wrap("MSStorageDriver_FailurePredictStatus: ");
    // Instance names are the drive's PnP id with an instance suffix "_0".
    for (auto& p : predictions) {
        std::string name = p.InstanceName;
        // Only this exact suffix is removed, so that "DISK&X\1_0" becomes "DISK&X\1" and equals
        // the drive's own id.
        if (endsWith(name, "_0")) name.resize(name.size() - 2);
        // Map lookups are case-sensitive, so both this key and the drive's id are upper-cased.
        s.predictions[toUpperASCII(name)] = p.PredictFailure;
    }
    return Error();
}

PhysicalDisk diskFrom(const Win32DiskDrive& row, const Supplements& s) {
    PhysicalDisk d;
    d.Source = "WMI Win32_DiskDrive";
    d.Name = row.DeviceID;
    d.Model = cleanWMI(row.Model);
    d.Vendor = cleanWMI(row.Manufacturer);
    d.Serial = cleanWMI(row.SerialNumber);
    d.Firmware = cleanWMI(row.FirmwareRevision);
    // Upper-cased here, but the "NVMe" set further down keeps its mixed case, which the type test
    // relies on.
    d.Interface = toUpperASCII(cleanWMI(row.InterfaceType));
    d.SizeBytes = row.Size;
    d.Removable = containsFold(row.MediaType, "removable") || containsFold(row.MediaType, "external");
    const std::string pnp = toUpperASCII(row.PNPDeviceID);
    // NVMe drives behind the inbox driver present themselves as SCSI.
    if (equalFoldASCII(row.InterfaceType, "SCSI") && pnp.find("NVME") != std::string::npos) d.Interface = "NVMe";

    // Index 1 becomes "1", the form in which the storage classes give their DeviceId.
    const std::string index = std::to_string(row.Index);
    if (auto it = s.physical.find(index); it != s.physical.end()) {
        const MsftPhysicalDisk& p = it->second;
        d.Source += " + MSFT_PhysicalDisk";
        // Values from the storage class replace the earlier ones only when they hold something, so
        // a blank serial, blank firmware or zero size loses nothing.
        if (std::string serial = cleanWMI(p.SerialNumber); !serial.empty()) d.Serial = serial;
        if (std::string firmware = cleanWMI(p.FirmwareVersion); !firmware.empty()) d.Firmware = firmware;
        if (p.Size != 0) d.SizeBytes = p.Size;
        if (std::string bus = busTypeName(p.BusType); !bus.empty()) d.Interface = bus;
        d.Type = mediaTypeName(p);
        // Can only turn the flag on; a drive already marked removable by its media type stays so
        // on any bus.
        if (p.BusType == kBusUSB) d.Removable = true;
        d.Health = healthName(p.HealthStatus);
    }
    // Reached with no storage row or an unlisted media code. The interface may already say "NVMe"
    // from the PnP id check, so such a drive is typed correctly even without a storage row.
    if (d.Type.empty()) {
        if (d.Interface == "NVMe") d.Type = "NVMe";
        else if (toUpperASCII(d.Model).find("SSD") != std::string::npos) d.Type = "SSD";
        else d.Type = "HDD/SSD (não identificado)";
    }

    if (auto it = s.reliability.find(index); it != s.reliability.end()) {
        d.TemperatureC = it->second.Temperature;
        d.PowerOnHours = static_cast<i64>(it->second.PowerOnHours);
        d.WearPercent = it->second.Wear;
    }

    // A predicted failure overrides any health text, even "OK (saudável)". A prediction of no
    // failure only fills an empty one, and the drive's own Status is used only when there is no
    // prediction row and still no text.
    if (auto it = s.predictions.find(pnp); it != s.predictions.end()) {
        if (it->second) d.Health = "FALHA prevista (SMART)";
        else if (d.Health.empty()) d.Health = "OK (SMART sem previsão de falha)";
    } else if (d.Health.empty() && !row.Status.empty()) {
        d.Health = row.Status;
    }

    // A temperature of 0 is taken as not read, so the note about permission appears only on drives
    // without a reading.
    if (s.reliabilityRefused && d.TemperatureC == 0)
        d.SmartStatus = "temperatura/horas/desgaste: não disponível (requer permissão elevada)";
    return d;
}

}  // namespace

Error WindowsDisksCollector::Collect(const Context& ctx, Report& report) {
    StorageInfo& storage = report.Storage;
    std::vector<Win32DiskDrive> drives;
    if (Error err = wmiQuery(wmi_, ctx, "SELECT * FROM Win32_DiskDrive", drives)) {
        // The failure is told twice: as a status text in the report and as the returned error.
        storage.DisksStatus = "não disponível: falha ao consultar WMI (" + err.message() + ")";
        return err.wrap("Win32_DiskDrive: ");
    }
    Supplements supplements;
    // Nothing has been written to the storage section yet, so an error here leaves it as it was.
    if (Error err = loadSupplements(wmi_, ctx, supplements)) return err;

    List<PhysicalDisk> disks;
    for (const Win32DiskDrive& row : drives) disks.push_back(diskFrom(row, supplements));
    if (disks.empty()) {
        storage.DisksStatus = "nenhum disco físico informado pelo WMI";
        // Turns a null list into an empty one; a list that is not null keeps its contents.
        if (storage.Disks.isNull()) storage.Disks.setEmpty();
        return Error();
    }
    storage.Disks = std::move(disks);
    // Clears any status left from before, since the list is now filled.
    storage.DisksStatus = "";
    return Error();
}

}  // namespace qv
