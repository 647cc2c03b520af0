/*
 * Fills a fresh Report by hand, passes it to storageUpgrade and compares the returned item with
 * exact Portuguese text, so any change of wording or of fact order fails here. Facts come in a
 * fixed order, internal disks, then SATA, then M.2, and several tests index them by that position.
 * The machine name matters too: it feeds the search link, which appears only when the verdict asks
 * the user to check. Each test builds its own report, so no state passes between tests.
 */
#include <gtest/gtest.h>

#include "analysis/rules.h"
#include "support/level_print.h"

namespace qv {
namespace {

// Fields not set here keep their PhysicalDisk defaults. Leaving removable false is not enough to
// make a disk internal: a USB disk built this way is still left out of the internal count.
PhysicalDisk disk(const char* type, const char* iface, bool removable = false) {
    PhysicalDisk d;
    d.Model = "Disk";
    d.Type = type;
    d.Interface = iface;
    d.Removable = removable;
    return d;
}

SystemSlot slot(const char* kind, bool available) {
    SystemSlot s;
    s.Kind = kind;
    s.Available = available;
    return s;
}

// Flattening to pairs lets one comparison cover labels, values, order and count, and gives gtest a
// type it can print on failure.
std::vector<std::pair<std::string, std::string>> facts(const UpgradeItem& item) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const UpgradeFact& f : item.Facts) out.emplace_back(f.Label, f.Value);
    return out;
}

// Both an M.2 slot and SATA ports are free here, and the M.2 slot decides the verdict.
TEST(StorageUpgrade, DesktopWithFreeM2Slot) {
    Report r = NewReport("quorvex", "test");
    r.Upgrades.Platform = "desktop";
    r.Storage.Disks.push_back(disk("SSD", "NVMe"));
    r.Upgrades.SATAController = true;
    // 6 ports less 1 in use gives the 5 free ones in the expected fact.
    r.Upgrades.SATAPortsTotal = 6;
    r.Upgrades.SATAPortsUsed = 1;
    r.Upgrades.Slots.push_back(slot("M.2 (SSD)", false));
    r.Upgrades.Slots.push_back(slot("M.2 (SSD/WWAN)", true));
    // Free, but not an M.2 slot, so the fact reads 1 free of 2 and not 2 of 3.
    r.Upgrades.Slots.push_back(slot("PCIe x16", true));
    UpgradeItem item = storageUpgrade(r);
    EXPECT_EQ(item.Area, "Armazenamento");
    using F = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(facts(item), (F{{"Discos internos", "1 NVMe, 0 SATA"},
                              {"Portas SATA", "6 no total, 1 em uso, 5 livre(s)"},
                              {"Slots M.2 (firmware)", "1 livre(s) de 2"}}));
    EXPECT_EQ(item.Verdict, "slot M.2 livre");
    EXPECT_EQ(item.Level, Level::Ok);
    EXPECT_EQ(item.Summary, "Há 1 slot M.2 livre: dá para adicionar um SSD NVMe sem remover o atual.");
    EXPECT_EQ(item.Advice.items(),
              (std::vector<std::string>{
                  "Para SSD M.2, prefira NVMe 2280; SSD SATA de 2,5\" vai nas portas SATA.",
                  "Em muitas placas, usar um slot M.2 desliga uma ou duas portas SATA: confira no manual quais portas "
                  "são compartilhadas."}));
    // No machine name is set in this report. The table below sets one, so that is where a missing
    // link is tied to the verdict.
    EXPECT_TRUE(item.Links.empty());
}

