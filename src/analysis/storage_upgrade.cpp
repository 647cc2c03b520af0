// Storage item: a free M.2 slot or SATA port for another disk, or a larger disk.
#include "analysis/rules.h"
#include "base/format.h"
#include "base/text.h"

namespace qv {

namespace {

struct StorageCounts {
    i64 nvme = 0, sata = 0, hdd = 0, m2Slots = 0, m2Free = 0;
    // -1 means no count is known, while 0 means the count is known and nothing is free. Tests for
    // at least one port treat both alike.
    i64 freePorts = -1;
};

// Counts fixed disks by bus and M.2 slots by state. A mechanical SATA disk is counted twice: in
// hdd for the SSD advice and in sata for port use.
StorageCounts countDisksAndSlots(const Report& r) {
    StorageCounts c;
    for (const PhysicalDisk& d : r.Storage.Disks) {
        if (d.Removable) continue;
        if (d.Type == "HDD") ++c.hdd;
        // Comes after the hdd count, so a USB hard disk not marked removable still counts as
        // mechanical but takes no internal port.
        if (d.Interface == "USB") continue;
        if (d.Type == "NVMe" || d.Interface == "NVMe") ++c.nvme;
        else ++c.sata;
    }
    for (const SystemSlot& s : r.Upgrades.Slots) {
        if (s.Kind != "M.2 (SSD)" && s.Kind != "M.2 (SSD/WWAN)") continue;
        ++c.m2Slots;
        if (s.Available) ++c.m2Free;
    }
    return c;
}

// The formats use %lld, so arguments must be exactly long long even where i64 is another 64-bit
// type.
long long ll(i64 v) { return static_cast<long long>(v); }

// Appends the SATA fact and sets freePorts when a count is known.
void addSATAFact(UpgradeItem& item, const UpgradesSection& u, StorageCounts& c) {
    // Port totals win over the connector list, which wins over the bare presence of a controller.
    // A total of zero counts as not reported.
    if (u.SATAController && u.SATAPortsTotal > 0) {
        const i64 total = u.SATAPortsTotal, used = u.SATAPortsUsed;
        // Wraps instead of overflowing on a damaged count.
        const i64 free = static_cast<i64>(static_cast<u64>(total) - static_cast<u64>(used));
        item.Facts.push_back(
            {"Portas SATA", qv::sprintf("%lld no total, %lld em uso, %lld livre(s)", ll(total), ll(used), ll(free))});
        c.freePorts = free;
    } else if (u.SATAController && !u.SATAConnectors.empty()) {
        // The list doesn't say which connectors are in use, so the SATA disk count stands in for
        // that. Capping it keeps the result from going negative: 4 connectors and 1 disk leave 3
        // free, 2 connectors and 3 disks leave 0.
        const i64 connectors = static_cast<i64>(u.SATAConnectors.size());
        const i64 used = std::min(connectors, c.sata);
        item.Facts.push_back({"Portas SATA (firmware)",
                              qv::sprintf("%lld na placa (%s), %lld com disco, %lld livre(s)", ll(connectors),
                                          join(u.SATAConnectors.items(), ", ").c_str(), ll(used), ll(connectors - used))});
        c.freePorts = connectors - used;
    } else if (u.SATAController) {
        item.Facts.push_back({"Controladora SATA", "presente (quantidade de portas não informada)"});
    } else if (u.RAIDMode) {
        item.Facts.push_back({"Controladora", "modo RAID/Intel RST"});
    } else {
        item.Facts.push_back({"Controladora SATA", "não existe: aceita apenas SSD NVMe"});
    }
}

}  // namespace

// Prefers the system name and falls back to the board when the system product is empty or merely
// repeats the board's. With both parts empty, trimming the lone space gives an empty string, which
// callers can test for.
std::string machineName(const Report& r) {
    const BoardInfo& b = r.Board;
    if (!b.SystemProduct.empty() && !equalFoldASCII(b.SystemProduct, b.Product))
        return trimSpace(b.SystemVendor + " " + b.SystemProduct);
    return trimSpace(b.Manufacturer + " " + b.Product);
}

UpgradeItem storageUpgrade(const Report& r) {
    const UpgradesSection& u = r.Upgrades;
    StorageCounts c = countDisksAndSlots(r);
    UpgradeItem item;
    item.Area = "Armazenamento";

    item.Facts.push_back({"Discos internos", qv::sprintf("%lld NVMe, %lld SATA", ll(c.nvme), ll(c.sata))});
    // Has to run between the counting and the verdict: it reads c.sata and sets c.freePorts.
    addSATAFact(item, u, c);
    if (c.m2Slots > 0)
        item.Facts.push_back({"Slots M.2 (firmware)", qv::sprintf("%lld livre(s) de %lld", ll(c.m2Free), ll(c.m2Slots))});
    else
        item.Facts.push_back(
            {"Slots M.2 (firmware)", u.SlotsStatus.empty() ? "o firmware não lista slots M.2" : u.SlotsStatus});

    // The first match decides, so a free M.2 slot wins over a free SATA port.
    if (c.m2Free > 0) {
        item.Verdict = "slot M.2 livre";
        item.Level = Level::Ok;
        item.Summary = qv::sprintf(
            "Há %lld slot M.2 livre: dá para adicionar um SSD NVMe sem remover o atual.", ll(c.m2Free));
    } else if (c.freePorts >= 1 && u.Platform != "notebook") {
        item.Verdict = "porta SATA livre";
        item.Level = Level::Ok;
        item.Summary = qv::sprintf(
            "Há %lld porta(s) SATA livre(s): dá para adicionar SSD ou HD SATA de 2,5\" ou 3,5\".", ll(c.freePorts));
    } else if (c.m2Slots == 0 || c.freePorts >= 1) {
        // Reached when no M.2 slot is listed, or when a notebook reports a free SATA port: that
        // port may have no bay or connector behind it, so it proves nothing.
        item.Verdict = "verificar";
        item.Level = Level::Unknown;
        item.Summary =
            "O firmware não informa se há slot livre. Confira no manual se existe um segundo slot M.2 ou uma baia "
            "de 2,5\".";
        if (std::string name = machineName(r); !name.empty())
            item.Links.push_back({"Buscar slots de SSD do " + name, searchURL(name + " manual slot M.2 SSD upgrade")});
    } else {
        item.Verdict = "trocar por maior";
        item.Level = Level::Limited;
        item.Summary =
            "Todos os slots de armazenamento estão ocupados: o caminho é trocar um disco por outro de maior "
            "capacidade.";
    }

    // With a SATA controller but no NVMe disk, neither advice is given.
    if ((u.SATAController || u.RAIDMode) && c.nvme > 0)
        item.Advice.push_back("Para SSD M.2, prefira NVMe 2280; SSD SATA de 2,5\" vai nas portas SATA.");
    else if (!u.SATAController && !u.RAIDMode)
        item.Advice.push_back(
            "Compre apenas SSD NVMe M.2 (normalmente formato 2280); SSD SATA de 2,5\" não serve nesta máquina.");
    if (c.hdd > 0)
        item.Advice.push_back(
            "Há HD mecânico instalado: trocar o disco do sistema por um SSD é o upgrade de maior impacto na "
            "velocidade.");
    if (u.RAIDMode)
        item.Advice.push_back("A controladora está em modo RAID/RST: alguns discos podem não aparecer individualmente.");
    if (c.freePorts > 0 && c.m2Slots > 0)
        item.Advice.push_back(
            "Em muitas placas, usar um slot M.2 desliga uma ou duas portas SATA: confira no manual quais portas são "
            "compartilhadas.");
    return item;
}

}  // namespace qv
