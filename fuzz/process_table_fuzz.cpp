// Any process-table buffer, however damaged, is walked without reading past
// its end and in bounded steps; every process handed out has a name.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/processes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first 8 bytes choose the address the buffer pretends to have, so
    // that image-name pointers can land inside it.
    if (size < 8) return 0;
    std::uint64_t base;
    std::memcpy(&base, data, 8);
    base &= 0x0000FFFFFFFFF000ull;
    // A copy of exactly the rest: the sanitizer sees any read past its end.
    std::vector<std::uint8_t> table(data + 8, data + size);
    const qv::Context ctx = qv::Context::background();
    auto procs = qv::parseProcessTable(table, base, ctx);
    if (procs.size() > table.size() / 144 + 1) __builtin_trap();
    for (const qv::ProcInfo& p : procs) {
        if (p.PID == 0 || p.Name.empty() || p.Exe != p.Name || !(p.CPUSeconds >= 0)) __builtin_trap();
    }
    return 0;
}