// Walks the choices left when no M.2 slot for an SSD is free. A free SATA port settles the matter
// on a desktop, but on a notebook the answer stays "verificar".
TEST(StorageUpgrade, VerdictsTable) {
    struct Case {
        const char* name;
        const char* platform;
        bool controller;
        // The cases without a controller pass -1 for both counts.
        i64 total, used;
        std::vector<SystemSlot> slots;
        const char* verdict;
        Level level;
        // True for exactly the cases whose verdict is "verificar".
        bool link;
    };
    // In the first case 4 - 2 leaves two ports free. In "nothing free" 2 - 2 leaves none and the
    // listed M.2 slot is taken, so replacing the disk is the way left.
    const Case cases[] = {
        {"free SATA port on a desktop", "desktop", true, 4, 2, {slot("M.2 (SSD)", false)}, "porta SATA livre", Level::Ok,
         false},
        {"free SATA port on a notebook without M.2 list", "notebook", true, 2, 1, {}, "verificar", Level::Unknown, true},
        {"free SATA port on a notebook with full M.2", "notebook", true, 2, 1, {slot("M.2 (SSD)", false)},
         "verificar", Level::Unknown, true},
        {"nothing free", "desktop", true, 2, 2, {slot("M.2 (SSD)", false)}, "trocar por maior", Level::Limited, false},
        {"no SATA and no M.2 listed", "mini PC", false, -1, -1, {}, "verificar", Level::Unknown, true},
        {"other slot kinds do not count", "desktop", false, -1, -1, {slot("M.2 (Wi-Fi)", true)}, "verificar",
         Level::Unknown, true},
    };
    for (const Case& c : cases) {
        Report r = NewReport("quorvex", "test");
        r.Upgrades.Platform = c.platform;
        // Without a name there would be no link in any case. The board name alone is enough, as
        // the system fields stay unset.
        r.Board.Manufacturer = "ASUSTeK";
        r.Board.Product = "PRIME B450M";
        r.Upgrades.SATAController = c.controller;
        r.Upgrades.SATAPortsTotal = c.total;
        r.Upgrades.SATAPortsUsed = c.used;
        for (const SystemSlot& s : c.slots) r.Upgrades.Slots.push_back(s);
        UpgradeItem item = storageUpgrade(r);
        // EXPECT does not stop the loop, so the case name is printed to tell which row failed
        // while later rows still run.
        EXPECT_EQ(item.Verdict, c.verdict) << c.name;
        EXPECT_EQ(item.Level, c.level) << c.name;
        EXPECT_EQ(item.Links.size(), c.link ? 1u : 0u) << c.name;
    }
}

TEST(StorageUpgrade, NoSATAControllerMeansNVMeOnly) {
    Report r = NewReport("quorvex", "test");
    r.Upgrades.Platform = "notebook";
    r.Storage.Disks.push_back(disk("SSD", "NVMe"));
    UpgradeItem item = storageUpgrade(r);
    EXPECT_EQ(item.Facts[1].Label, "Controladora SATA");
    EXPECT_EQ(item.Facts[1].Value, "não existe: aceita apenas SSD NVMe");
    EXPECT_EQ(item.Facts[2].Value, "o firmware não lista slots M.2");
    // ASSERT and not EXPECT, because the next check reads element 0.
    ASSERT_EQ(item.Advice.size(), 1u);
    EXPECT_EQ(item.Advice[0],
              "Compre apenas SSD NVMe M.2 (normalmente formato 2280); SSD SATA de 2,5\" não serve nesta máquina.");
    EXPECT_EQ(item.Summary,
              "O firmware não informa se há slot livre. Confira no manual se existe um segundo slot M.2 ou uma baia "
              "de 2,5\".");
    EXPECT_TRUE(item.Links.empty());  // no machine name to search for

    // RAID mode takes precedence over the missing controller: the fact changes its label and
    // value, and the NVMe-only advice gives way to the general hint plus the RAID warning.
    r.Upgrades.RAIDMode = true;
    // A status set here replaces the default text about slots in the third fact.
    r.Upgrades.SlotsStatus = "o firmware não informa slots";
    item = storageUpgrade(r);
    EXPECT_EQ(item.Facts[1].Label, "Controladora");
    EXPECT_EQ(item.Facts[1].Value, "modo RAID/Intel RST");
    EXPECT_EQ(item.Facts[2].Value, "o firmware não informa slots");
    EXPECT_EQ(item.Advice.items(),
              (std::vector<std::string>{
                  "Para SSD M.2, prefira NVMe 2280; SSD SATA de 2,5\" vai nas portas SATA.",
                  "A controladora está em modo RAID/RST: alguns discos podem não aparecer individualmente."}));
}

