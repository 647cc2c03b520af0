// Memory item: add modules, swap them for larger ones, or nothing to do.
#include <limits>
#include <set>

#include "analysis/rules.h"
#include "base/format.h"
#include "base/text.h"
#include "collect/numbers.h"

namespace qv {

namespace {

constexpr u64 kGiB = u64{1} << 30;

// Totals over the module list. Soldered modules are counted within installed and installedBytes as
// well, so the replaceable part is found by subtraction. sizes is the number of distinct
// capacities, not of modules.
struct MemoryCounts {
    i64 installed = 0, emptyListed = 0, soldered = 0, slotCount = 0, free = 0, sizes = 0;
    u64 installedBytes = 0, solderedBytes = 0;
    u32 maxSpeed = 0;
    u64 firstCapacity = 0;  // the first installed module's size
    std::string buyType, speedSuffix;
};

// One pass gathers the counts, then the slot figures are worked out from the list length and the
// reported slot total, which may disagree.
MemoryCounts countModules(const MemoryInfo& mem) {
    MemoryCounts c;
    std::set<u64> sizes;
    std::string type, formFactor;
    for (const MemoryModule& m : mem.Modules) {
        // An empty entry only adds to the free slots. Counting it further would add its capacity
        // to the distinct sizes and spoil the dual channel verdict.
        if (m.Empty) {
            ++c.emptyListed;
            continue;
        }
        // This must run before the increment below, since zero installed is what identifies the
        // first module.
        if (c.installed == 0) c.firstCapacity = m.CapacityBytes;
        ++c.installed;
        c.installedBytes += m.CapacityBytes;
        sizes.insert(m.CapacityBytes);
        if (m.SpeedMTs > c.maxSpeed) c.maxSpeed = m.SpeedMTs;
        if (type.empty()) type = m.Type;
        bool soldered = isSolderedModule(m);
        if (soldered) {
            ++c.soldered;
            c.solderedBytes += m.CapacityBytes;
        } else if (formFactor.empty()) {
            // Only a removable module sets the form factor, because the text tells the user what
            // to buy. The memory type may come from a soldered one.
            formFactor = m.FormFactor;
        }
    }
    const i64 listed = static_cast<i64>(mem.Modules.size());
    // The larger figure wins. With 4 slots reported and 2 filled entries listed, slotCount is 4
    // and free is 4 - 2 + 0 = 2; with all 4 listed and 2 of them empty, free is again 2, from the
    // empty entries alone.
    c.slotCount = std::max(listed, mem.SlotsTotal);
    c.free = mem.SlotsTotal > listed ? mem.SlotsTotal - listed + c.emptyListed : c.emptyListed;
    c.sizes = static_cast<i64>(sizes.size());
    c.buyType = trimSpace(type + " " + formFactor);
    if (c.maxSpeed > 0) c.speedSuffix = qv::sprintf(" de %u MT/s ou mais", c.maxSpeed);
    return c;
}

// Used when the module list is empty: the total is still shown, but without slots no upgrade
// verdict can be given, so the level is Unknown.
UpgradeItem unreadableModules(const MemoryInfo& mem) {
    UpgradeItem item;
    item.Area = "Memória RAM";
    item.Verdict = "verificar";
    item.Level = Level::Unknown;
    item.Summary = "Não foi possível ler os pentes de memória: " + mem.ModulesStatus;
    item.Advice.push_back("Rode o programa como administrador (Windows) ou com sudo (Linux) para ver slots e pentes.");
    item.Facts.push_back({"Instalada", bytes1024(mem.TotalBytes)});
    return item;
}

void addFacts(UpgradeItem& item, const MemoryInfo& mem, const MemoryCounts& c) {
    item.Facts.push_back({"Instalada", qv::sprintf("%s em %lld pente(s)", bytes1024(c.installedBytes).c_str(),
                                                   static_cast<long long>(c.installed))});
    item.Facts.push_back({"Slots", qv::sprintf("%lld em uso de %lld (%lld livre)", static_cast<long long>(c.installed),
                                               static_cast<long long>(c.slotCount), static_cast<long long>(c.free))});
    if (!c.buyType.empty()) item.Facts.push_back({"Tipo para comprar", c.buyType + c.speedSuffix});
    if (mem.MaxCapacityBytes > 0) item.Facts.push_back({"Máximo suportado (firmware)", bytes1024(mem.MaxCapacityBytes)});
    // Dual channel is inferred from the number of modules and their sizes, not read from the
    // hardware.
    const char* dual = c.installed == 1 ? "não (só 1 pente)"
                       : c.sizes == 1   ? "sim (pentes iguais)"
                                        : "parcial (pentes de tamanhos diferentes)";
    item.Facts.push_back({"Dual channel", dual});
    if (c.soldered > 0)
        item.Facts.push_back(
            {"Memória soldada", qv::sprintf("%lld módulo(s) soldado(s) na placa", static_cast<long long>(c.soldered))});
}

}  // namespace

// One sign out of three is enough: an LPDDR type, a known chip form, or a location text. The form
// must match in full, while the location words may appear anywhere in the slot or bank text.
bool isSolderedModule(const MemoryModule& m) {
    if (startsWith(toUpperASCII(m.Type), "LPDDR")) return true;
    const std::string form = toLowerASCII(m.FormFactor);
    for (const char* f : {"row of chips", "chip", "smd", "bga", "fpbga"})
        if (form == f) return true;
    const std::string where = toLowerASCII(m.Slot + " " + m.Bank);
    for (const char* w : {"onboard", "on board", "soldered"})
        if (where.find(w) != std::string::npos) return true;
    return false;
}

// Offers at most two totals, with the same module size in each replaceable slot. For 16 GiB
// installed, 2 slots, nothing soldered and no maximum, 2 × 8 is no gain and is skipped, then 2 ×
// 16 = 32 and 2 × 32 = 64 are returned.
std::vector<std::string> replacementOptions(u64 installedBytes, u64 solderedBytes, u64 maxBytes, i64 slots) {
    std::vector<std::string> out;
    // Also keeps a negative count from turning into a huge unsigned one in the cast below.
    if (slots < 1) return out;
    constexpr u64 kMax = std::numeric_limits<u64>::max();
    for (u64 sizeGiB : {8, 16, 32, 48, 64}) {
        const u64 size = sizeGiB * kGiB;
        const u64 n = static_cast<u64>(slots);
        // An absurd slot count saturates instead of wrapping around.
        u64 total = n > (kMax - solderedBytes) / size ? kMax : solderedBytes + size * n;
        // Both sides include the soldered memory, so they compare directly. A maxBytes of zero
        // means no known limit.
        if (installedBytes >= total || (maxBytes > 0 && total > maxBytes)) continue;
        std::string entry = qv::sprintf("%lld × %llu GiB = %s", static_cast<long long>(slots),
                                        static_cast<unsigned long long>(sizeGiB), bytes1024(total).c_str());
        if (solderedBytes > 0) entry += " (somando a memória soldada)";
        out.push_back(entry);
        if (out.size() == 2) break;
    }
    return out;
}

// The cases run from most to least final: all soldered, maximum reached, free slot, then
// replacement. A board at its maximum therefore gets no advice to add modules even if a slot is
// free.
UpgradeItem memoryUpgrade(const Report& r) {
    const MemoryInfo& mem = r.Memory;
    if (mem.Modules.empty()) return unreadableModules(mem);

    const MemoryCounts c = countModules(mem);
    UpgradeItem item;
    item.Area = "Memória RAM";
    addFacts(item, mem, c);

    bool extraAdvice = true;
    // Slots left after the soldered modules are the ones a user can fill. One soldered module plus
    // one empty slot leaves 2 - 1 = 1, so the checks go on.
    if (c.soldered > 0 && c.slotCount - c.soldered <= 0) {
        item.Verdict = "sem upgrade";
        item.Level = Level::No;
        item.Summary = "A memória é soldada na placa: não há como aumentar.";
        extraAdvice = false;
    } else if (mem.MaxCapacityBytes > 0 && c.installedBytes >= mem.MaxCapacityBytes) {
        // The maximum must be above zero to get here; an unreported maximum of 0 would otherwise
        // be met by any amount installed.
        item.Verdict = "já no máximo";
        item.Level = Level::No;
        item.Summary = "A memória instalada já atinge o máximo informado pelo firmware.";
        item.Advice.push_back(
            "Algumas placas aceitam mais do que o firmware informa; confira o manual se precisar ir além.");
        extraAdvice = false;
    } else if (c.free > 0) {
        item.Verdict = "dá para adicionar";
        item.Level = Level::Ok;
        std::string upTo = mem.MaxCapacityBytes > 0 ? ", até " + bytes1024(mem.MaxCapacityBytes) + " no total" : "";
        item.Summary = qv::sprintf("%lld slot(s) livre(s): dá para adicionar pentes sem tirar os atuais%s.",
                                   static_cast<long long>(c.free), upTo.c_str());
        if (c.installed == 1)
            item.Advice.push_back(qv::sprintf(
                "Adicione um pente igual ao atual (%s %s) para ativar o dual channel; isso melhora bastante o "
                "desempenho, principalmente do vídeo integrado.",
                bytes1024(c.firstCapacity).c_str(), c.buyType.c_str()));
        else
            item.Advice.push_back(qv::sprintf("Use pentes %s%s, de preferência do mesmo tamanho e em pares.",
                                              c.buyType.c_str(), c.speedSuffix.c_str()));
    } else {
        item.Verdict = "trocar pentes";
        item.Level = Level::Limited;
        item.Summary =
            "Todos os slots estão ocupados: para aumentar, é preciso substituir os pentes atuais por maiores.";
        // Only the removable slots are passed on. If no size is both larger and within the
        // maximum, the list is empty and the verdict stands without options.
        for (const std::string& option :
             replacementOptions(c.installedBytes, c.solderedBytes, mem.MaxCapacityBytes, c.slotCount - c.soldered))
            item.Advice.push_back(
                qv::sprintf("Opção: %s %s%s.", option.c_str(), c.buyType.c_str(), c.speedSuffix.c_str()));
    }
    if (extraAdvice) {
        if (c.sizes > 1)
            item.Advice.push_back(
                "Os pentes atuais têm tamanhos diferentes; trocar por um par igual também melhora o desempenho (dual "
                "channel completo).");
        // The platform is read from the report, so it must be filled in before this function runs.
        if (c.slotCount > 2 && r.Upgrades.Platform == "notebook")
            item.Advice.push_back("Notebooks às vezes informam mais slots do que realmente têm; confirme no manual.");
    }
    return item;
}

}  // namespace qv
