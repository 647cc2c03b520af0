/*
 * Tests how two process snapshots become ranked lists of programs by processor, memory and video
 * use. proc and snap build the snapshots; most tests pass them straight to fillProcesses, which
 * groups processes by the key from programKey. The collector tests run the whole path with fake
 * sources: a first table without details, the wait, a second table with details, then the fill.
 * They also check the sample length, the status texts and what remains after an error or a
 * deadline.
 */
#include "collectors/processes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "collectors/recorded.h"
#include "support/fake_platform.h"

namespace qv {
namespace {

using namespace qv::testing;
using namespace std::chrono_literals;

// Name and Exe get the same text, and the peak is set to twice the memory, so a test can tell the
// two sums apart. Path stays empty unless a test sets it.
ProcInfo proc(std::int32_t pid, std::string exe, double cpu, std::uint64_t mem = 0, std::string user = "",
              std::string desc = "") {
    ProcInfo p;
    p.PID = pid;
    p.Name = exe;
    p.Exe = exe;
    p.CPUSeconds = cpu;
    p.MemBytes = mem;
    p.PeakBytes = mem * 2;
    p.User = std::move(user);
    p.Desc = std::move(desc);
    return p;
}

// Keys the processes by id, as the collector's tables are. Two entries with the same id would
// leave only the last one.
ProcessSnapshot snap(std::initializer_list<ProcInfo> procs) {
    ProcessSnapshot s;
    for (const ProcInfo& p : procs) s[p.PID] = p;
    return s;
}

// Compares the spelling of Exe exactly, not the grouping key. The pointer leads into the list
// passed in and is valid only while that list exists unchanged; nullptr means the program was not
// listed.
const ProgramUsage* find(const List<ProgramUsage>& list, const std::string& exe) {
    for (const ProgramUsage& u : list)
        if (u.Exe == exe) return &u;
    return nullptr;
}

TEST(ProgramKey, KeyAndDisplayName) {
    struct Case { const char* name; const char* exe; const char* desc; const char* key; const char* display; };
    // The cases agree with removing one ".exe" and then one ".EXE" from the end. "x.EXE.exe" loses
    // both and gives "x", "a.exe.EXE" loses only the second and gives "a.exe", and the mixed case
    // of "Setup.Exe" is kept. The key is lowercased afterwards, and an empty result becomes "?".
    const Case cases[] = {
        {"SETUP.EXE", "SETUP.EXE", "", "setup", "SETUP"},
        {"Setup.Exe", "Setup.Exe", "", "setup.exe", "Setup.Exe"},
        {"a.exe.EXE", "a.exe.EXE", "", "a.exe", "a.exe"},
        {"x.EXE.exe", "x.EXE.exe", "", "x", "x"},
        {"MsMpEng.exe", "MsMpEng.exe", "", "msmpeng", "Microsoft Defender (antivírus)"},
        {"System", "System", "", "system", "Sistema (kernel e drivers)"},
        {"Memory Compression", "Memory Compression", "", "memory compression", "Compressão de memória do Windows"},
        {"svchost.exe", "svchost.exe", "Processo host para serviços", "svchost", "Processo host para serviços"},
        {"bash", "", "", "bash", "bash"},
        {".exe", ".exe", "", "?", "(sem nome)"},
        {"", "", "", "?", "(sem nome)"},
    };
    for (const Case& c : cases) {
        ProcInfo p;
        p.Name = c.name;
        p.Exe = c.exe;
        p.Desc = c.desc;
        auto [key, display] = programKey(p);
        EXPECT_EQ(key, c.key) << c.name;
        EXPECT_EQ(display, c.display) << c.name;
    }
}

TEST(FillProcesses, ProcessorShareOverTheSample) {
    ProcessesSection s;
    auto before = snap({proc(10, "busy.exe", 100), proc(11, "hog.exe", 50), proc(12, "idle.exe", 7),
                        proc(13, "reused.exe", 90)});
    auto after = snap({proc(10, "busy.exe", 104), proc(11, "hog.exe", 70), proc(12, "idle.exe", 7.001),
                       proc(13, "reused.exe", 3), proc(14, "novo.exe", 1.5, 10)});
    // The share is the growth in processor seconds divided by elapsed time times logical
    // processors, here 2 × 8 = 16. busy.exe grew by 4, which gives 25 %; hog.exe grew by 20, which
    // would be 125 % and is held at 100. reused.exe went from 90 down to 3, so its id now belongs
    // to another process.
    fillProcesses(s, before, after, {}, 8, 0, 2.0);
    EXPECT_DOUBLE_EQ(s.SampleSeconds, 2.0);
    EXPECT_EQ(s.ProcessCount, 5);
    EXPECT_EQ(find(s.CPUNow, "busy.exe")->CPUPercent, 25.0);
    EXPECT_EQ(find(s.CPUNow, "hog.exe")->CPUPercent, 100.0) << "clamped";
    EXPECT_EQ(find(s.CPUNow, "idle.exe"), nullptr) << "a share that rounds to 0.0 is not listed";
    EXPECT_EQ(find(s.CPUNow, "reused.exe"), nullptr) << "a reused id adds nothing";
    EXPECT_EQ(find(s.CPUNow, "novo.exe"), nullptr) << "a new process adds nothing to the share";
    ASSERT_NE(find(s.CPUTotal, "novo.exe"), nullptr);
    EXPECT_DOUBLE_EQ(find(s.CPUTotal, "novo.exe")->CPUSeconds, 1.5);
    EXPECT_EQ(find(s.MemNow, "novo.exe")->MemBytes, 10u);
    EXPECT_EQ(s.CPUNow.size(), 2u);
    EXPECT_EQ(s.CPUNow[0].Exe, "hog.exe");
}

TEST(FillProcesses, GroupsProcessesOfOneProgramAndLeavesOwnOut) {
    ProcessesSection s;
    auto second = snap({proc(1, "chrome.exe", 1, 100, "bia"), proc(2, "chrome.exe", 2, 200, "ana"),
                        proc(3, "chrome.exe", 3, 300, "bia"), proc(4, "quorvex.exe", 99, 999, "ana"),
                        proc(5, "CHROME.exe", 0, 0, "")});
    second[2].Path = "C:\\Chrome\\chrome.exe";
    // The same snapshot serves as both ends, so no process gains processor time and CPUNow ends up
    // empty. The sixth argument is the collector's own process id, which takes process 4 out of
    // the count and the lists.
    fillProcesses(s, second, second, {}, 4, 4, 2.0);
    EXPECT_EQ(s.ProcessCount, 4);
    ASSERT_EQ(s.MemNow.size(), 1u);
    const ProgramUsage& chrome = s.MemNow[0];
    EXPECT_EQ(chrome.Processes, 4);
    // User names are listed once each and sorted, and the process without a user adds no empty
    // entry. Sums cover the whole group: 100 + 200 + 300 + 0 = 600 bytes.
    EXPECT_EQ(chrome.Users.items(), (std::vector<std::string>{"ana", "bia"}));
    EXPECT_EQ(chrome.MemBytes, 600u);
    EXPECT_EQ(chrome.MemPeakBytes, 1200u);
    EXPECT_DOUBLE_EQ(chrome.CPUSeconds, 6.0);
    EXPECT_EQ(chrome.Exe, "chrome.exe") << "from the first process of the group";
    EXPECT_EQ(chrome.Path, "C:\\Chrome\\chrome.exe") << "the first path met";
    EXPECT_TRUE(s.CPUNow.empty());
    EXPECT_FALSE(s.CPUNow.isNull()) << "written as []";
    EXPECT_FALSE(s.GPUNow.isNull());
    EXPECT_EQ(find(s.CPUTotal, "quorvex.exe"), nullptr);
}

TEST(FillProcesses, ListsKeepTenHighestWithKeyOrderAmongEquals) {
    ProcessesSection s;
    ProcessSnapshot second;
    // Ids rise while names fall from "po" to "pa", all with equal memory. Had ties kept the id
    // order, "po.exe" would come first; the expected "pa.exe" proves that the key decides. Of 16
    // programs, grande.exe and the nine from "pa" to "pi" fit in the ten places.
    for (int i = 0; i < 15; ++i) second[100 + i] = proc(100 + i, "p" + std::string(1, char('o' - i)) + ".exe", 0, 500);
    second[200] = proc(200, "grande.exe", 0, 9000);
    fillProcesses(s, {}, second, {}, 2, 0, 2.0);
    ASSERT_EQ(s.MemNow.size(), 10u);
    EXPECT_EQ(s.MemNow[0].Exe, "grande.exe");
    EXPECT_EQ(s.MemNow[1].Exe, "pa.exe");
    EXPECT_EQ(s.MemNow[2].Exe, "pb.exe");
    EXPECT_EQ(s.MemNow[9].Exe, "pi.exe");
}

TEST(FillProcesses, VideoFiguresByProcess) {
    ProcessesSection s;
    auto second = snap({proc(1, "jogo.exe", 0), proc(2, "jogo.exe", 0), proc(3, "video.exe", 0),
                        proc(4, "parado.exe", 0), proc(5, "mem.exe", 0)});
    // Each entry holds percent, dedicated memory and seconds. Within a program the highest percent
    // is taken, so 35.24 and 80 give 80, while memory and seconds are added: 100 + 50 = 150, and
    // 3.0 + 1.04 rounds to 4.0. parado.exe drops out because 0.04 rounds to 0.0 and it holds no
    // memory.
    GpuFigures gpu = {{1, {35.24, 100, 3.0}}, {2, {80, 50, 1.04}}, {3, {80, 700, 0}}, {4, {0.04, 0, 0}},
                      {5, {0, 10, 0}}};
    fillProcesses(s, second, second, gpu, 2, 0, 2.0);
    ASSERT_EQ(s.GPUNow.size(), 3u);
    EXPECT_EQ(s.GPUNow[0].Exe, "video.exe") << "equal percent: more dedicated memory first";
    EXPECT_EQ(s.GPUNow[1].Exe, "jogo.exe");
    EXPECT_DOUBLE_EQ(s.GPUNow[1].GPUPercent, 80.0);
    EXPECT_EQ(s.GPUNow[1].GPUMemBytes, 150u);
    EXPECT_EQ(s.GPUNow[2].Exe, "mem.exe") << "memory alone qualifies";
    ASSERT_EQ(s.GPUTotal.size(), 1u);
    EXPECT_DOUBLE_EQ(s.GPUTotal[0].GPUSeconds, 4.0);
}

TEST(FillProcesses, NonFiniteElapsedGivesZero) {
    ProcessesSection s;
    // An elapsed time that is not a number must not spread into the report. The sample length and
    // the share become 0, while the program still appears in the list of total processor time.
    fillProcesses(s, {}, snap({proc(1, "a.exe", 1)}), {}, 2, 0, std::nan(""));
    EXPECT_EQ(s.SampleSeconds, 0.0);
    EXPECT_EQ(s.CPUTotal[0].CPUPercent, 0.0);
}

TEST(ProcessesCollector, FillsTheSectionWithTheSourceTexts) {
    FakePlatform p;
    p.processes.self = 3;
    p.processes.snapshots = {snap({proc(1, "a.exe", 1, 10), proc(3, "eu.exe", 1, 10)}),
                             snap({proc(1, "a.exe", 1.5, 20), proc(3, "eu.exe", 2, 10)})};
    Report r = freshReport();
    r.CPU.LogicalCores = 0;  // falls back to the system's count
    Error err = ProcessesCollector(p.processes, p.gpu, 10ms).Collect(noDeadline(), r);
    ASSERT_FALSE(err) << err.message();
    const ProcessesSection& s = r.Processes;
    EXPECT_EQ(s.Status, "");
    EXPECT_EQ(s.ProcessCount, 1);
    EXPECT_GT(s.CPUNow[0].CPUPercent, 0.0);
    // The first table is read without details and only the second asks for them, because only the
    // second is used for names, users and paths in the report.
    EXPECT_EQ(p.processes.detailsAsked, (std::vector<bool>{false, true}));
    EXPECT_EQ(s.Source, "processos gravados");
    EXPECT_EQ(s.MemoryMetric, "memória gravada");
    EXPECT_EQ(s.GPUSource, "");
    EXPECT_EQ(s.GPUStatus, "contadores de vídeo por programa indisponíveis (exigem Windows 10 1709 ou mais novo): "
                           "PDH 0xC0000BB8");
    EXPECT_EQ(s.GPUTotalStatus, s.GPUStatus);
}

// A table that takes no time to read and processes that take five seconds
// to open for their details, on a clock that only the snapshots move.
class SlowDetails : public FakeProcesses {
public:
    std::chrono::steady_clock::time_point now{};
    Result<ProcessSnapshot> snapshot(const Context& ctx, bool details) override {
        auto s = FakeProcesses::snapshot(ctx, details);
        // The clock stands at 0 before the first table, at 2 s after it and at 7 s after the
        // second. Only the span from 0 to 2 gives the expected sample, so reading the clock after
        // the details would lengthen it and lower each share.
        now += details ? 5s : 2s;  // the two-second wait stands after the first table
        return s;
    }
};

TEST(ProcessesCollector, TheSampleEndsWhenTheSecondTableIsReadNotAfterTheDetails) {
    FakePlatform p;
    SlowDetails processes;
    processes.snapshots = {snap({proc(1, "a.exe", 10)}), snap({proc(1, "a.exe", 14)})};
    Report r = freshReport();
    r.CPU.LogicalCores = 4;
    // The lambda holds processes by reference, so each clock reading sees the time as the
    // snapshots have moved it.
    ASSERT_FALSE(ProcessesCollector(processes, p.gpu, 1ms, [&] { return processes.now; }).Collect(noDeadline(), r));
    EXPECT_EQ(r.Processes.SampleSeconds, 2.0);
    ASSERT_EQ(r.Processes.CPUNow.size(), 1u);
    EXPECT_EQ(r.Processes.CPUNow[0].CPUPercent, 50.0) << "4 processor seconds over 2 s on 4 logical processors";
}

TEST(ProcessesCollector, NoVideoUseGivesItsOwnTexts) {
    FakePlatform p;
    // The counters exist but have no instances. That is different from missing counters: the
    // source is named, and the texts say that no program used the video.
    p.pdh.arrays["\\GPU Engine(*)\\Utilization Percentage"] = makeFormattedArray({}, false);
    p.pdh.arrays["\\GPU Engine(*)\\Running Time"] = makeRawArray({});
    p.processes.snapshots = {snap({proc(1, "a.exe", 1)})};
    Report r = freshReport();
    ASSERT_FALSE(ProcessesCollector(p.processes, p.gpu, 1ms).Collect(noDeadline(), r));
    EXPECT_EQ(r.Processes.GPUSource, "contadores de desempenho GPU Engine e GPU Process Memory (PDH)");
    EXPECT_EQ(r.Processes.GPUStatus, "nenhum programa usou o vídeo durante a amostra");
    EXPECT_EQ(r.Processes.GPUTotalStatus, "nenhum programa aberto usou o vídeo");
}

TEST(ProcessesCollector, TableErrorsAndTheDeadline) {
    FakePlatform failing;
    failing.processes.snapshots = {Error("NtQuerySystemInformation: NTSTATUS 0xC0000022")};
    Report r = freshReport();
    Error err = ProcessesCollector(failing.processes, failing.gpu, 1ms).Collect(noDeadline(), r);
    EXPECT_EQ(err.message(), "NtQuerySystemInformation: NTSTATUS 0xC0000022");
    EXPECT_EQ(r.Processes.Status, "não foi possível listar os processos: NtQuerySystemInformation: NTSTATUS 0xC0000022");

    FakePlatform p;
    p.processes.snapshots = {snap({proc(1, "a.exe", 1)})};
    Report late = freshReport();
    const auto started = std::chrono::steady_clock::now();
    // The sample would last 10 s but the context ends after 50 ms, so the collector has to leave
    // its wait early. The single entry in detailsAsked shows that it does not go on to read the
    // second table.
    err = ProcessesCollector(p.processes, p.gpu, 10s).Collect(Context::withTimeout(50ms), late);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << "the wait ends at the deadline";
    EXPECT_EQ(err.message(), "context deadline exceeded");
    EXPECT_EQ(late.Processes.Status, kNotCollected) << "the section keeps its defaults";
    EXPECT_EQ(p.processes.detailsAsked.size(), 1u);
    EXPECT_EQ(p.pdh.closed, p.pdh.opened) << "the abandoned video sample is released";
}

}  // namespace
}  // namespace qv
