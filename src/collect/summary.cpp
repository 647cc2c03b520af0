/*
 * Condenses a filled report into short texts, mostly a headline and a detail for each area.
 * buildSummary starts from a blank Summary and hands the sections to helpers; some write their
 * fields in place, others return a SummaryLine that std::tie spreads over two fields. Many zero
 * numbers and empty texts count as unknown and are left out, and join puts separators only between
 * the parts that remain. The upgrade and Windows 11 lines repeat verdicts already in the report,
 * so those must be filled before the call.
 */
#include "collect/summary.h"

#include <algorithm>
#include <map>

#include "base/format.h"
#include "base/text.h"
#include "collect/numbers.h"

namespace qv {

namespace {

// %lld wants exactly a long long, whatever type i64 is on the platform.
long long ll(i64 v) { return static_cast<long long>(v); }

std::string osLine(const SystemInfo& s) {
    // trimSpace also removes the joining blank when one of the two is empty, so os is empty only
    // when neither says anything.
    std::string os = trimSpace(s.Platform + " " + s.PlatformVersion);
    if (os.empty()) os = s.OS;
    const std::string& arch = s.KernelArch.empty() ? s.Arch : s.KernelArch;
    if (!arch.empty()) os += " (" + arch + ")";
    return os;
}

std::string cpuDetail(const CPUInfo& c) {
    std::vector<std::string> parts;
    if (c.PhysicalCores > 0 || c.LogicalCores > 0)
        parts.push_back(qv::sprintf("%lld núcleos / %lld threads", ll(c.PhysicalCores), ll(c.LogicalCores)));
    if (c.BaseMHz > 0) parts.push_back(qv::sprintf("base %.2f GHz", c.BaseMHz / 1000));
    // The margin hides a maximum that hardly differs from the base: 3600 and 3640 MHz give no
    // second figure, 3600 and 4200 give "até 4.20 GHz".
    if (c.MaxMHz > 0 && c.MaxMHz > c.BaseMHz + 50) parts.push_back(qv::sprintf("até %.2f GHz", c.MaxMHz / 1000));
    if (c.Sockets > 1) parts.push_back(qv::sprintf("%lld soquetes", ll(c.Sockets)));
    return join(parts, " · ");
}

std::string memoryDetail(const MemoryInfo& m) {
    // Slots and maximum capacity are shown only beside known modules, because this return comes
    // first.
    if (m.Modules.empty()) return m.ModulesStatus.empty() ? "" : "módulos: " + m.ModulesStatus;
    std::string detail = describeModules(m.Modules);
    if (m.SlotsTotal > 0) detail += qv::sprintf(" · %lld de %lld slot(s) em uso", ll(m.SlotsUsed), ll(m.SlotsTotal));
    if (m.MaxCapacityBytes > 0) detail += " · máx. " + bytes1024(m.MaxCapacityBytes);
    return detail;
}

void fillStorage(qv::Summary& out, const StorageInfo& st) {
    if (!st.Disks.empty()) {
        out.Storage = qv::sprintf("%zu disco(s)", st.Disks.size());
        std::vector<std::string> disks;
        for (const PhysicalDisk& d : st.Disks) {
            std::string text = d.Model.empty() ? d.Name : d.Model;
            // Disks are sized in base 1000, the volumes below in base 1024: 500107862016 bytes
            // read 500.1 GB here.
            if (d.SizeBytes > 0) text += " " + bytes1000(d.SizeBytes);
            if (!d.Type.empty()) text += " (" + d.Type + ")";
            disks.push_back(text);
        }
        out.StorageDetail = join(disks, "; ");
        return;
    }
    u64 total = 0;
    for (const Partition& p : st.Partitions) total += p.TotalBytes;
    out.Storage = qv::sprintf("%zu volume(s), %s", st.Partitions.size(), bytes1024(total).c_str());
    if (!st.DisksStatus.empty()) out.StorageDetail = "discos físicos: " + st.DisksStatus;
}

void fillGraphics(qv::Summary& out, const GPUSection& g) {
    if (g.GPUs.empty()) {
        out.GPU = g.Status;
        return;
    }
    std::vector<std::string> models, details;
    for (const GPUInfo& a : g.GPUs) {
        // Added before the memory test, so an adapter of unknown memory is still in the headline
        // though it gets no detail.
        models.push_back(a.Model);
        std::string memory;
        if (a.VRAMBytes > 0) memory = bytes1024(a.VRAMBytes) + " de vídeo";
        else if (!a.VRAMNote.empty()) memory = "memória " + a.VRAMNote;
        else continue;
        details.push_back(stripGPUVendor(a.Model) + ": " + memory);
    }
    out.GPU = join(models, " + ");
    out.GPUDetail = join(details, " · ");
}

void fillBoard(qv::Summary& out, const BoardInfo& b) {
    // A status replaces the whole board text, and the detail stays empty.
    if (!b.Status.empty()) {
        out.Board = b.Status;
        return;
    }
    const std::string machine = trimSpace(b.SystemVendor + " " + b.SystemProduct);
    const std::string board = trimSpace(b.Manufacturer + " " + b.Product);
    std::vector<std::string> parts;
    if (!b.ChassisType.empty()) parts.push_back(b.ChassisType);
    // The machine leads when it has a name of its own, and the board moves to the detail. When
    // both read the same but for ASCII case, or the machine is blank, the board alone is shown.
    if (!machine.empty() && !equalFoldASCII(machine, board)) {
        out.Board = machine;
        if (!board.empty()) parts.push_back("placa " + board);
    } else {
        out.Board = board;
    }
    if (!b.BIOSVersion.empty()) parts.push_back(trimSpace("BIOS " + b.BIOSVersion + " " + b.BIOSDate));
    if (!b.UEFI.empty()) parts.push_back(b.UEFI);
    out.BoardDetail = join(parts, " · ");
}

void fillBattery(qv::Summary& out, const List<Battery>& batteries) {
    if (batteries.empty()) return;
    const Battery& b = batteries.front();
    // Further batteries are not mentioned; a health of 0 counts as unknown and gives "presente".
    out.Battery = b.HealthPercent > 0 ? qv::sprintf("%.0f%% de saúde", b.HealthPercent) : "presente";
    std::vector<std::string> parts;
    if (b.CycleCount > 0) parts.push_back(qv::sprintf("%lld ciclos", ll(b.CycleCount)));
    if (b.FullCapacityWh > 0 && b.DesignCapacityWh > 0)
        parts.push_back(qv::sprintf("%.1f de %.1f Wh originais", b.FullCapacityWh, b.DesignCapacityWh));
    if (b.ChargePercent > 0) parts.push_back(qv::sprintf("carga %.0f%%", b.ChargePercent));
    out.BatteryDetail = join(parts, " · ");
}

std::string shortArea(const std::string& area) {
    // The match is exact, so an area worded differently appears in full.
    if (area == "Memória RAM") return "RAM";
    if (area == "Armazenamento") return "SSD";
    if (area == "Processador") return "CPU";
    if (area == "Placa de vídeo") return "Vídeo";
    return area;
}

std::string processorTime(double seconds) {
    // Written as a negation so that not-a-number, which fails the comparison, stays here and never
    // reaches the duration.
    if (!(seconds >= 60)) return qv::sprintf("%.0f s", seconds);
    // A hand-edited report may hold any number; keep the conversion defined.
    return HumanDuration(std::chrono::duration<double>(std::min(seconds, 1e18)), DurationStyle::Elapsed);
}

}  // namespace

std::string stripGPUVendor(std::string name) {
    // "Intel " does not match a name that starts with "Intel(R) " because of its blank, hence the
    // fourth entry.
    for (std::string_view prefix : {"NVIDIA ", "AMD ", "Intel ", "Intel(R) "})
        if (startsWith(name, prefix)) name.erase(0, prefix.size());
    return name;
}

std::string describeModules(const List<MemoryModule>& modules) {
    std::map<std::string, int> counts;  // ordered by byte value, as the text wants
    for (const MemoryModule& m : modules) {
        // A module without a capacity is not counted, so the text can be empty although the list
        // is not.
        if (m.CapacityBytes == 0) continue;
        std::string d = bytes1024(m.CapacityBytes);
        if (!m.Type.empty()) d += " " + m.Type;
        if (m.SpeedMTs != 0) d += qv::sprintf(" %u MT/s", m.SpeedMTs);
        // Equal descriptions share a count: two modules of 8 GiB DDR4 at 3200 give "2 × 8 GiB DDR4
        // 3200 MT/s".
        ++counts[d];
    }
    std::vector<std::string> parts;
    for (const auto& [description, count] : counts) parts.push_back(qv::sprintf("%d × %s", count, description.c_str()));
    return join(parts, " + ");
}

SummaryLine programsSummary(const ProcessesSection& p) {
    if (!p.Status.empty() || (p.MemNow.empty() && p.CPUNow.empty())) return {};
    std::vector<std::string> names;
    // Nothing is sorted here: the front entries are presented as the largest users, so the lists
    // must arrive with the highest first.
    for (size_t i = 0; i < p.MemNow.size() && i < 3; ++i) names.push_back(p.MemNow[i].Name);
    std::vector<std::string> parts;
    if (!p.CPUNow.empty()) {
        const ProgramUsage& u = p.CPUNow.front();
        parts.push_back(qv::sprintf("processador agora: %s %s %%", u.Name.c_str(),
                                    decimalComma(qv::sprintf("%.1f", u.CPUPercent)).c_str()));
    }
    if (!p.MemNow.empty()) {
        const ProgramUsage& u = p.MemNow.front();
        parts.push_back(qv::sprintf("memória: %s %s", u.Name.c_str(), bytes1024(u.MemBytes).c_str()));
    }
    if (!p.CPUTotal.empty()) {
        const ProgramUsage& u = p.CPUTotal.front();
        parts.push_back(qv::sprintf("mais processador desde que ligou: %s (%s)", u.Name.c_str(),
                                    processorTime(u.CPUSeconds).c_str()));
    }
    return {join(names, ", "), join(parts, " · ")};
}

SummaryLine licenseSummary(const LicenseInfo& l) {
    if (!l.Status.empty() || l.State.empty()) return {};
    std::vector<std::string> parts;
    if (!l.Edition.empty()) parts.push_back(l.Edition);
    if (!l.Channel.empty()) parts.push_back(l.Channel);
    if (l.FirmwareKey) parts.push_back("chave gravada na placa");
    return {"Windows " + l.State, join(parts, " · ")};
}

SummaryLine upgradesSummary(const Report& r) {
    std::vector<std::string> parts;
    std::string detail;
    bool haveOk = false;
    for (const UpgradeItem& item : r.Upgrades.Items) {
        parts.push_back(shortArea(item.Area) + ": " + item.Verdict);
        // Every item goes to the headline, but only the first with Level::Ok gives the detail.
        // haveOk marks it as found even if its Summary is empty.
        if (!haveOk && item.Level == Level::Ok) {
            detail = item.Summary;
            haveOk = true;
        }
    }
    return {join(parts, " · "), detail};
}

SummaryLine win11SummaryLine(const Win11Section& w) {
    if (w.Verdict.empty()) return {};
    std::vector<std::string> notOk;
    for (const Check& c : w.Checks)
        if (c.Level != Level::Ok) notOk.push_back(c.Item + ": " + c.Found);
    // Up to three checks that are not Ok are listed by name. With none, or with four and more, the
    // section's own summary is used.
    if (!notOk.empty() && notOk.size() <= 3) return {w.Verdict, join(notOk, " · ")};
    return {w.Verdict, w.Summary};
}

SummaryLine stressSummaryLine(const StressTest& s) {
    if (!s.Status.empty()) return {};
    std::vector<std::string> parts;
    if (s.MaxTempC > 0) parts.push_back(qv::sprintf("máx. %.0f °C", s.MaxTempC));
    if (s.EndMHz > 0) parts.push_back(ghzText(s.EndMHz) + " no fim");
    // The duration has no test for 0, so a line that passes the status check has a detail in any
    // case.
    parts.push_back(qv::sprintf("%.0f s em carga", s.Seconds));
    return {s.Verdict, join(parts, " · ")};
}

qv::Summary buildSummary(const Report& r) {
    qv::Summary out;
    out.Hostname = r.System.Hostname;
    out.User = r.System.User;
    out.OS = osLine(r.System);
    out.CPU = r.CPU.Model.empty() ? "não identificado" : r.CPU.Model;
    out.CPUDetail = cpuDetail(r.CPU);
    out.MemoryTotalBytes = r.Memory.TotalBytes;
    out.MemoryDetail = memoryDetail(r.Memory);
    fillStorage(out, r.Storage);
    fillGraphics(out, r.GPU);
    fillBoard(out, r.Board);
    fillBattery(out, r.Peripherals.Batteries);
    std::tie(out.Upgrades, out.UpgradesDetail) = upgradesSummary(r);
    std::tie(out.Programs, out.ProgramsDetail) = programsSummary(r.Processes);
    std::tie(out.Win11, out.Win11Detail) = win11SummaryLine(r.Windows11);
    // Copied even when the verdict is empty and both Win11 texts are blank.
    out.Win11Level = r.Windows11.Level;
    std::tie(out.License, out.LicenseDetail) = licenseSummary(r.License);
    std::tie(out.Stress, out.StressDetail) = stressSummaryLine(r.Stress);
    return out;
}

}  // namespace qv
