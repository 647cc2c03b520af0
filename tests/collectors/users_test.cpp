/*
 * Runs the users collector against a fake registry and folder listing and checks the accounts it
 * reports, then tests the path and home-folder helpers on their own. The collector tests follow
 * one path: fill a fake platform, let collectUsers set the running user and collect, then look
 * accounts up by position or by name. A shared desktop fixture puts each odd case in one machine,
 * so the expected lists depend on every line of it. Trouble reading the registry is expected in
 * the section's status, not as a returned error.
 */
#include "collectors/users.h"

#include <gtest/gtest.h>

#include "collectors/recorded.h"
#include "collectors/system.h"
#include "platform/clock.h"
#include "support/fake_platform.h"

namespace qv {
namespace {

using namespace qv::testing;

constexpr std::int64_t T0 = 1714562100;  // 2024-05-01
constexpr const char* kList = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";

// Expected times pass through the same local-time conversion and text format as the report's, so
// the assertions hold in any time zone.
std::string at(std::int64_t t) { return formatLocalDateTime(toLocalTime(t)); }

// Takes a whole RegValue rather than a string, so that a test can also store a value of the wrong
// type.
void profile(FakePlatform& p, const std::string& sid, RegValue path) {
    p.registry.set(RegRoot::LocalMachine, std::string(kList) + "\\" + sid, "ProfileImagePath", std::move(path));
}

// The user must be set before Collect runs, because the Current flags are worked out from it. The
// error check is non-fatal since gtest's ASSERT macros cannot be used in a function that returns a
// value.
Report collectUsers(FakePlatform& p, const std::string& user) {
    Report r = freshReport();
    r.System.User = user;
    Error err = UsersCollector(p.accounts, p.listing).Collect(noDeadline(), r);
    EXPECT_FALSE(err) << err.message();
    return r;
}

std::vector<std::string> names(const Report& r) {
    std::vector<std::string> out;
    for (const UserAccount& a : r.Users.Accounts) out.push_back(a.Name);
    return out;
}

// The result refers into the report passed in, so the report must outlive it.
const UserAccount& account(const Report& r, const std::string& name) {
    for (const UserAccount& a : r.Users.Accounts)
        if (a.Name == name) return a;
    // Static, so the reference stays valid after a failed lookup; the failure is recorded and the
    // test goes on with blank fields.
    static const UserAccount none;
    ADD_FAILURE() << "no account " << name;
    return none;
}

// A machine with service profiles, two users, a cloud-directory account and
// leftovers in C:\Users.
FakePlatform desktop() {
    FakePlatform p;
    // The variable is written in lower case here and set as SystemRoot below, so expansion has to
    // ignore case.
    profile(p, "S-1-5-18", RegValue::ofString("%systemroot%\\system32\\config\\systemprofile"));
    profile(p, "S-1-5-19", RegValue::ofString("C:\\Windows\\ServiceProfiles\\LocalService"));
    profile(p, "S-1-5-20", RegValue::ofString("C:\\Windows\\ServiceProfiles\\NetworkService"));
    // The registry says ANA and the folder is ana. The two must be matched as one account, or ana
    // would turn up a second time as an orphan.
    profile(p, "S-1-5-21-111-222-333-1001", RegValue::ofString("C:\\Users\\ANA"));
    profile(p, "S-1-5-21-111-222-333-1002", RegValue::ofString("%SystemDrive%\\Users\\bruno"));
    profile(p, "S-1-12-1-444-555", RegValue::ofString("C:\\Users\\nuvem"));
    profile(p, "S-1-5-21-111-222-333-1003", RegValue::ofDword(7));  // not a text: skipped
    // This key has no ProfileImagePath at all, so like the number above it must yield no account.
    p.registry.set(RegRoot::LocalMachine, std::string(kList) + "\\S-1-5-21-111-222-333-1004", "Outro",
                   RegValue::ofString("x"));
    p.env["SystemRoot"] = "C:\\Windows";

    p.listing.folder("C:\\Users", T0);
    p.listing.folder("C:\\Users\\ana", T0);
    p.listing.file("C:\\Users\\ana\\NTUSER.DAT", T0 + 100);
    // Dated two days ahead of the real clock rather than of T0, so it lies in the future whenever
    // the test runs.
    p.listing.file("C:\\Users\\ana\\futuro.txt", unixNow() + 2 * 86400);
    p.listing.folder("C:\\Users\\ana\\Documents", T0 + 50);
    p.listing.folder("C:\\Users\\bruno", T0);
    // Only the folder's own details are refused here. For joao below they are readable and the
    // contents are refused, which loses the last activity but keeps the modified time.
    p.listing.denyInfo("C:\\Users\\bruno", "Acesso negado.");
    p.listing.folder("C:\\Users\\joao", T0 + 7);
    p.listing.denyList("C:\\Users\\joao", "Acesso negado.");
    p.listing.folder("C:\\Users\\nuvem", T0);
    // None of these may be reported as orphans, and neither may desktop.ini, which is a file.
    for (const char* special : {"Public", "Default", "Default User", "All Users", ".cache"})
        p.listing.folder(std::string("C:\\Users\\") + special, T0);
    p.listing.file("C:\\Users\\desktop.ini", T0);
    p.listing.folder("C:\\Windows\\ServiceProfiles\\LocalService", T0);
    return p;
}

TEST(UsersCollector, ProfilesOrphansCurrentAndOrder) {
    FakePlatform p = desktop();
    Report r = collectUsers(p, "DESKTOP-X\\ana");
    EXPECT_EQ(r.Users.Status, "");
    // The order ignores case: a plain byte comparison would put LocalService and NetworkService
    // ahead of bruno.
    EXPECT_EQ(names(r), (std::vector<std::string>{"ANA", "bruno", "joao", "LocalService", "NetworkService", "nuvem",
                                                  "systemprofile"}));
    const UserAccount& ana = r.Users.Accounts[0];
    // DESKTOP-X\ana has to match ANA, so the machine prefix and the letter case do not count.
    EXPECT_TRUE(ana.Current);
    EXPECT_FALSE(ana.System);
    EXPECT_EQ(ana.ID, "S-1-5-21-111-222-333-1001");
    EXPECT_EQ(ana.Source, "registro (ProfileList)");
    EXPECT_EQ(ana.Shell, "");
    EXPECT_TRUE(ana.HomeExists);
    EXPECT_EQ(ana.HomeModified, at(T0));
    // The newest believable entry wins: NTUSER.DAT at T0 + 100 beats Documents at T0 + 50.
    EXPECT_EQ(ana.HomeLastActivity, at(T0 + 100)) << "a file dated in the future is not believed";

    const UserAccount& bruno = account(r, "bruno");
    EXPECT_EQ(bruno.HomeDir, "C:\\Users\\bruno") << "variables expanded";
    EXPECT_TRUE(bruno.HomeExists) << "refused, yet there";
    EXPECT_EQ(bruno.HomeModified, "");
    EXPECT_EQ(bruno.HomeLastActivity, "");

    const UserAccount& joao = account(r, "joao");
    EXPECT_TRUE(joao.Orphan);
    EXPECT_FALSE(joao.System);
    EXPECT_EQ(joao.ID, "");
    EXPECT_EQ(joao.Source, "pasta em C:\\Users sem conta correspondente");
    EXPECT_EQ(joao.HomeDir, "C:\\Users\\joao");
    EXPECT_EQ(joao.HomeModified, at(T0 + 7));
    EXPECT_EQ(joao.HomeLastActivity, "") << "the folder could not be listed";

    EXPECT_TRUE(account(r, "nuvem").System) << "another authority than S-1-5-21";
    EXPECT_EQ(account(r, "systemprofile").HomeDir, "C:\\Windows\\system32\\config\\systemprofile");
    EXPECT_FALSE(account(r, "systemprofile").HomeExists);
    EXPECT_TRUE(account(r, "LocalService").HomeExists);
    for (const UserAccount& a : r.Users.Accounts) {
        if (&a != &ana) {
            EXPECT_FALSE(a.Current) << a.Name;
        }
    }
}

TEST(UsersCollector, UnreadableProfileListStillFindsOrphans) {
    FakePlatform p = desktop();
    p.registry.deny(RegRoot::LocalMachine, kList, "Acesso negado.");
    Report r = collectUsers(p, "ana");
    EXPECT_EQ(r.Users.Status, "não foi possível ler ProfileList no registro: Acesso negado.");
    // With no profiles to match, every ordinary folder becomes an orphan under its on-disk
    // spelling, nuvem included, and the service profiles vanish.
    EXPECT_EQ(names(r), (std::vector<std::string>{"ana", "bruno", "joao", "nuvem"}));
    EXPECT_TRUE(r.Users.Accounts[0].Orphan);
    EXPECT_TRUE(r.Users.Accounts[0].Current);

    FakePlatform bare;
    Report empty = collectUsers(bare, "");
    EXPECT_NE(empty.Users.Status, "");
    EXPECT_TRUE(empty.Users.Accounts.empty());
    // An empty list that is not null tells "looked and found none" apart from "never filled in".
    EXPECT_FALSE(empty.Users.Accounts.isNull());
}

TEST(UsersCollector, OtherSystemDriveAndNoUser) {
    FakePlatform p;
    p.env["SystemDrive"] = "D:";
    profile(p, "S-1-5-21-1-2-3-1001", RegValue::ofString("D:\\Users\\ana"));
    p.listing.folder("D:\\Users\\ana", T0);
    p.listing.folder("D:\\Users\\zeca", T0);
    // Must stay out of the result, since orphans are sought only on the system drive, here D:.
    p.listing.folder("C:\\Users\\outro", T0);
    Report r = collectUsers(p, "");
    EXPECT_EQ(names(r), (std::vector<std::string>{"ana", "zeca"}));
    EXPECT_FALSE(r.Users.Accounts[0].Current) << "no running user, nobody is current";
    EXPECT_EQ(r.Users.Accounts[1].Source, "pasta em D:\\Users sem conta correspondente");
}

TEST(CleanPath, OneSpellingPerFolder) {
    struct Case { const char* in; const char* want; };
    // Covers letter case on drive paths, doubled and trailing separators, and dot segments; ".."
    // at the root goes nowhere, so "/../home" gives "/home".
    const Case cases[] = {
        {"C:\\Users\\ANA", "c:/users/ana"},           {"C:\\Users\\\\ana\\", "c:/users/ana"},
        {"C:\\Users\\.\\ana", "c:/users/ana"},        {"C:\\Users\\x\\..\\ana", "c:/users/ana"},
        {"/home//ana/", "/home/ana"},                 {"/../home", "/home"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(cleanPath(c.in), c.want) << c.in;
}

TEST(IsSpecialProfileDir, SharedAndHiddenFolders) {
    for (const char* yes : {"Public", "SHARED", "default", "All Users", "lost+found", "Default User", ".cache", "."})
        EXPECT_TRUE(isSpecialProfileDir(yes)) << yes;
    // Near misses: the whole name has to match, so neither a longer word such as "Defaults" nor a
    // fragment such as "all" counts.
    for (const char* no : {"ana", "Defaults", "publico", "all"}) EXPECT_FALSE(isSpecialProfileDir(no)) << no;
}

TEST(FillHomeTimes, LargeHomeFolder) {
    FakeListing listing;
    listing.folder("C:\\Users\\muitos", T0);
    // Times cycle through T0 to T0 + 4999, first peaking at i = 4999, so stopping early in the
    // listing would miss the maximum. They also run past the T0 handed to fillHomeTimes, and must
    // still be accepted.
    for (int i = 0; i < 100000; ++i) listing.file("C:\\Users\\muitos\\f" + std::to_string(i), T0 + i % 5000);
    UserAccount a;
    a.HomeDir = "C:\\Users\\muitos";
    fillHomeTimes(a, listing, T0);
    EXPECT_EQ(a.HomeLastActivity, at(T0 + 4999));
}

}  // namespace
}  // namespace qv
