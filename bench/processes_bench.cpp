// What the "programas" collector costs beyond its fixed wait: walking a
// 300-process table, grouping two snapshots of 300 processes into programs,
// and two real snapshots of this machine (the second with details), as the
// collector takes them. Prints the figures, median of several rounds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "collectors/processes.h"
#include "platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Times each call of f on its own and returns the middle sample. With an even count it takes the
// upper of the two middle ones (index 25 of 50), and with one round the only sample. rounds must
// be at least 1.
template <class F>
double median(int rounds, F f) {
    std::vector<double> t;
    for (int i = 0; i < rounds; ++i) {
        auto start = Clock::now();
        f();
        t.push_back(ms(Clock::now() - start));
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// Lays out n entries of 256 bytes, then appends the names behind them. The buffer pretends to
// start at address base, so a name's pointer is base plus the buffer's size just before that name
// is added: with 300 entries the first name lies at base + 76,800.
std::vector<std::uint8_t> syntheticTable(int n, std::uint64_t base) {
    std::vector<std::uint8_t> b(static_cast<size_t>(n) * 256);
    for (int i = 0; i < n; ++i) {
        const size_t at = static_cast<size_t>(i) * 256;
        // Distance to the next entry; zero in the last one ends the chain.
        std::uint32_t next = i + 1 < n ? 256 : 0;
        std::memcpy(&b[at], &next, 4);
        std::uint64_t pid = 1000 + i, mem = 1ull << 24, name = base + b.size();
        std::memcpy(&b[at + 80], &pid, 8);
        std::memcpy(&b[at + 8], &mem, 8);
        std::u16string text = u"programa" + std::u16string(1, char16_t(u'a' + i % 26)) + u".exe";
        // The length is in bytes, not characters: the 13 characters of programaa.exe give 26.
        std::uint16_t len = static_cast<std::uint16_t>(text.size() * 2);
        std::memcpy(&b[at + 56], &len, 2);
        std::memcpy(&b[at + 64], &name, 8);
        for (char16_t c : text) {
            b.push_back(static_cast<std::uint8_t>(c & 0xFF));
            b.push_back(static_cast<std::uint8_t>(c >> 8));
        }
    }
    return b;
}

}  // namespace

int main() {
    const qv::Context ctx = qv::Context::background();
    const std::uint64_t base = 0x10000;
    const auto table = syntheticTable(300, base);
    std::vector<qv::ProcInfo> parsed;
    double walk = median(50, [&] { parsed = qv::parseProcessTable(table, base, ctx); });

    qv::ProcessSnapshot first, second;
    // Both snapshots hold the same processes; the second has up to 0.06 s more processor time and
    // a user, SYSTEM for every third PID.
    for (const qv::ProcInfo& p : parsed) {
        first[p.PID] = p;
        second[p.PID] = p;
        second[p.PID].CPUSeconds += 0.01 * (p.PID % 7);
        second[p.PID].User = p.PID % 3 ? "ana" : "SYSTEM";
    }
    qv::GpuFigures gpu;
    // Keys 1000 to 1039 are the PIDs of the first 40 synthetic processes.
    for (int i = 0; i < 40; ++i) gpu[1000 + i] = {double(i), 1ull << 20, double(i)};
    double group = median(50, [&] {
        qv::ProcessesSection s;
        qv::fillProcesses(s, first, second, gpu, 8, 1, 2.0);
    });

    qv::ProcessSource& real = qv::realPlatform().processes;
    size_t count = 0;
    // Must come before any other detailed snapshot, because later ones find the names cached;
    // hence a single round.
    double cold = median(1, [&] { (void)real.snapshot(ctx, true); });
    double bare = median(9, [&] { count = real.snapshot(ctx, false)->size(); });
    double detailed = median(9, [&] { (void)real.snapshot(ctx, true); });
    std::printf("walk of a 300-process table:        %8.3f ms\n", walk);
    std::printf("grouping 300 processes, 6 lists:    %8.3f ms\n", group);
    std::printf("this machine, snapshot (%zu procs): %8.3f ms\n", count, bare);
    std::printf("this machine, snapshot with details:%8.3f ms first, %.3f ms with names cached\n", cold, detailed);
    // Adds up one collector run: a plain snapshot, a detailed one at its first-time cost, and the
    // grouping.
    std::printf("collector's own work, this machine: %8.3f ms (first run of the program)\n", bare + cold + group);
    return 0;
}