// Port counts come from the connector names here, as SATAPortsTotal and SATAPortsUsed are not
// filled in.
TEST(StorageUpgrade, FirmwareConnectorsAndDiskCounts) {
    Report r = NewReport("quorvex", "test");
    r.Upgrades.Platform = "desktop";
    r.Upgrades.SATAController = true;
    r.Upgrades.SATAConnectors.push_back("SATA1");
    r.Upgrades.SATAConnectors.push_back("SATA2");
    r.Storage.Disks.push_back(disk("HDD", "SATA"));
    r.Storage.Disks.push_back(disk("SSD", "SATA"));
    // IDE is counted on the SATA side, which makes the total 3: one HDD and two SSDs.
    r.Storage.Disks.push_back(disk("SSD", "IDE"));
    r.Storage.Disks.push_back(disk("HDD", "USB"));        // not internal, but still mechanical
    r.Storage.Disks.push_back(disk("HDD", "SATA", true));  // removable: counts nowhere
    r.Storage.Disks.push_back(disk("SSD", "USB"));
    UpgradeItem item = storageUpgrade(r);
    EXPECT_EQ(item.Facts[0].Value, "0 NVMe, 3 SATA");
    EXPECT_EQ(item.Facts[1].Label, "Portas SATA (firmware)");
    // Three disks count as SATA against two connectors, yet the free count stops at 0.
    EXPECT_EQ(item.Facts[1].Value, "2 na placa (SATA1, SATA2), 2 com disco, 0 livre(s)");
    // Full ports alone do not lead to "trocar por maior": here no M.2 slot is listed, so one may
    // still exist.
    EXPECT_EQ(item.Verdict, "verificar");
    // Controller present but no NVMe disk: neither of the two buying hints.
    EXPECT_EQ(item.Advice.items(),
              (std::vector<std::string>{"Há HD mecânico instalado: trocar o disco do sistema por um SSD é o upgrade "
                                        "de maior impacto na velocidade."}));
}

TEST(StorageUpgrade, MachineNameAndSearchLink) {
    Report r = NewReport("quorvex", "test");
    r.Upgrades.Platform = "notebook";
    r.Board.Manufacturer = "LENOVO";
    r.Board.Product = "20L5CTO1WW";
    r.Board.SystemVendor = "LENOVO";
    r.Board.SystemProduct = "20l5cto1ww";
    // Board and system products differ only in case, and the result keeps the board's spelling.
    EXPECT_EQ(machineName(r), "LENOVO 20L5CTO1WW");
    // A system product that really differs from the board's wins over it.
    r.Board.SystemProduct = "ThinkPad T480 & Co/2";
    EXPECT_EQ(machineName(r), "LENOVO ThinkPad T480 & Co/2");
    UpgradeItem item = storageUpgrade(r);
    ASSERT_EQ(item.Links.size(), 1u);
    EXPECT_EQ(item.Links[0].Label, "Buscar slots de SSD do LENOVO ThinkPad T480 & Co/2");
    // The name must be escaped: a raw & would end the q parameter and cut the search short. Spaces
    // become +, & becomes %26 and / becomes %2F.
    EXPECT_EQ(item.Links[0].URL,
              "https://www.google.com/search?q=LENOVO+ThinkPad+T480+%26+Co%2F2+manual+slot+M.2+SSD+upgrade");
    // An empty name is what leaves the item without a link in the NVMe-only test.
    r.Board = BoardInfo{};
    EXPECT_EQ(machineName(r), "");
}

}  // namespace
}  // namespace qv
