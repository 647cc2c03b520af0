// The upgrade analysis: what kind of machine this is, and one item per area.
#include <string_view>

#include "analysis/analysis.h"
#include "analysis/rules.h"
#include "base/text.h"

namespace qv {

namespace {

// The views point at string literals, which live as long as the program.
struct ChassisPlatform {
    std::string_view chassis, platform;
};

// Chassis names as the board collector writes them; any other name says nothing.
constexpr ChassisPlatform kChassisPlatforms[] = {
    {"Desktop", "desktop"},
    {"Desktop compacto", "desktop"},
    {"Torre", "desktop"},
    {"Mini torre", "desktop"},
    {"Pizza box", "desktop"},
    {"Lunch box", "desktop"},
    {"Compacto (space-saving)", "desktop"},
    {"Laptop", "notebook"},
    {"Notebook", "notebook"},
    {"Portátil", "notebook"},
    {"Portátil de mão", "notebook"},
    {"Sub-notebook", "notebook"},
    {"Tablet", "notebook"},
    {"Conversível (2 em 1)", "notebook"},
    {"Destacável (2 em 1)", "notebook"},
    {"Mini PC", "mini PC"},
    {"Stick PC", "mini PC"},
    {"PC embarcado", "mini PC"},
    {"All-in-One", "all-in-one"},
    {"Servidor", "servidor"},
    {"Servidor de rack", "servidor"},
    {"Blade", "servidor"},
    {"Gabinete de blades", "servidor"},
};

// Stands in for the four hardware items, because parts can't be bought for a virtual machine.
UpgradeItem virtualMachineItem(const Report& r) {
    UpgradeItem item;
    item.Area = "Máquina virtual";
    item.Verdict = "configurável no hypervisor";
    item.Level = Level::Unknown;
    item.Summary =
        "Este sistema roda numa máquina virtual: memória, disco e processadores são definidos nas configurações do "
        "hypervisor, não por peças físicas.";
    item.Facts.push_back({"Virtualização", r.System.Virtualization});
    return item;
}

// Builders add only to the lists they need; storageUpgrade, for one, adds a link just in its
// "verificar" case. This turns the untouched lists from null into empty ones.
void setListsIfNull(UpgradeItem& item) {
    if (item.Facts.isNull()) item.Facts.setEmpty();
    if (item.Advice.isNull()) item.Advice.setEmpty();
    if (item.Links.isNull()) item.Links.setEmpty();
}

}  // namespace

// Goes from the strongest evidence to the weakest. A guest comes first because its chassis is made
// up by the hypervisor. An exact chassis name follows, then a battery, then a processor soldered
// to the board. "mini PC", "all-in-one" and "servidor" can come only from the chassis table.
std::string platformKind(const Report& r) {
    if (toLowerASCII(r.System.Virtualization).find("guest") != std::string::npos) return "máquina virtual";
    for (const ChassisPlatform& c : kChassisPlatforms)
        if (r.Board.ChassisType == c.chassis) return std::string(c.platform);
    if (!r.Peripherals.Batteries.empty()) return "notebook";
    return identifyCPU(r.CPU.Model).Mobile ? "notebook" : "desktop";
}

void analyzeUpgrades(Report& r) {
    // Must be set before the builders run: storageUpgrade reads it to decide whether a free SATA
    // port is usable.
    r.Upgrades.Platform = platformKind(r);
    r.Upgrades.Disclaimer =
        "Análise automática a partir do que o hardware e o firmware informam. Confirme no manual ou no site do "
        "fabricante antes de comprar peças, principalmente processador e memória.";
    if (r.Upgrades.Slots.isNull()) r.Upgrades.Slots.setEmpty();

    List<UpgradeItem> items = List<UpgradeItem>::emptyList();
    if (r.Upgrades.Platform == "máquina virtual") {
        items.push_back(virtualMachineItem(r));
    } else {
        // Each builder reads the report as it stands, with the platform already set.
        items.push_back(memoryUpgrade(r));
        items.push_back(storageUpgrade(r));
        items.push_back(cpuUpgrade(r));
        items.push_back(gpuUpgrade(r));
        for (UpgradeItem& item : items) setListsIfNull(item);
    }
    // Stored last, so the builders see the report's earlier Items, not a half-filled list.
    r.Upgrades.Items = std::move(items);
}

}  // namespace qv
