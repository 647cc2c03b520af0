/*
 * Measures what each program uses by comparing two readings of the process table taken a short
 * wait apart. Collect starts the video sampler, takes the first snapshot, waits, takes the second,
 * and hands both to fillProcesses with the video figures. There the processes are gathered into
 * groups under the key from programKey, and top draws each ranked list from the same groups.
 * Totals come from the second snapshot alone; the first serves only to work out the processor time
 * spent in between.
 */
#include "collectors/processes.h"

#include <algorithm>
#include <map>
#include <set>
#include <thread>

#include "base/text.h"
#include "collect/numbers.h"

namespace qv {

namespace {

// Names for processes whose file carries no description. Keys are in lower case and without
// ".exe", the form programKey looks up.
const std::map<std::string, std::string, std::less<>>& friendlyNames() {
    static const std::map<std::string, std::string, std::less<>> names = {
        {"msmpeng", "Microsoft Defender (antivírus)"},
        {"mssense", "Microsoft Defender for Endpoint"},
        {"nissrv", "Microsoft Defender (inspeção de rede)"},
        {"svchost", "Serviços do Windows (svchost)"},
        {"dwm", "Gerenciador de Janelas da Área de Trabalho"},
        {"system", "Sistema (kernel e drivers)"},
        {"registry", "Registro do Windows"},
        {"memory compression", "Compressão de memória do Windows"},
        {"secure system", "Sistema seguro (VBS)"},
        {"csrss", "Subsistema de tempo de execução cliente-servidor"},
        {"lsass", "Autoridade de Segurança Local"},
        {"services", "Gerenciador de serviços"},
        {"wininit", "Inicialização do Windows"},
        {"winlogon", "Logon do Windows"},
        {"smss", "Gerenciador de sessões"},
        {"mousocoreworker", "Windows Update (MoUsoCoreWorker)"},
        {"tiworker", "Windows Update (instalador de módulos)"},
        {"trustedinstaller", "Windows Update (TrustedInstaller)"},
        {"searchindexer", "Indexador da Pesquisa do Windows"},
        {"audiodg", "Isolamento de áudio do Windows"},
        {"spoolsv", "Spooler de impressão"},
        {"wmiprvse", "Host do provedor WMI"},
        {"compattelrunner", "Telemetria de compatibilidade do Windows"},
        {"sgrmbroker", "Agente do monitor de runtime do System Guard"},
    };
    return names;
}

struct Group {
    ProgramUsage u;
    // A set, so that a user running several processes of the program is listed once, in sorted
    // order.
    std::set<std::string> users;
    // Processor seconds spent between the snapshots, the basis of CPUPercent; u.CPUSeconds holds
    // the total since the processes started.
    double cpu = 0;
};

void cutSuffix(std::string& s, std::string_view suffix) {
    if (endsWith(s, suffix)) s.resize(s.size() - suffix.size());
}

// The groups whose value is above 0, highest first, key order among equals, at most ten.
List<ProgramUsage> top(const std::vector<const Group*>& groups, double (*value)(const ProgramUsage&)) {
    std::vector<const Group*> kept;
    for (const Group* g : groups)
        if (value(g->u) > 0) kept.push_back(g);
    // The groups arrive in key order, and the stable sort keeps that order among equal values, so
    // equal programs do not swap places from run to run.
    std::stable_sort(kept.begin(), kept.end(),
                     [&](const Group* a, const Group* b) { return value(a->u) > value(b->u); });
    if (kept.size() > 10) kept.resize(10);
    List<ProgramUsage> out = List<ProgramUsage>::emptyList();
    for (const Group* g : kept) out.push_back(g->u);
    return out;
}

}  // namespace

// Processes with the same key are counted as one program. The key comes from the executable's
// name, not the description, so differing descriptions do not split a program. A process with no
// name at all goes under "?".
std::pair<std::string, std::string> programKey(const ProcInfo& p) {
    std::string exe = p.Exe.empty() ? p.Name : p.Exe;
    cutSuffix(exe, ".exe");
    cutSuffix(exe, ".EXE");
    std::string key = toLowerASCII(exe);
    if (key.empty()) return {"?", "(sem nome)"};
    std::string display = p.Desc;
    if (display.empty()) {
        auto it = friendlyNames().find(key);
        // The fallback is the executable's name with its own capitals, not the lowered key.
        display = it != friendlyNames().end() ? it->second : exe;
    }
    return {key, display};
}

void fillProcesses(ProcessesSection& s, const ProcessSnapshot& first, const ProcessSnapshot& second,
                   const GpuFigures& gpu, int cores, std::int32_t ownPID, double elapsed) {
    s.SampleSeconds = round1(elapsed);
    s.ProcessCount = 0;
    s.Restricted = 0;
    std::map<std::string, Group> groups;  // ascending byte order of the keys
    for (const auto& [pid, p] : second) {
        // The program doing the measuring is left out of both the count and the lists.
        if (pid == ownPID) continue;
        ++s.ProcessCount;
        auto [key, display] = programKey(p);
        auto [it, added] = groups.try_emplace(key);
        Group& g = it->second;
        // The first process met names the group; later ones add only their figures, and a path if
        // none was known yet.
        if (added) {
            g.u.Name = display;
            g.u.Exe = p.Exe.empty() ? p.Name : p.Exe;
            g.u.Path = p.Path;
        }
        if (g.u.Path.empty()) g.u.Path = p.Path;
        ++g.u.Processes;
        if (!p.User.empty()) g.users.insert(p.User);
        g.u.CPUSeconds += p.CPUSeconds;
        g.u.MemBytes += p.MemBytes;
        g.u.MemPeakBytes += p.PeakBytes;
        // A process absent from the first snapshot adds nothing here. Neither does one whose time
        // went down, which means the id now belongs to another process. Going from 5.0 s to 6.5 s
        // adds 1.5.
        if (auto before = first.find(pid); before != first.end() && p.CPUSeconds >= before->second.CPUSeconds)
            g.cpu += p.CPUSeconds - before->second.CPUSeconds;
        if (auto use = gpu.find(pid); use != gpu.end()) {
            // The percentage is the highest among the program's processes, whereas memory and
            // seconds are summed.
            g.u.GPUPercent = std::max(g.u.GPUPercent, use->second.Percent);
            g.u.GPUMemBytes += use->second.MemBytes;
            if (use->second.Seconds > 0) g.u.GPUSeconds += use->second.Seconds;
        }
    }
    std::vector<const Group*> ordered;
    for (auto& [key, g] : groups) {
        // The share is of the whole machine: 2 s of processor time over a 2 s sample on 4 cores is
        // 2 / (4 * 2) = 25%. The test avoids a division by zero, and the cap absorbs timing error.
        if (elapsed > 0 && cores > 0) g.u.CPUPercent = round1(std::min(100.0, g.cpu / (cores * elapsed) * 100));
        g.u.CPUSeconds = round1(g.u.CPUSeconds);
        g.u.GPUPercent = round1(g.u.GPUPercent);
        g.u.GPUSeconds = round1(g.u.GPUSeconds);
        g.u.Users = std::vector<std::string>(g.users.begin(), g.users.end());
        // Pointers into the map stay valid because nothing is inserted or erased after this point.
        ordered.push_back(&g);
    }
    // Shares under 0.1 become 0, which top drops.
    s.CPUNow = top(ordered, [](const ProgramUsage& u) { return u.CPUPercent < 0.1 ? 0.0 : u.CPUPercent; });
    s.CPUTotal = top(ordered, [](const ProgramUsage& u) { return u.CPUSeconds; });
    s.MemNow = top(ordered, [](const ProgramUsage& u) { return static_cast<double>(u.MemBytes); });
    s.MemPeak = top(ordered, [](const ProgramUsage& u) { return static_cast<double>(u.MemPeakBytes); });
    s.GPUNow = top(ordered, [](const ProgramUsage& u) {
        if (u.GPUPercent < 0.1 && u.GPUMemBytes == 0) return 0.0;
        // Sorts by percentage first and lets memory decide between equals: a difference of 0.1
        // weighs 1e11, as much as about 93 GiB of memory.
        return u.GPUPercent * 1e12 + static_cast<double>(u.GPUMemBytes);
    });
    s.GPUTotal = top(ordered, [](const ProgramUsage& u) { return u.GPUSeconds; });
}

Error ProcessesCollector::Collect(const Context& ctx, Report& report) {
    ProcessesSection& s = report.Processes;
    std::unique_ptr<GpuSampler> sample = gpu_.start(ctx);
    // The wait runs on the real clock and now_ only times the sample, so a clock moved by a test
    // changes the elapsed time but not the wait. Taken before the first snapshot, it makes that
    // snapshot's own duration part of the wait.
    const auto waitStart = std::chrono::steady_clock::now();
    const auto t0 = now_();
    auto first = processes_.snapshot(ctx, false);
    if (!first.ok()) {
        s.Status = "não foi possível listar os processos: " + first.error().message();
        return first.error();
    }
    // The wait ends early when the run's deadline passes.
    auto until = waitStart + wait_;
    if (auto deadline = ctx.deadline(); deadline && *deadline < until) until = *deadline;
    // Sleeps in slices of at most 50 ms so that a cancelled run is noticed soon.
    while (std::chrono::steady_clock::now() < until && !ctx.done())
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            until - std::chrono::steady_clock::now(), std::chrono::milliseconds(50)));
    // A run that was cancelled or ran out of time stops here, before any figures are filled in.
    if (Error err = ctx.err()) return err;
    // The sample ends where the second table is read, at the start of the
    // snapshot: opening every process for its details comes after, and
    // counting that time would understate every program's processor share.
    const auto t1 = now_();
    auto second = processes_.snapshot(ctx, true);
    if (!second.ok()) {
        s.Status = "não foi possível listar os processos: " + second.error().message();
        return second.error();
    }
    const double elapsed = std::chrono::duration<double>(t1 - t0).count();
    GpuSampleResult g = sample->finish(ctx);
    s.GPUSource = g.source;
    s.GPUStatus = g.status;
    s.GPUTotalStatus = g.totalStatus;

    // Uses the core count already in the report, if there is one. The fallback may return 0 when
    // the system cannot tell, and fillProcesses then leaves the percentages uncomputed.
    int cores = static_cast<int>(report.CPU.LogicalCores);
    if (cores < 1) cores = static_cast<int>(std::thread::hardware_concurrency());
    fillProcesses(s, *first, *second, g.figures, cores, processes_.ownPID(), elapsed);
    s.Status = "";
    s.MemoryMetric = processes_.memoryMetric();
    s.Source = processes_.sourceText();
    // Must follow fillProcesses, which fills the lists. A reason given by the sampler takes
    // precedence over this text.
    if (s.GPUStatus.empty() && s.GPUNow.empty()) s.GPUStatus = "nenhum programa usou o vídeo durante a amostra";
    if (s.GPUTotalStatus.empty() && s.GPUTotal.empty()) s.GPUTotalStatus = "nenhum programa aberto usou o vídeo";
    return Error();
}

}  // namespace qv
