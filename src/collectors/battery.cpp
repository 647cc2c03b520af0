/*
 * Fills the battery part of the peripherals section from Win32_Battery, then adds maker, capacity
 * and cycle data from three optional root\WMI classes. The main query runs first and settles
 * whether there is anything to report; the optional ones run only when it returned at least one
 * row. Their answers are gathered in one Capacities object, and batteryFrom merges each battery
 * with the entries at the same index. The report's list is assigned only after every row has been
 * merged.
 */
#include "collectors/battery.h"

#include <algorithm>

#include "base/text.h"
#include "collect/numbers.h"
#include "collectors/optional_query.h"

namespace qv {

namespace {

using u16 = std::uint16_t;

struct Win32Battery {
    Text DeviceID, Name;
    u16 EstimatedChargeRemaining = 0, BatteryStatus = 0, Chemistry = 0;
};
// The pointer parameter is never read; its type alone selects the overload for this row. A new
// column needs a member, an entry here and a place in the SELECT list in Collect.
constexpr auto wmiFields(Win32Battery*) {
    using T = Win32Battery;
    return std::tuple{wmiField("DeviceID", &T::DeviceID), wmiField("Name", &T::Name),
                      wmiField("EstimatedChargeRemaining", &T::EstimatedChargeRemaining),
                      wmiField("BatteryStatus", &T::BatteryStatus), wmiField("Chemistry", &T::Chemistry)};
}

struct BatteryStaticData {
    Text InstanceName, ManufactureName, DeviceName, SerialNumber;
    u32 DesignedCapacity = 0;
};
constexpr auto wmiFields(BatteryStaticData*) {
    using T = BatteryStaticData;
    return std::tuple{wmiField("InstanceName", &T::InstanceName), wmiField("ManufactureName", &T::ManufactureName),
                      wmiField("DeviceName", &T::DeviceName), wmiField("SerialNumber", &T::SerialNumber),
                      wmiField("DesignedCapacity", &T::DesignedCapacity)};
}

struct BatteryFullCharged {
    Text InstanceName;
    u32 FullChargedCapacity = 0;
};
constexpr auto wmiFields(BatteryFullCharged*) {
    return std::tuple{wmiField("InstanceName", &BatteryFullCharged::InstanceName),
                      wmiField("FullChargedCapacity", &BatteryFullCharged::FullChargedCapacity)};
}

struct BatteryCycleCount {
    Text InstanceName;
    u32 CycleCount = 0;
};
constexpr auto wmiFields(BatteryCycleCount*) {
    return std::tuple{wmiField("InstanceName", &BatteryCycleCount::InstanceName),
                      wmiField("CycleCount", &BatteryCycleCount::CycleCount)};
}

// Codes not listed, including the 0 of a property that was never filled, give an empty text rather
// than a guess.
std::string chemistryName(u16 code) {
    switch (code) {
    case 3: return "Chumbo-ácido";
    case 4: return "NiCd";
    case 5: return "NiMH";
    case 6: return "Li-ion";
    case 7: return "Zinco-ar";
    case 8: return "Li-Polymer";
    default: return "";
    }
}

// Codes 6 to 9 are all variants of charging and share one text; 10 and other unlisted codes give
// an empty one.
std::string statusName(u16 code) {
    switch (code) {
    case 1: return "descarregando (na bateria)";
    case 2: return "na tomada";
    case 3: return "carregada";
    case 4: return "baixa";
    case 5: return "crítica";
    case 6: case 7: case 8: case 9: return "carregando";
    case 11: return "parcialmente carregada";
    default: return "";
    }
}

// Dividing by 1000.0 keeps the fraction until round1 sees it: 48840 mWh reaches it as 48.84, where
// integer division would have given 48.
double wattHours(u32 milliwattHours) { return round1(milliwattHours / 1000.0); }

// Any of the three vectors may be empty or shorter than the battery list, so an index must be
// checked against each one separately. The flag records a refusal of BatteryStaticData alone.
struct Capacities {
    std::vector<BatteryStaticData> statics;
    std::vector<BatteryFullCharged> full;
    std::vector<BatteryCycleCount> cycles;
    bool staticRefused = false;
};

// A refused query is no error here: its vector simply adds nothing and the next query still runs.
// An undecodable answer stops at once, and the prefix tells which class it came from.
Error loadCapacities(WmiSource& wmi, const Context& ctx, Capacities& c) {
    OptionalQuery q = optionalWmiQuery(wmi, ctx, kWmiRootWMI, "SELECT * FROM BatteryStaticData", c.statics);
    if (q.undecodable) return q.undecodable.wrap("BatteryStaticData: ");
    // Must be read before q is assigned again by the next query.
    c.staticRefused = static_cast<bool>(q.refused);
    q = optionalWmiQuery(wmi, ctx, kWmiRootWMI, "SELECT * FROM BatteryFullChargedCapacity", c.full);
    if (q.undecodable) return q.undecodable.wrap("BatteryFullChargedCapacity: ");
    q = optionalWmiQuery(wmi, ctx, kWmiRootWMI, "SELECT * FROM BatteryCycleCount", c.cycles);
    if (q.undecodable) return q.undecodable.wrap("BatteryCycleCount: ");
    return Error();
}

// The root\WMI rows carry no key shared with Win32_Battery, so they are
// paired with the batteries by position.
Battery batteryFrom(const Win32Battery& row, size_t i, const Capacities& c) {
    Battery b;
    b.Source = "WMI Win32_Battery";
    b.Name = trimSpace(row.Name);
    if (b.Name.empty()) b.Name = trimSpace(row.DeviceID);
    // The device id stands in as the serial until a static row supplies a non-empty one.
    b.Serial = cleanWMI(row.DeviceID);
    b.Technology = chemistryName(row.Chemistry);
    b.Status = statusName(row.BatteryStatus);
    b.ChargePercent = row.EstimatedChargeRemaining;
    if (i < c.statics.size()) {
        const BatteryStaticData& s = c.statics[i];
        b.Manufacturer = trimSpace(s.ManufactureName);
        b.Model = trimSpace(s.DeviceName);
        if (std::string serial = cleanWMI(s.SerialNumber); !serial.empty()) b.Serial = serial;
        b.DesignCapacityWh = wattHours(s.DesignedCapacity);
        b.Source += " + BatteryStaticData";
    }
    if (i < c.full.size()) b.FullCapacityWh = wattHours(c.full[i].FullChargedCapacity);
    // A count of zero is not copied, so the field keeps its initial value.
    if (i < c.cycles.size() && c.cycles[i].CycleCount != 0) b.CycleCount = c.cycles[i].CycleCount;
    // Both capacities must be positive, which also rules out a division by zero. A design of 50 Wh
    // and a full charge of 42 Wh give 84; a full charge of 52 Wh would give 104 and is capped at
    // 100.
    if (b.DesignCapacityWh > 0 && b.FullCapacityWh > 0)
        b.HealthPercent = round1(std::min(b.FullCapacityWh / b.DesignCapacityWh * 100, 100.0));
    return b;
}

}  // namespace

// Missing data only shows in the status texts; only an undecodable answer ends the collector.
Error WindowsBatteryCollector::Collect(const Context& ctx, Report& report) {
    PeripheralsSection& p = report.Peripherals;
    std::vector<Win32Battery> rows;
    if (Error err = wmiQuery(wmi_, ctx,
                             "SELECT DeviceID, Name, EstimatedChargeRemaining, BatteryStatus, Chemistry "
                             "FROM Win32_Battery",
                             rows)) {
        p.BatteriesStatus = "não disponível: falha ao consultar WMI (" + err.message() + ")";
        return Error();
    }
    if (rows.empty()) {
        p.Batteries.setNull();
        p.BatteriesStatus = "nenhuma bateria (computador de mesa ou servidor)";
        return Error();
    }
    Capacities capacities;
    // Returns before the section is written, so an undecodable answer leaves the battery list and
    // its status as they were.
    if (Error err = loadCapacities(wmi_, ctx, capacities)) return err;
    List<Battery> batteries;
    for (size_t i = 0; i < rows.size(); ++i) batteries.push_back(batteryFrom(rows[i], i, capacities));
    p.Batteries = std::move(batteries);
    p.BatteriesStatus = capacities.staticRefused ? "capacidade e ciclos: não disponível (requer permissão elevada)" : "";
    return Error();
}

}  // namespace qv
