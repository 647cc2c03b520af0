/*
 * Runs analyzeUpgrades on hand-filled reports and checks the platform it picks and the items it
 * stores in the same Report. A virtual guest gets one explanatory item; other machines get four,
 * always as memory, storage, processor and graphics, and the tests index them by that order. A
 * repeat must replace the items, which is checked through the JSON of the whole report.
 */
#include <gtest/gtest.h>

#include "analysis/analysis.h"
#include "analysis/report_json.h"
#include "support/level_print.h"

namespace qv {
namespace {

TEST(AnalyzeUpgrades, VirtualMachineGetsOneItem) {
    Report r = NewReport("quorvex", "test");
    r.System.Virtualization = "VirtualBox (guest)";
    // A chassis type is given to show that the virtual machine check wins over it.
    r.Board.ChassisType = "Notebook";
    // A null slot list must come out as a set one, even on the virtual machine path.
    r.Upgrades.Slots.setNull();
    analyzeUpgrades(r);
    EXPECT_EQ(r.Upgrades.Platform, "máquina virtual");
    EXPECT_EQ(r.Upgrades.Disclaimer,
              "Análise automática a partir do que o hardware e o firmware informam. Confirme no manual ou no site do "
              "fabricante antes de comprar peças, principalmente processador e memória.");
    EXPECT_FALSE(r.Upgrades.Slots.isNull());
    ASSERT_EQ(r.Upgrades.Items.size(), 1u);
    const UpgradeItem& item = r.Upgrades.Items[0];
    EXPECT_EQ(item.Area, "Máquina virtual");
    EXPECT_EQ(item.Verdict, "configurável no hypervisor");
    EXPECT_EQ(item.Level, Level::Unknown);
    EXPECT_EQ(item.Summary,
              "Este sistema roda numa máquina virtual: memória, disco e processadores são definidos nas configurações "
              "do hypervisor, não por peças físicas.");
    ASSERT_EQ(item.Facts.size(), 1u);
    EXPECT_EQ(item.Facts[0].Label, "Virtualização");
    EXPECT_EQ(item.Facts[0].Value, "VirtualBox (guest)");
    // Advice and links stay null in this item, unlike in the four hardware items, where they are
    // set even if empty.
    EXPECT_TRUE(item.Advice.isNull());
    EXPECT_TRUE(item.Links.isNull());
}

TEST(AnalyzeUpgrades, FourItemsInOrderWithSetLists) {
    Report r = NewReport("quorvex", "test");  // nothing collected at all
    analyzeUpgrades(r);
    // With no chassis type known, the platform falls back to desktop.
    EXPECT_EQ(r.Upgrades.Platform, "desktop");
    ASSERT_EQ(r.Upgrades.Items.size(), 4u);
    const char* areas[] = {"Memória RAM", "Armazenamento", "Processador", "Placa de vídeo"};
    const char* verdicts[] = {"verificar", "verificar", "verificar", "provável"};
    for (size_t i = 0; i < 4; ++i) {
        const UpgradeItem& item = r.Upgrades.Items[i];
        EXPECT_EQ(item.Area, areas[i]);
        EXPECT_EQ(item.Verdict, verdicts[i]) << areas[i];
        EXPECT_FALSE(item.Facts.isNull()) << areas[i];
        EXPECT_FALSE(item.Advice.isNull()) << areas[i];
        EXPECT_FALSE(item.Links.isNull()) << areas[i];
    }
    // The memory status that NewReport sets is carried into the summary as the reason.
    EXPECT_EQ(r.Upgrades.Items[0].Summary, "Não foi possível ler os pentes de memória: não coletado nesta versão");
}

TEST(AnalyzeUpgrades, PlatformReachesTheBuilders) {
    Report r = NewReport("quorvex", "test");
    r.CPU.Model = "Intel(R) Core(TM) i5-8400";
    // The platform must be worked out before the items are built: as a mini PC, graphics goes from
    // "provável" to "geralmente não".
    r.Board.ChassisType = "Mini PC";
    analyzeUpgrades(r);
    EXPECT_EQ(r.Upgrades.Items[2].Verdict, "geralmente soldado");
    EXPECT_EQ(r.Upgrades.Items[3].Verdict, "geralmente não");
}

TEST(AnalyzeUpgrades, SecondPassReplacesItems) {
    Report r = NewReport("quorvex", "test");
    r.CPU.Model = "AMD Ryzen 5 5600X 6-Core Processor";
    MemoryModule m;
    // Widened before the shift, because 8 << 30 is 2^33 and does not fit in 32 bits.
    m.CapacityBytes = u64{8} << 30;
    m.Type = "DDR4";
    r.Memory.Modules.push_back(m);
    r.Memory.SlotsTotal = 4;
    analyzeUpgrades(r);
    const std::string first = test::reportJSON(r);
    analyzeUpgrades(r);
    EXPECT_EQ(test::reportJSON(r), first);

    // A machine that turns out to be virtual on the next pass loses its four items.
    r.System.Virtualization = "QEMU/KVM (guest)";
    // The count falls from 4 to 1, so items of the earlier pass do not linger.
    analyzeUpgrades(r);
    EXPECT_EQ(r.Upgrades.Items.size(), 1u);
}

}  // namespace
}  // namespace qv
