// The Linux process table, accounts and listing, on recorded text and on
// this machine.
#include "platform/linux/sources.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <set>

#include "base/text.h"

namespace qv::linux_sys {
namespace {

// Returns the output with its final newline, or an empty string if the command cannot be started.
std::string commandOutput(const char* cmd) {
    std::string out;
    if (FILE* p = popen(cmd, "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// A process name may itself hold spaces and parentheses, so it runs from the first opening
// parenthesis to the last closing one: "77 (a) b) (c) R" gives "a) b) (c". Ticks are user plus
// system time, 250 + 70 = 320 in the first case.
TEST(ParseProcPidStat, NameBetweenParenthesesAndTimes) {
    struct Case { const char* text; bool ok; const char* comm; std::uint64_t ticks; };
    const Case cases[] = {
        {"1234 (bash) S 1 1234 1234 34816 1 4194560 100 0 0 0 250 70 0 0 20 0 1 0 5 0", true, "bash", 320},
        {"77 (a) b) (c) R 1 1 1 0 -1 0 0 0 0 0 3 4 0 0", true, "a) b) (c", 7},
        {"5 () S 1 1 1 0 -1 0 0 0 0 0 1 1 0 0", true, "", 2},
        {"9 (kworker/0:1) I 2 0 0 0 -1 69238880 0 0 0 0 0 0 0 0", true, "kworker/0:1", 0},
        {"9 (cut) S 1 1", false, "", 0},
        {"9 cut S 1 1 1 0 -1 0 0 0 0 0 1 1 0 0", false, "", 0},
        {"9 (x) S 1 1 1 0 -1 0 0 0 0 0 1a 1 0 0", false, "", 0},
        {"", false, "", 0},
    };
    for (const Case& c : cases) {
        ProcStat st;
        EXPECT_EQ(parseProcPidStat(c.text, st), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(st.comm, c.comm) << c.text;
        EXPECT_EQ(st.ticks, c.ticks) << c.text;
    }
}

// The kernel's kB are units of 1024 bytes. The memory figure comes from RssAnon, not from the
// larger VmRSS, and lines that are absent, as for kernel threads, or not numeric give 0.
TEST(ParseProcPidStatus, AnonymousResidentAndPeak) {
    ProcMemory m = parseProcPidStatus("Name:\tbash\nVmHWM:\t    5120 kB\nVmRSS:\t 4000 kB\nRssAnon:\t    1024 kB\n"
                                      "RssFile:\t 2976 kB\n");
    EXPECT_EQ(m.anon, 1024u * 1024);
    EXPECT_EQ(m.peak, 5120u * 1024);
    ProcMemory kernel = parseProcPidStatus("Name:\tkthreadd\nState:\tS (sleeping)\n");
    EXPECT_EQ(kernel.anon, 0u);
    EXPECT_EQ(kernel.peak, 0u);
    EXPECT_EQ(parseProcPidStatus("RssAnon:\tlots kB\n").anon, 0u);
}

TEST(LinuxProcesses, ThisMachinesTable) {
    LinuxProcesses source;
    auto s = source.snapshot(Context::background(), true);
    ASSERT_TRUE(s.ok()) << s.error().message();
    const ProcInfo& me = s->at(source.ownPID());
    // Cutting the command output to the length of Path removes its newline, but it would also let
    // an empty or shortened path match; hence the check for empty that follows. The command names
    // this process by id, since /proc/self would be readlink itself.
    EXPECT_EQ(me.Path, commandOutput(("readlink /proc/" + std::to_string(getpid()) + "/exe").c_str()).substr(
                           0, me.Path.size()));
    EXPECT_FALSE(me.Path.empty());
    EXPECT_EQ(me.Exe, lastPathElement(me.Path));
    EXPECT_EQ(me.User, commandOutput("id -un").substr(0, me.User.size()));
    EXPECT_FALSE(me.User.empty());
    EXPECT_GT(me.MemBytes, 0u);
    EXPECT_GE(me.PeakBytes, me.MemBytes);
    ASSERT_TRUE(s->count(1));
    EXPECT_FALSE(s->at(1).Name.empty());
    const double ps = std::stod(commandOutput("ps -e --no-headers | wc -l"));
    // Processes come and go between the two counts, and the pipeline counts its own, so a tenth
    // plus two is allowed.
    EXPECT_NEAR(static_cast<double>(s->size()), ps, ps * 0.1 + 2);
}

TEST(PasswdAccounts, EveryAccountWithAHome) {
    PasswdAccounts source;
    AccountList list = source.listAccounts();
    EXPECT_EQ(list.status, "");
    std::set<std::string> names;
    for (const AccountEntry& a : list.accounts) {
        names.insert(a.name);
        if (a.name == "root") {
            EXPECT_EQ(a.id, "0");
            EXPECT_FALSE(a.system);
            EXPECT_EQ(a.homeDir, "/root");
            EXPECT_FALSE(a.shell.empty());
        }
    }
    EXPECT_TRUE(names.count("root"));
    // Field 6 is the home folder. Accounts without one are not listed, so they are left out of the
    // expected count as well.
    const std::string getent = commandOutput("getent passwd | awk -F: '$6 != \"\" {print $1}'");
    size_t want = 0;
    for (char c : getent) want += c == '\n';
    EXPECT_EQ(list.accounts.size(), want);
    EXPECT_EQ(source.homeRoots(), (std::vector<std::string>{"/home"}));
    EXPECT_TRUE(isSystemUID(1));
    EXPECT_TRUE(isSystemUID(65534));
    // Root is deliberately not a system account here, though its id lies below the others.
    EXPECT_FALSE(isSystemUID(0));
    EXPECT_FALSE(isSystemUID(1000));
}

TEST(PosixListing, InfoAndEntries) {
    // A writable array, because mkdtemp replaces the six X in place.
    char tmpl[] = "/tmp/quorvex-listing-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    PosixListing listing;
    // Makes a folder, a file, a link to the folder and a link to nothing. The path goes to the
    // shell unquoted, so the template must stay free of spaces.
    ASSERT_EQ(system(("mkdir " + dir + "/sub && touch -d '2024-05-01 10:00:00' " + dir + "/a && ln -s sub " + dir +
                      "/link && ln -s nada " + dir + "/quebrado")
                         .c_str()),
              0);
    auto info = listing.info(dir);
    ASSERT_TRUE(info.ok());
    EXPECT_TRUE(info->exists);
    EXPECT_TRUE(info->isFolder);
    // For info a missing path is a normal answer, exists being false; for list it is an error.
    auto missing = listing.info(dir + "/nao-existe");
    ASSERT_TRUE(missing.ok());
    EXPECT_FALSE(missing->exists);
    EXPECT_FALSE(listing.list(dir + "/nao-existe").ok());
    auto entries = listing.list(dir);
    ASSERT_TRUE(entries.ok());
    std::map<std::string, ListedEntry> byName;
    for (const ListedEntry& e : *entries) byName[e.name] = e;
    // Exactly the four entries made above, so "." and ".." must be left out.
    ASSERT_EQ(byName.size(), 4u);
    EXPECT_TRUE(byName["sub"].isFolder);
    // A link to a folder counts as a folder, while a broken link is still listed, with its own
    // time.
    EXPECT_TRUE(byName["link"].isFolder);
    EXPECT_FALSE(byName["a"].isFolder);
    EXPECT_TRUE(byName["quebrado"].hasTime) << "the link itself has a time";
    EXPECT_EQ(listing.join(dir, "a"), dir + "/a");
    // The root already ends in a slash and must not get a second one.
    EXPECT_EQ(listing.join("/", "home"), "/home");
    system(("rm -rf " + dir).c_str());
}

}  // namespace
}  // namespace qv::linux_sys
