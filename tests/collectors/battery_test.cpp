/*
 * Runs WindowsBatteryCollector on scripted WMI answers and checks the battery entries it leaves in
 * the report. The answers must be in place before Collect runs, loaded from a recording, from
 * inline text or row by row. Win32_Battery decides which batteries exist, and three root\WMI
 * queries then add capacities, maker data and cycle counts to them. Tests that expect success go
 * through collectBatteries; the one expecting an error calls the collector directly.
 */
#include "collectors/battery.h"

#include <gtest/gtest.h>

#include "collectors/recorded.h"
#include "support/fake_platform.h"

namespace qv {
namespace {

using namespace qv::testing;

// Answers are registered under the query text, so a change to the collector's column list has to
// be repeated here and in the inline recording further down.
constexpr const char* kBatteryQuery =
    "SELECT DeviceID, Name, EstimatedChargeRemaining, BatteryStatus, Chemistry FROM Win32_Battery";

Report collectBatteries(FakePlatform& p) {
    Report r = freshReport();
    Error err = WindowsBatteryCollector(p.wmi).Collect(noDeadline(), r);
    // EXPECT is needed here because a fatal ASSERT can only be used in functions returning void.
    EXPECT_FALSE(err) << err.message();
    return r;
}

TEST(WindowsBatteryCollector, NotebookBatteryWithCapacities) {
    FakePlatform p;
    loadWmi(p.wmi, "notebook.wmi");
    Report r = collectBatteries(p);

    EXPECT_EQ(r.Peripherals.BatteriesStatus, "");
    ASSERT_EQ(r.Peripherals.Batteries.size(), 1u);
    const Battery& b = r.Peripherals.Batteries[0];
    EXPECT_EQ(b.Name, "1234NBX-BAT0") << "a blank Name gives way to the trimmed DeviceID";
    EXPECT_EQ(b.Serial, "1234NBX-BAT0") << "the static data's serial is a placeholder";
    EXPECT_EQ(b.Manufacturer, "Celulas Exemplo");
    EXPECT_EQ(b.Model, "NBX 4C 48Wh");
    EXPECT_EQ(b.Technology, "Li-ion");
    EXPECT_EQ(b.Status, "na tomada");
    EXPECT_DOUBLE_EQ(b.ChargePercent, 87);
    EXPECT_DOUBLE_EQ(b.DesignCapacityWh, 48.0);
    EXPECT_DOUBLE_EQ(b.FullCapacityWh, 41.3);
    // 41.3 / 48.0 is 0.8604, which gives 86.0.
    EXPECT_DOUBLE_EQ(b.HealthPercent, 86.0) << "from the rounded watt-hours";
    EXPECT_EQ(b.CycleCount, 312);
    EXPECT_EQ(b.Source, "WMI Win32_Battery + BatteryStaticData");
}

TEST(WindowsBatteryCollector, WithoutAdministratorRights) {
    FakePlatform p;
    loadWmi(p.wmi, "notebook.wmi");
    // These failures override two answers just loaded from the recording, so they must come after
    // loadWmi.
    p.wmi.fail(kWmiRootWMI, "SELECT * FROM BatteryStaticData", "0x80041003");
    p.wmi.fail(kWmiRootWMI, "SELECT * FROM BatteryCycleCount", "0x80041003");
    Report r = collectBatteries(p);

    EXPECT_EQ(r.Peripherals.BatteriesStatus, "capacidade e ciclos: não disponível (requer permissão elevada)");
    ASSERT_EQ(r.Peripherals.Batteries.size(), 1u);
    const Battery& b = r.Peripherals.Batteries[0];
    // The full charge comes from a query that still answers, so it survives. Health needs the
    // design capacity as well and stays at 0, which here means unknown.
    EXPECT_DOUBLE_EQ(b.FullCapacityWh, 41.3);
    EXPECT_DOUBLE_EQ(b.DesignCapacityWh, 0);
    EXPECT_DOUBLE_EQ(b.HealthPercent, 0);
    EXPECT_EQ(b.CycleCount, 0);
    EXPECT_EQ(b.Manufacturer, "");
    EXPECT_EQ(b.Source, "WMI Win32_Battery");
}

TEST(WindowsBatteryCollector, PairsRootWmiRowsByPosition) {
    FakePlatform p;
    // The row counts differ on purpose: two batteries, two full-charge rows, but one static row
    // and one cycle row. Rows are matched by their order alone, so the second battery gets a full
    // charge of 20000 / 1000 = 20 Wh and nothing else.
    loadWmiText(p.wmi, R"(
query root\cimv2 SELECT DeviceID, Name, EstimatedChargeRemaining, BatteryStatus, Chemistry FROM Win32_Battery
row
DeviceID = "BAT0"
Name = " Principal "
BatteryStatus = 10
Chemistry = 2
row
DeviceID = "BAT1"
Name = "Secundária"
BatteryStatus = 11
Chemistry = 8
query root\WMI SELECT * FROM BatteryStaticData
row
InstanceName = "ACPI\\PNP0C0A\\2_0"
ManufactureName = "Primeira"
SerialNumber = "SN-1"
DesignedCapacity = 50000
query root\WMI SELECT * FROM BatteryFullChargedCapacity
row
FullChargedCapacity = 52340
row
FullChargedCapacity = 20000
query root\WMI SELECT * FROM BatteryCycleCount
row
CycleCount = 0
)");
    Report r = collectBatteries(p);
    ASSERT_EQ(r.Peripherals.Batteries.size(), 2u);
    const Battery& first = r.Peripherals.Batteries[0];
    EXPECT_EQ(first.Name, "Principal");
    EXPECT_EQ(first.Serial, "SN-1");
    EXPECT_EQ(first.Status, "") << "code 10 has no text";
    EXPECT_EQ(first.Technology, "") << "code 2 has no text";
    // 52340 / 50000 would be about 104.7%.
    EXPECT_DOUBLE_EQ(first.HealthPercent, 100) << "a full charge above the design capacity is capped";
    EXPECT_EQ(first.CycleCount, 0);
    const Battery& second = r.Peripherals.Batteries[1];
    EXPECT_EQ(second.Status, "parcialmente carregada");
    EXPECT_EQ(second.Technology, "Li-Polymer");
    EXPECT_EQ(second.Manufacturer, "");
    EXPECT_DOUBLE_EQ(second.DesignCapacityWh, 0);
    EXPECT_DOUBLE_EQ(second.FullCapacityWh, 20);
    EXPECT_DOUBLE_EQ(second.HealthPercent, 0);
    // BatteryStaticData is named as a source only for a battery that received a row from it; the
    // full-charge figure alone does not add it.
    EXPECT_EQ(second.Source, "WMI Win32_Battery");
}

TEST(WindowsBatteryCollector, StatusAndChemistryTables) {
    const std::pair<u32, const char*> statuses[] = {
        {1, "descarregando (na bateria)"}, {2, "na tomada"}, {3, "carregada"}, {4, "baixa"}, {5, "crítica"},
        {6, "carregando"}, {9, "carregando"}, {10, ""}, {11, "parcialmente carregada"}, {0, ""}, {12, ""}};
    const std::pair<u32, const char*> chemistries[] = {{1, ""}, {3, "Chumbo-ácido"}, {4, "NiCd"}, {5, "NiMH"},
                                                       {6, "Li-ion"}, {7, "Zinco-ar"}, {9, ""}};
    FakePlatform p;
    // Empty answers keep the root\WMI side out of the way, so the rows below are judged by their
    // codes only.
    for (const char* q : {"SELECT * FROM BatteryStaticData", "SELECT * FROM BatteryFullChargedCapacity",
                          "SELECT * FROM BatteryCycleCount"})
        p.wmi.add(kWmiRootWMI, q, {});
    // Each code gets a battery of its own with just one column set, 11 for the statuses and then 7
    // for the chemistries.
    std::vector<WmiRow> rows;
    for (auto [code, text] : statuses) {
        WmiRow row;
        // One table is sent as signed integers and the other as unsigned, so both kinds must
        // decode.
        row.set("BatteryStatus", WmiValue::ofInt(code));
        rows.push_back(row);
    }
    for (auto [code, text] : chemistries) {
        WmiRow row;
        row.set("Chemistry", WmiValue::ofUInt(code));
        rows.push_back(row);
    }
    p.wmi.add(kWmiCimv2, kBatteryQuery, rows);
    Report r = collectBatteries(p);
    ASSERT_EQ(r.Peripherals.Batteries.size(), std::size(statuses) + std::size(chemistries));
    // The index runs on through both loops, which therefore have to follow the order in which the
    // rows were added.
    size_t i = 0;
    for (auto [code, text] : statuses) EXPECT_EQ(r.Peripherals.Batteries[i++].Status, text) << code;
    for (auto [code, text] : chemistries) EXPECT_EQ(r.Peripherals.Batteries[i++].Technology, text) << code;
}

TEST(WindowsBatteryCollector, DesktopHasNoList) {
    FakePlatform p;
    loadWmi(p.wmi, "desktop.wmi");
    Report r = collectBatteries(p);
    // The list must be null, not merely empty: no battery was found, and the status text says why.
    EXPECT_TRUE(r.Peripherals.Batteries.isNull());
    EXPECT_EQ(r.Peripherals.BatteriesStatus, "nenhuma bateria (computador de mesa ou servidor)");
    EXPECT_TRUE(p.wmi.asked().size() == 1) << "no root\\WMI query without a battery";
}

TEST(WindowsBatteryCollector, UndecodableCapacitiesEndTheCollector) {
    FakePlatform p;
    loadWmi(p.wmi, "notebook.wmi");
    // Replaces only the cycle answer of the recording with text where a number belongs. Unlike a
    // refused query, an answer that cannot be decoded is returned as an error.
    loadWmiText(p.wmi, "query root\\WMI SELECT * FROM BatteryCycleCount\nrow\nCycleCount = \"muitos\"\n");
    Report r = freshReport();
    Error err = WindowsBatteryCollector(p.wmi).Collect(noDeadline(), r);
    // Only the start of the message is compared, leaving the decoder's own wording after it free
    // to change.
    EXPECT_EQ(err.message().rfind("BatteryCycleCount: falha ao decodificar resposta do WMI: ", 0), 0u) << err.message();
    // The status is still the one from the fresh report, so the collector stopped before settling
    // it.
    EXPECT_EQ(r.Peripherals.BatteriesStatus, kNotCollected);
}

}  // namespace
}  // namespace qv
