/*
 * Checks, character by character, what the program writes to the console: the progress line, the
 * texts of the stress test and the closing summary. A RecordingConsole stands in for the real one
 * and collects the output, and its outputConsole switch selects between rewriting a line and
 * writing plain lines. The summary tests start from one filled report and change the fields that
 * bring optional lines, collector lines or missing-data texts into play. Since whole strings are
 * compared, blanks and line ends count.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "app/progress.h"
#include "app/stress_console.h"
#include "app/summary_console.h"
#include "support/recording_console.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

// Each update returns to the line start and pads with blanks up to the length of the text before
// it. "abc" after "abcdef" gets three; "ab" after "ação" gets two, where counting its six UTF-8
// bytes would give four.
TEST(TerminalProgress, RewritesTheLineAndBlanksWhatALongerTextLeft) {
    RecordingConsole con;
    TerminalProgress p(con);
    p.update("abcdef");
    p.update("abc");
    EXPECT_EQ(con.stdout_(), "\r  abcdef\r  abc   ");
    p.update("ação");  // counted in characters, not bytes
    p.update("ab");
    p.finish();
    EXPECT_EQ(con.stdout_(), "\r  abcdef\r  abc   \r  ação\r  ab  \n");
}

// The closing line end belongs to a displayed text; without one, finish must not leave an empty
// line.
TEST(TerminalProgress, NothingDisplayedEndsNoLine) {
    RecordingConsole con;
    TerminalProgress p(con);
    p.finish();
    EXPECT_EQ(con.stdout_(), "");
}

TEST(TerminalProgress, AwayFromAConsoleWritesFewPlainLinesAndTheLast) {
    RecordingConsole con;
    con.outputConsole = false;
    // The clock is injected so that 25 seconds pass without waiting. The lambda holds a reference,
    // so this variable must outlive the progress object, and it has to be set before each update.
    TerminalProgress::Clock::time_point now{};
    TerminalProgress p(con, [&] { return now; });
    // Every 400 ms for 25 s, as the folder scan updates.
    for (int ms = 0; ms <= 25000; ms += 400) {
        now = TerminalProgress::Clock::time_point(std::chrono::milliseconds(ms));
        p.update("t=" + std::to_string(ms));
    }
    p.finish();
    // Lines are at least 10 seconds apart: 0, 10000 and 20000 are printed as they come. The loop
    // ends at 24800, the last multiple of 400 up to 25000, and finish writes that pending text.
    EXPECT_EQ(con.stdout_(), "  t=0\n  t=10000\n  t=20000\n  t=24800\n");

    RecordingConsole once;  // a last text already printed is not repeated
    once.outputConsole = false;
    TerminalProgress q(once, [&] { return now; });
    q.update("só esta");
    q.finish();
    q.finish();
    EXPECT_EQ(once.stdout_(), "  só esta\n");
}

TEST(StressConsole, AnnouncesTheDurationInWholeSeconds) {
    const char* head = "Teste de temperatura: o processador vai ficar em carga total por ";
    const char* tail = ". Não use o computador enquanto isso.\n";
    struct Case { StressDuration d; const char* words; };
    // Fractions are cut, not rounded: 59999 ms is announced as 59 seconds. Exactly 60 seconds
    // switches to the minute wording, while 90 stays in seconds.
    const Case cases[] = {{60s, "1 minuto"}, {90s, "90 segundos"}, {1500ms, "1 segundos"}, {4s, "4 segundos"},
                          {59999ms, "59 segundos"}};
    for (const Case& c : cases) EXPECT_EQ(stressAnnouncement(c.d), std::string(head) + c.words + tail);
}

// A zero temperature or clock means no reading, and its part is left out with the separator.
// Elapsed time is cut (14900 ms shows 14) but readings are rounded: 71.4 shows 71, and 2096 MHz
// shows 2,10 GHz.
TEST(StressConsole, LiveLineShowsOnlyTheReadingsItHas) {
    EXPECT_EQ(stressProgressLine(14900ms, 60s, 71.4, 3410), "Teste de temperatura: 14 de 60 s · 71 °C · 3,41 GHz");
    EXPECT_EQ(stressProgressLine(2s, 4s, 0, 2096), "Teste de temperatura: 2 de 4 s · 2,10 GHz");
    EXPECT_EQ(stressProgressLine(2s, 4s, 45, 0), "Teste de temperatura: 2 de 4 s · 45 °C");
    // The last sample may fall past the end; the count stops at the duration.
    EXPECT_EQ(stressProgressLine(62s, 60s, 0, 0), "Teste de temperatura: 60 de 60 s");
    EXPECT_EQ(stressProgressLine(16s, 15s, 0, 0), "Teste de temperatura: 15 de 15 s");
}

Report summaryReport() {
    Report r = NewReport("quorvex", "0.5.1");
    Summary& s = r.Summary;
    s.Hostname = "PC-SALA";
    s.OS = "Windows 10 Pro 22H2";
    s.CPU = "Intel Core i5-8250U";
    s.CPUDetail = "4 núcleos";
    // 8 GiB plus 512 MiB, which the summary must print as 8.5 GiB.
    s.MemoryTotalBytes = 8589934592ull + (1ull << 29);
    s.MemoryDetail = "2 de 2 slots";
    s.Storage = "SSD 256 GB";
    s.StorageDetail = "saúde boa";
    s.GPU = "Intel UHD 620";
    // Each entry holds a collector name, its milliseconds and an error text, empty when it
    // succeeded. Keep tpm third: a later test clears its error by index.
    r.Diagnostics = {{"sistema", 12, ""}, {"placa-mae-com-nome-longo", 3, ""}, {"tpm", 1234, "falha ao consultar"}};
    return r;
}

constexpr const char* kSixLines =
    "\n"
    "  Máquina:  PC-SALA (Windows 10 Pro 22H2)\n"
    "  CPU:      Intel Core i5-8250U — 4 núcleos\n"
    "  RAM:      8.5 GiB — 2 de 2 slots\n"
    "  Discos:   SSD 256 GB — saúde boa\n"
    "  GPU:      Intel UHD 620\n";

TEST(PrintSummary, WithoutExtrasPrintsExactlyTheSixFirstLines) {
    RecordingConsole con;
    Report r = summaryReport();
    // A root by itself must not bring up the folder line; the rest of the section stays as
    // NewReport made it.
    r.Folders.Roots = {FolderRoot{}};  // a folder analysis that did not run
    printSummary(con, r, false);
    EXPECT_EQ(con.stdout_(), kSixLines);
}

TEST(PrintSummary, AddsEachOptionalLineWhenItsSectionHasOne) {
    RecordingConsole con;
    Report r = summaryReport();
    r.Summary.Upgrades = "RAM: vale a pena";
    r.Summary.Win11 = "Pronto para o Windows 11";
    r.Summary.Stress = "Passou: temperatura e velocidade estáveis";
    r.Summary.StressDetail = "máx. 71 °C · 4 s em carga";
    r.Folders.Status = "";
    r.Folders.DurationSeconds = 12.6;
    r.Folders.Roots = {FolderRoot{}, FolderRoot{}};
    // The hint sizes are added in decimal units: 1.5 and 0.26 billion bytes give 1.76, shown as
    // 1.8 GB. The 12.6 seconds above round to 13.
    r.Folders.Hints = {FolderHint{"C:\\Windows\\Temp", "", "", 1'500'000'000}, FolderHint{"x", "", "", 260'000'000}};
    printSummary(con, r, false);
    EXPECT_EQ(con.stdout_(), std::string(kSixLines) +
                                 "  Upgrades: RAM: vale a pena\n"
                                 "  Windows 11: Pronto para o Windows 11\n"
                                 "  Temperatura: Passou: temperatura e velocidade estáveis (máx. 71 °C · 4 s em carga)\n"
                                 "  Pastas:   2 volume(s) analisado(s) em 13 s · 1.8 GB em pastas que costumam dar "
                                 "para limpar\n");
    RecordingConsole noHints;
    r.Folders.Hints = {};
    // Restores the summary but not the folders, so the folder line must remain, now without the
    // part about cleaning.
    r.Summary = summaryReport().Summary;
    printSummary(noHints, r, false);
    EXPECT_EQ(noHints.stdout_(), std::string(kSixLines) + "  Pastas:   2 volume(s) analisado(s) em 13 s\n");
}

// Names are padded to 20 characters inside the brackets and times to four places. A longer name is
// not cut; it pushes the rest of its line to the right.
TEST(PrintSummary, CollectorLinesFollowWithVerboseOrForFailuresWhenThereAreNotes) {
    const std::string failed = "  [tpm                 ] 1234 ms  erro: falha ao consultar\n";
    Report r = summaryReport();

    RecordingConsole verbose;
    printSummary(verbose, r, true);
    EXPECT_EQ(verbose.stdout_(), std::string(kSixLines) + "\n" +
                                     "  [sistema             ]   12 ms  ok\n"
                                     "  [placa-mae-com-nome-longo]    3 ms  ok\n" + failed);

    RecordingConsole quiet;  // a failure without notes stays off the console
    printSummary(quiet, r, false);
    EXPECT_EQ(quiet.stdout_(), kSixLines);

    // Any note opens the extra block, and without verbose just the failed collectors are listed in
    // it.
    r.Notes = {"tpm: falha ao consultar"};
    RecordingConsole notes;
    printSummary(notes, r, false);
    EXPECT_EQ(notes.stdout_(), std::string(kSixLines) + "\n" + failed);

    // With the last error gone, the note alone still produces the blank line that opens the block.
    r.Diagnostics[2].Error.clear();
    RecordingConsole notesOnly;
    printSummary(notesOnly, r, false);
    EXPECT_EQ(notesOnly.stdout_(), std::string(kSixLines) + "\n");
}

// The summary keeps its disk and GPU texts here, yet both lines must say not collected. What
// decides is the interruption note together with the absence of their collectors from Diagnostics;
// cpu and memoria are listed, so those lines keep their values.
TEST(PrintSummary, LinesOfCollectorsTheDeadlineNeverReachedSaySo) {
    Report r = summaryReport();
    r.Diagnostics = {{"sistema", 5, ""}, {"cpu", 3, ""}, {"programas", 2000, ""}, {"memoria", 1, ""}};
    RecordingConsole whole;  // the same collectors without the cut: nothing is missing
    printSummary(whole, r, false);
    EXPECT_EQ(whole.stdout_(), kSixLines);

    r.Notes = {"coleta interrompida: context deadline exceeded"};
    RecordingConsole cut;
    printSummary(cut, r, false);
    EXPECT_EQ(cut.stdout_(), "\n"
                             "  Máquina:  PC-SALA (Windows 10 Pro 22H2)\n"
                             "  CPU:      Intel Core i5-8250U — 4 núcleos\n"
                             "  RAM:      8.5 GiB — 2 de 2 slots\n"
                             "  Discos:   não coletado (tempo esgotado)\n"
                             "  GPU:      não coletado (tempo esgotado)\n"
                             "\n");
}

}  // namespace
}  // namespace qv
