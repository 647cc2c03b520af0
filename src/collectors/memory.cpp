#include "collectors/memory.h"

#include "collect/numbers.h"

namespace qv {

Error MemoryCollector::Collect(const Context& ctx, Report& report) {
    MemoryInfo& mem = report.Memory;
    if (mem.Modules.isNull()) mem.Modules.setEmpty();

    auto facts = sysinfo_.memory(ctx);
    if (!facts.ok()) return facts.error().wrap("memória virtual: ");
    mem.TotalBytes = facts->Total;
    mem.AvailableBytes = facts->Available;
    mem.UsedBytes = facts->Used;
    mem.FreeBytes = facts->Free;
    mem.UsedPercent = round1(facts->UsedPercent);

    // The page file is a side figure: without it the totals still stand.
    if (auto swap = sysinfo_.swap(ctx); swap.ok()) {
        mem.SwapTotalBytes = swap->Total;
        mem.SwapUsedBytes = swap->Used;
    }
    return Error();
}

}  // namespace qv
