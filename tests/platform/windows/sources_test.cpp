// The real process table, video counters, profile list and listing, run
// under Wine or Windows.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/platform.h"

namespace {

bool underWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

TEST(WindowsProcesses, TableWithDetailsHoldsThisProgram) {
    qv::ProcessSource& source = qv::realPlatform().processes;
    auto s = source.snapshot(qv::Context::background(), true);
    ASSERT_TRUE(s.ok()) << s.error().message();
    EXPECT_EQ(source.ownPID(), static_cast<std::int32_t>(GetCurrentProcessId()));
    // Fatal because at() on the next line throws when the process is not in the table.
    ASSERT_TRUE(s->count(source.ownPID()));
    const qv::ProcInfo& me = s->at(source.ownPID());
    // The test program has to be built under this very file name, or the three checks on Name,
    // Path and Exe fail.
    EXPECT_EQ(me.Name, "quorvex_tests.exe");
    EXPECT_NE(me.Path.find("quorvex_tests.exe"), std::string::npos) << me.Path;
    EXPECT_EQ(me.Exe, "quorvex_tests.exe");
    EXPECT_FALSE(me.User.empty());
    EXPECT_GT(me.PeakBytes, 0u);
    if (!underWine()) {
        EXPECT_GT(me.MemBytes, 0u);  // Wine leaves the private working set at 0
    }
    EXPECT_GE(s->size(), 2u);
}

TEST(WindowsGpuUsage, SampleEndsWithFiguresOrTheStatus) {
    auto sample = qv::realPlatform().gpu.start(qv::Context::background());
    qv::GpuSampleResult r = sample->finish(qv::Context::background());
    if (underWine()) {
        // Only the start of the status is compared, up to "0x", so the PDH code that follows may
        // vary.
        EXPECT_EQ(r.status.rfind("contadores de vídeo por programa indisponíveis (exigem Windows 10 1709 ou mais "
                                 "novo): PDH 0x",
                                 0),
                  0u)
            << r.status;
        EXPECT_TRUE(r.figures.empty());
    } else {
        // On Windows a sample may work or fail, but it must not name a source and report a failure
        // at once.
        EXPECT_TRUE(r.status.empty() || r.source.empty()) << r.status;
    }
}

TEST(WindowsAccounts, ProfileListAndHomes) {
    qv::Platform& p = qv::realPlatform();
    qv::AccountList list = p.accounts.listAccounts();
    EXPECT_EQ(list.status, "");
    ASSERT_FALSE(list.accounts.empty());
    auto roots = p.accounts.homeRoots();
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0].size(), std::string("C:\\Users").size());
    auto info = p.listing.info(roots[0]);
    ASSERT_TRUE(info.ok()) << info.error().message();
    EXPECT_TRUE(info->exists);
    EXPECT_TRUE(info->isFolder);
    EXPECT_GT(info->modified, 946684800);  // after 2000
    auto entries = p.listing.list(roots[0]);
    ASSERT_TRUE(entries.ok()) << entries.error().message();
    EXPECT_FALSE(entries->empty());
    auto missing = p.listing.info(roots[0] + "\\nao-existe-quorvex");
    // A path that does not exist is a successful answer with exists false, not an error.
    ASSERT_TRUE(missing.ok());
    EXPECT_FALSE(missing->exists);
    if (underWine()) {
        bool found = false;
        for (const qv::AccountEntry& a : list.accounts)
            if (a.id == "S-1-5-21-0-0-0-1000") {
                found = true;
                // Holds when Wine runs as root, since the profile folder is named after that user.
                EXPECT_EQ(a.homeDir, "C:\\users\\root");
                EXPECT_FALSE(a.system);
            }
        EXPECT_TRUE(found);
    }
}

}  // namespace
