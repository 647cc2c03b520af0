/*
 * Checks the time texts, the system section of the report and the order in which collectors run.
 * The collector tests set host facts, host name or account on a fake platform, run the collector
 * on a new report and compare the fields. One test feeds errors to see what is still filled in. On
 * systems other than Windows, a last test runs against the real machine and compares the report
 * with the output of shell commands.
 */
#include "collectors/system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <regex>

#include "collectors/all.h"
#include "support/fake_platform.h"

namespace {

TEST(TimeTexts, OffsetsAndDates) {
    EXPECT_EQ(qv::formatOffset(0), "+00:00");
    // Hours and minutes come from the size of the offset and the sign is put in front: -34200 s is
    // 9 h 30 min, so "-09:30". 19800 s is 5 h 30 min.
    EXPECT_EQ(qv::formatOffset(-10800), "-03:00");
    EXPECT_EQ(qv::formatOffset(19800), "+05:30");
    EXPECT_EQ(qv::formatOffset(-34200), "-09:30");

    qv::LocalTime t{2024, 5, 1, 14, 3, 9, -10800, "-03"};
    EXPECT_EQ(qv::formatRFC3339(t), "2024-05-01T14:03:09-03:00");
    EXPECT_EQ(qv::formatLocalDateTime(t), "2024-05-01 14:03:09");
    // RFC 3339 text writes a zero offset as "Z", while formatOffset keeps "+00:00".
    t.offsetSeconds = 0;
    EXPECT_EQ(qv::formatRFC3339(t), "2024-05-01T14:03:09Z");
}

// Facts as a Windows 11 machine gives them. The uptime is 86400 + 3600 + 60 + 1 = 90061 seconds,
// one of each unit, and the boot time is set back from now by the same amount.
qv::HostFacts windowsFacts() {
    qv::HostFacts h;
    h.Hostname = "DESKTOP-FACTS";
    h.OS = "windows";
    h.Platform = "microsoft Windows 11 Pro";
    h.PlatformFamily = "Standalone Workstation";
    h.PlatformVersion = h.KernelVersion = "10.0.22631.3880 Build 22631.3880";
    h.KernelArch = "x86_64";
    h.Uptime = 90061;
    h.BootTime = static_cast<std::uint64_t>(qv::unixNow()) - 90061;
    h.Procs = 187;
    h.HostID = "6a4b5c2d-1111-2222-3333-444455556666";
    return h;
}

TEST(SystemCollector, CopiesHostFacts) {
    qv::FakePlatform fake;
    fake.sysinfo.hostname = std::string("");  // empty: the facts' name fills in
    fake.sysinfo.host = windowsFacts();
    qv::Report r = qv::NewReport("quorvex", "test");
    qv::SystemCollector c(fake.platform);
    EXPECT_EQ(c.Name(), "sistema");
    qv::Error err = c.Collect(qv::Context::background(), r);
    ASSERT_FALSE(err) << err.message();
    const qv::SystemInfo& s = r.System;
    EXPECT_EQ(s.Hostname, "DESKTOP-FACTS");
    // Not set in this test, so this is the fake's default account.
    EXPECT_EQ(s.User, "FAKE-HOST\\tester");
    EXPECT_EQ(s.OS, "windows");
    // The facts say "microsoft"; the first letter is raised.
    EXPECT_EQ(s.Platform, "Microsoft Windows 11 Pro");
    EXPECT_EQ(s.PlatformFamily, "Standalone Workstation");
    EXPECT_EQ(s.KernelVersion, "10.0.22631.3880 Build 22631.3880");
    EXPECT_EQ(s.KernelArch, "x86_64");
    EXPECT_EQ(s.UptimeSeconds, 90061u);
    // The odd second of the 90061 is dropped.
    EXPECT_EQ(s.Uptime, "1 dia, 1 h, 1 min");
    // Only the form is checked here and in the next two lines, since the values depend on the
    // clock and time zone of the machine running the test.
    EXPECT_TRUE(std::regex_match(s.BootTime, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << s.BootTime;
    EXPECT_TRUE(std::regex_match(s.CollectedAt, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:\d\d))")))
        << s.CollectedAt;
    EXPECT_TRUE(std::regex_match(s.Timezone, std::regex(R"(.+ \(UTC[+-]\d\d:\d\d\))"))) << s.Timezone;
    // From the build, not from the facts, which say "windows" on every machine this test runs on.
    EXPECT_EQ(s.GoOS, std::string(qv::buildOS()));
    EXPECT_EQ(s.Arch, "amd64");
    EXPECT_EQ(s.HostID, "6a4b5c2d-1111-2222-3333-444455556666");
    EXPECT_EQ(s.Procs, 187u);
    EXPECT_EQ(s.Virtualization, "");
}

// The fake's host name is left at its default here, to show that the facts' name is used only when
// that one is empty.
TEST(SystemCollector, OwnHostNameVirtualizationAndMissingBootTime) {
    qv::FakePlatform fake;
    qv::HostFacts h = windowsFacts();
    // Zero means unknown and must give an empty text, not a date in 1970.
    h.BootTime = 0;
    h.Platform = "";
    h.VirtualizationSystem = "kvm";
    h.VirtualizationRole = "guest";
    fake.sysinfo.host = h;
    qv::Report r = qv::NewReport("quorvex", "test");
    ASSERT_FALSE(qv::SystemCollector(fake.platform).Collect(qv::Context::background(), r));
    EXPECT_EQ(r.System.Hostname, "fake-host");  // the system's own name wins
    EXPECT_EQ(r.System.BootTime, "");
    EXPECT_EQ(r.System.Platform, "");
    EXPECT_EQ(r.System.Virtualization, "kvm (guest)");
}

// Windows removes a variable that is set to an empty text, while POSIX keeps it with an empty
// value. The change lasts for the rest of the process.
void setEnv(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value);
#else
    ::setenv(name, value, 1);
#endif
}

TEST(SystemCollector, FailedHostFactsKeepTheFirstSteps) {
    qv::FakePlatform fake;
    // Both sources fail. The fields that don't depend on them must be filled before the error is
    // returned, and the facts' own fields stay at their defaults.
    fake.sysinfo.host = qv::Error("acesso negado");
    fake.sysinfo.account = qv::Error("sem token");
    // With no account to be had, the name comes from the environment. USER is emptied so that
    // USERNAME has to supply "maria".
    setEnv("USER", "");
    setEnv("USERNAME", "maria");
    qv::Report r = qv::NewReport("quorvex", "test");
    qv::Error err = qv::SystemCollector(fake.platform).Collect(qv::Context::background(), r);
    ASSERT_TRUE(err);
    // Only the end of the message is checked; the text in front of the colon is left open.
    EXPECT_NE(err.message().find(": acesso negado"), std::string::npos) << err.message();
    EXPECT_FALSE(r.System.CollectedAt.empty());
    EXPECT_FALSE(r.System.Timezone.empty());
    EXPECT_FALSE(r.System.GoOS.empty());
    EXPECT_EQ(r.System.Arch, "amd64");
    EXPECT_EQ(r.System.Hostname, "fake-host");
    EXPECT_EQ(r.System.User, "maria");
    EXPECT_EQ(r.System.OS, "");
    EXPECT_EQ(r.System.UptimeSeconds, 0u);
    EXPECT_EQ(r.System.Uptime, "");
}

// The run order, and which collectors need Windows' own sources.
TEST(CollectorList, FixedOrderAndWindowsOnlyOnWindows) {
    // These come first on every system, in this order.
    const std::vector<std::string> portable = {"sistema", "cpu", "programas", "memoria", "armazenamento", "rede",
                                               "usuarios"};
    std::vector<std::string> want = portable;
    // Chosen at run time by buildOS, so both branches are compiled everywhere.
    if (qv::buildOS() == "windows") {
        for (const char* name : {"cpu-detalhes", "memoria-modulos", "discos", "placa-mae", "tpm", "gpu", "monitores",
                                 "bateria", "rede-link", "upgrade-dados", "vinculos", "licenca",
                                 "programas-instalados"})
            want.push_back(name);
    } else {
        // The only one that runs without Windows' sources, to say it could not look.
        want.push_back("vinculos");
    }
    qv::FakePlatform fake;
    std::vector<std::string> names;
    // Only the names are read; nothing is collected.
    for (const auto& c : qv::makeCollectors(fake.platform)) names.push_back(c->Name());
    EXPECT_EQ(names, want);
}

#ifndef _WIN32
// Gives the command's standard output without line ends at its end, or an empty text if it can't
// be started. Longer lines arrive in pieces and are joined.
std::string commandOutput(const char* cmd) {
    std::string out;
    if (FILE* p = popen(cmd, "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// The real source on this Linux machine.
TEST(SystemCollector, ReportsThisLinuxMachine) {
    qv::Report r = qv::NewReport("quorvex", "test");
    qv::Error err = qv::SystemCollector(qv::realPlatform()).Collect(qv::Context::background(), r);
    ASSERT_FALSE(err) << err.message();
    const qv::SystemInfo& s = r.System;
    EXPECT_EQ(s.GoOS, "linux");
    EXPECT_EQ(s.OS, "linux");
    EXPECT_EQ(s.Hostname, commandOutput("hostname"));
    EXPECT_EQ(s.User, commandOutput("id -un"));
    // Read after the report was made, so it may be slightly ahead; two seconds are allowed for
    // that.
    std::ifstream uptime("/proc/uptime");
    double up = 0;
    uptime >> up;
    EXPECT_NEAR(static_cast<double>(s.UptimeSeconds), up, 2.0);
    // The file is in shell syntax, so the shell reads it and prints ID.
    std::string id = commandOutput(". /etc/os-release && echo $ID");
    // Must hold before the next line writes to id[0].
    ASSERT_FALSE(id.empty());
    // toupper is undefined for negative values, hence the cast to unsigned char. The report raises
    // the first letter in the same way.
    id[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(id[0])));
    EXPECT_EQ(s.Platform, id);
    EXPECT_EQ(s.KernelVersion, commandOutput("uname -r"));
    EXPECT_EQ(s.KernelArch, commandOutput("uname -m"));
    EXPECT_FALSE(s.BootTime.empty());
    EXPECT_GT(s.Procs, 1u);
    // A UUID as text: 32 hex digits and 4 hyphens.
    EXPECT_EQ(s.HostID.size(), 36u) << s.HostID;
}
#endif

}  // namespace
