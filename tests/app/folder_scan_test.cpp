/*
 * Checks the folder scan on three levels: the progress line as plain text, scanFolders called
 * directly on a fake lister and volume, and a full runProgram call whose JSON is read back. SetUp
 * builds one small fake disk, and the byte counts expected later follow from its two files. A test
 * that needs a slow or interrupted scan installs onList before scanning, and the fake lister calls
 * it while a folder is being listed.
 */
#include "app/folder_scan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <thread>

#include "app/run.h"
#include "base/file.h"
#include "model/json.h"
#include "support/fake_platform.h"
#include "support/recording_console.h"

namespace qv {
namespace {

// Gigabytes are decimal and rounded to one place, so 49,000,000 bytes show as 0.0 and 51,000,000
// as 0.1. Leading zero units of time are dropped: 45 s stays 45s, while 60 s becomes 1m0s.
TEST(FolderProgressLine, CountsSizesAndElapsedTime) {
    struct Case {
        std::uint64_t files, bytes;
        long seconds;
        const char* text;
    } cases[] = {
        {0, 0, 0, "Analisando pastas em C:\\: 0 arquivos, 0.0 GB, 0s"},
        {999, 49'000'000, 45, "Analisando pastas em C:\\: 999 arquivos, 0.0 GB, 45s"},
        {1000, 51'000'000, 60, "Analisando pastas em C:\\: 1.000 arquivos, 0.1 GB, 1m0s"},
        {1234567, 5'600'000'000, 125, "Analisando pastas em C:\\: 1.234.567 arquivos, 5.6 GB, 2m5s"},
        {18446744073709551615ULL, 1'000'000'000'000, 3607,
         "Analisando pastas em C:\\: 18.446.744.073.709.551.615 arquivos, 1000.0 GB, 1h0m7s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(folderProgressLine("C:\\", c.files, c.bytes, std::chrono::seconds(c.seconds)), c.text);
}

class FolderScanRun : public ::testing::Test {
protected:
    // The root holds 700 bytes and Users 300, 1000 in all. The volume has 10,000 - 8,000 = 2,000
    // bytes in use, which leaves 1,000 that the scan cannot account for.
    void SetUp() override {
        std::size_t c = fake_.scanLister.addFolder();
        fake_.scanLister.addRoot("C:\\", c);
        fake_.scanLister.addFile(c, "a.bin", 700);
        fake_.scanLister.addFile(fake_.scanLister.addSubfolder(c, "Users"), "b", 300);
        VolumeFacts v;
        v.Path = "C:\\";
        v.Device = "C:";
        v.Fixed = v.SpaceKnown = true;
        v.TotalBytes = 10'000;
        v.FreeBytes = 8'000;
        v.Media = "SSD";
        fake_.volumes.list = {v};
    }
    FakePlatform fake_;
    RecordingConsole console_;
};

// Listing returns at once here, so the scan is over before a progress line is due.
TEST_F(FolderScanRun, QuickScanPrintsNothing) {
    FoldersSection s = scanFolders(console_, fake_.platform, LocalRoots(fake_.volumes), Context::background());
    EXPECT_EQ(console_.stdout_(), "");
    EXPECT_EQ(s.Status, "");
    ASSERT_EQ(s.Roots.size(), 1u);
    EXPECT_EQ(s.Roots[0].ScannedBytes, 1000u);
    EXPECT_EQ(s.Roots[0].Unscanned, 1000u);
}

TEST_F(FolderScanRun, SlowScanRewritesOneLineThenEndsIt) {
    // Holding up the listing makes the scan last long enough for progress to be drawn.
    fake_.scanLister.onList = [](std::size_t) { std::this_thread::sleep_for(std::chrono::milliseconds(500)); };
    FoldersSection s = scanFolders(console_, fake_.platform, LocalRoots(fake_.volumes), Context::background());
    const std::string& out = console_.stdout_();
    // The carriage return takes the cursor back to the start of the line, so each update
    // overwrites the one before it.
    EXPECT_EQ(out.rfind("\r  Analisando pastas em C:\\: ", 0), 0u) << out;
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line break, at the end";
    EXPECT_NE(out.find(" arquivos, 0.0 GB, "), std::string::npos) << out;
    EXPECT_FALSE(s.Partial);
}

// The context ends while the root is listed, as the time limit would; ending it
// from the listing itself leaves no clock to decide how much was read.
TEST_F(FolderScanRun, AnEndedLimitMarksThePartialScan) {
    Context ctx = Context::background();
    // The lambda cancels its own copy of ctx, yet scanFolders has to notice it through the one
    // passed in, so copies must share their cancelled state.
    fake_.scanLister.onList = [ctx](std::size_t) { ctx.cancel(); };
    FoldersSection s = scanFolders(console_, fake_.platform, LocalRoots(fake_.volumes), ctx);
    EXPECT_TRUE(s.Partial);
    EXPECT_FALSE(s.PartialReason.empty());
    ASSERT_EQ(s.Roots.size(), 1u);
    EXPECT_EQ(s.Roots[0].ScannedBytes, 700u) << "the root was read, Users not";
}

TEST_F(FolderScanRun, FoldersOptionStoresTheSectionInTheReport) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("quorvex-pastas-" + std::to_string(std::random_device()()));
    fs::create_directories(dir);
    std::string json = fromPath(dir / "r.json");
    RunEnvironment env{console_, fake_.platform};
    ASSERT_EQ(runProgram({"-pastas", "-no-open", "-o", fromPath(dir / "r.html"), "-json", json}, env), 0)
        << console_.stderr_();
    Report back = NewReport("", "");
    // fromJSON returns an error that is true on failure, hence ASSERT_FALSE on success.
    ASSERT_FALSE(fromJSON(readFile(json).value(), back));
    EXPECT_EQ(back.Folders.Status, "");
    ASSERT_EQ(back.Folders.Roots.size(), 1u);
    EXPECT_EQ(back.Folders.Roots[0].Path, "C:\\");
    EXPECT_EQ(back.Folders.Roots[0].Files, 2u);

    // The second run replaces the same JSON file, so a section left over from the first run would
    // show up here.
    ASSERT_EQ(runProgram({"-no-open", "-o", fromPath(dir / "s.html"), "-json", json}, env), 0);
    Report plain = NewReport("", "");
    ASSERT_FALSE(fromJSON(readFile(json).value(), plain));
    EXPECT_EQ(plain.Folders.Status, "não solicitada");
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace qv
