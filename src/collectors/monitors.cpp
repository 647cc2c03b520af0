/*
 * Builds the report's list of active screens from two WMI classes and the EDID blocks in the
 * registry. Collect reads the identity rows first, then the connection rows, and joins the two by
 * instance name. Each active row passes through monitorFrom, which starts from the parsed EDID and
 * lays the WMI texts over it or uses them to fill its gaps. A refused identity query or an empty
 * result still counts as success and is told by the status text.
 */
#include "collectors/monitors.h"

#include <map>

#include "base/text.h"
#include "base/utf16.h"
#include "collectors/edid.h"
#include "collectors/optional_query.h"

namespace qv {

namespace {

using Codes = std::vector<std::int32_t>;

struct WmiMonitorID {
    Text InstanceName;
    bool Active = false;
    Codes ManufacturerName, ProductCodeID, SerialNumberID, UserFriendlyName;
    std::uint16_t YearOfManufacture = 0;
};
constexpr auto wmiFields(WmiMonitorID*) {
    using T = WmiMonitorID;
    return std::tuple{wmiField("InstanceName", &T::InstanceName), wmiField("Active", &T::Active),
                      wmiField("ManufacturerName", &T::ManufacturerName),
                      wmiField("ProductCodeID", &T::ProductCodeID), wmiField("SerialNumberID", &T::SerialNumberID),
                      wmiField("UserFriendlyName", &T::UserFriendlyName),
                      wmiField("YearOfManufacture", &T::YearOfManufacture)};
}

struct WmiMonitorConnectionParams {
    Text InstanceName;
    std::uint32_t VideoOutputTechnology = 0;
};
// The SELECT in Collect names these same two columns, so a field added here has to be added there
// to be fetched.
constexpr auto wmiFields(WmiMonitorConnectionParams*) {
    using T = WmiMonitorConnectionParams;
    return std::tuple{wmiField("InstanceName", &T::InstanceName),
                      wmiField("VideoOutputTechnology", &T::VideoOutputTechnology)};
}

constexpr std::string_view kEnumKey = "SYSTEM\\CurrentControlSet\\Enum\\";
// Too large for a signed 32-bit integer, so the code stays unsigned from the WMI field to the
// switch in videoConnection.
constexpr std::uint32_t kInternalOther = 0x80000000;

// WMI names the instance after its device with a "_0" index behind it.
std::string_view deviceOfInstance(std::string_view instance) {
    // Only the last underscore can start the index, and only digits may follow it: "A_B_0" gives
    // "A_B", while "A_B" comes back whole.
    const size_t underscore = instance.rfind('_');
    if (underscore == std::string_view::npos || underscore == 0) return instance;
    for (char c : instance.substr(underscore + 1))
        if (c < '0' || c > '9') return instance;
    return instance.substr(0, underscore);
}

Monitor monitorFrom(const WmiMonitorID& row, RegistrySource& registry) {
    Monitor m;
    // A missing or unparsable EDID is no error: m keeps its defaults and the WMI row alone
    // describes the screen.
    if (auto edid = monitorEDID(registry, row.InstanceName)) {
        if (auto parsed = parseEDID(*edid); parsed.ok()) m = std::move(*parsed);
    }
    const std::string maker = utf16Field(row.ManufacturerName);
    const std::string serial = utf16Field(row.SerialNumberID);
    // WMI's model, serial and year replace those of the EDID, while manufacturer and product code
    // are taken from WMI only where the EDID left them empty.
    if (std::string friendly = utf16Field(row.UserFriendlyName); !friendly.empty()) m.Model = friendly;
    if (!maker.empty() && m.Manufacturer.empty()) m.Manufacturer = pnpVendorName(maker);
    // A serial of "0" counts as none, so it does not overwrite one found in the EDID.
    if (!serial.empty() && serial != "0") m.Serial = serial;
    if (row.YearOfManufacture != 0) m.Year = row.YearOfManufacture;
    // Joins the raw maker code, not the vendor name, to the product code: "ABC" and "1234" give
    // "ABC1234". This has to come before the next line, which falls back on it for the model.
    if (m.ProductCode.empty()) m.ProductCode = maker + utf16Field(row.ProductCodeID);
    if (m.Model.empty()) m.Model = m.ProductCode;
    m.Name = trimSpace(m.Manufacturer + " " + m.Model);
    m.Source = "WMI WmiMonitorID + EDID do registro";
    return m;
}

}  // namespace

std::string utf16Field(const std::vector<std::int32_t>& codes) {
    // WMI hands the UTF-16 units as integers; one out of that range is broken.
    std::u16string units;
    for (std::int32_t c : codes) {
        // The first zero ends the text, so padding behind it is dropped: 68, 69, 0, 0 gives "DE".
        if (c == 0) break;
        // The range is tested before the cast because narrowing would turn 0x10041 into a
        // plausible "A" (0x0041).
        units += c < 0 || c > 0xFFFF ? u'\uFFFD' : static_cast<char16_t>(c);
    }
    return trimSpace(fromUTF16(units));
}

std::optional<std::vector<std::uint8_t>> monitorEDID(RegistrySource& registry, std::string_view instanceName) {
    const std::string path =
        std::string(kEnumKey) + std::string(deviceOfInstance(instanceName)) + "\\Device Parameters";
    auto edid = regBinary(registry, RegRoot::LocalMachine, path, "EDID");
    if (!edid.ok()) return std::nullopt;
    return std::move(*edid);
}

std::pair<std::string, bool> videoConnection(std::uint32_t code) {
    switch (code) {
        case 0: return {"VGA", false};
        case 4: return {"DVI", false};
        case 5: return {"HDMI", false};
        case 6: return {"LVDS (tela interna)", true};
        case 10: return {"DisplayPort", false};
        case 11: return {"eDP (tela interna)", true};
        case 13: return {"UDI (tela interna)", true};
        case 15: return {"Miracast (sem fio)", false};
        case 16: return {"indireto (dock/USB)", false};
        case kInternalOther: return {"tela interna", true};
        default: return {"", false};
    }
}

// A missing class or a refused query shows only in the status; rows that
// cannot be decoded end the collector.
Error WindowsMonitorsCollector::Collect(const Context& ctx, Report& report) {
    PeripheralsSection& p = report.Peripherals;
    std::vector<WmiMonitorID> rows;
    OptionalQuery q = optionalWmiQuery(wmi_, ctx, kWmiRootWMI, "SELECT * FROM WmiMonitorID", rows);
    if (q.undecodable) return q.undecodable.wrap("WmiMonitorID: ");
    if (q.refused) {
        p.MonitorsStatus = "não disponível: WmiMonitorID não respondeu (" + q.refused.message() + ")";
        return Error();
    }

    std::vector<WmiMonitorConnectionParams> params;
    // A refusal of this second query is tolerated: params is then empty and the screens are listed
    // without a connection.
    q = optionalWmiQuery(wmi_, ctx, kWmiRootWMI,
                         "SELECT InstanceName, VideoOutputTechnology FROM WmiMonitorConnectionParams", params);
    if (q.undecodable) return q.undecodable.wrap("WmiMonitorConnectionParams: ");
    std::map<std::string, std::uint32_t, std::less<>> connections;
    for (const auto& c : params) connections[c.InstanceName] = c.VideoOutputTechnology;

    List<Monitor> monitors;
    for (const WmiMonitorID& row : rows) {
        if (!row.Active) continue;
        Monitor m = monitorFrom(row, registry_);
        // The lookup uses the full instance name with its index, unlike the registry path, which
        // needs the index removed.
        if (auto it = connections.find(row.InstanceName); it != connections.end())
            std::tie(m.Connection, m.Internal) = videoConnection(it->second);
        monitors.push_back(std::move(m));
    }
    // Reached both when WMI returned no rows and when none of them was active.
    if (monitors.empty()) {
        p.Monitors.setNull();
        p.MonitorsStatus = "nenhum monitor ativo detectado (acesso remoto ou VM)";
        return Error();
    }
    p.Monitors = std::move(monitors);
    p.MonitorsStatus = "";
    return Error();
}

}  // namespace qv
