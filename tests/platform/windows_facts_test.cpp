#include "platform/windows_facts.h"

#include <gtest/gtest.h>

namespace {

using qv::RegRoot;
using qv::RegValue;

qv::FakeRegistry currentVersion(const char* product, const char* build) {
    qv::FakeRegistry reg;
    reg.set(RegRoot::LocalMachine, qv::kWindowsCurrentVersionKey, "ProductName", RegValue::ofString(product));
    if (build) reg.set(RegRoot::LocalMachine, qv::kWindowsCurrentVersionKey, "CurrentBuildNumber", RegValue::ofString(build));
    return reg;
}

TEST(WindowsFacts, PlatformName) {
    struct Case {
        const char* product;
        const char* build;
        const char* want;
    };
    const Case cases[] = {
        {"Windows 10 Pro", "22631", "Microsoft Windows 11 Pro"},
        {"Windows 10 Pro", "21999", "Microsoft Windows 10 Pro"},
        {"Windows 10 Home", nullptr, "Microsoft Windows 10 Home"},
        {"Microsoft Windows XP", "2600", "Microsoft Windows XP"},
        {"Windows 7 Professional", "7601", "Microsoft Windows 7 Professional"},
        {"Windows Server 2022 Standard", "20348", "Microsoft Windows Server 2022 Standard"},
    };
    for (const Case& c : cases) {
        qv::FakeRegistry reg = currentVersion(c.product, c.build);
        EXPECT_EQ(qv::windowsPlatformName(reg), c.want) << c.product << " " << (c.build ? c.build : "-");
    }
    qv::FakeRegistry sp = currentVersion("Windows 7 Professional", "7601");
    sp.set(RegRoot::LocalMachine, qv::kWindowsCurrentVersionKey, "CSDVersion", RegValue::ofString("Service Pack 1"));
    EXPECT_EQ(qv::windowsPlatformName(sp), "Microsoft Windows 7 Professional Service Pack 1");
    sp.set(RegRoot::LocalMachine, qv::kWindowsCurrentVersionKey, "CSDVersion", RegValue::ofString(""));
    EXPECT_EQ(qv::windowsPlatformName(sp), "Microsoft Windows 7 Professional");
}

TEST(WindowsFacts, FamilyVersionArchitecture) {
    EXPECT_EQ(qv::windowsPlatformFamily(1), "Standalone Workstation");
    EXPECT_EQ(qv::windowsPlatformFamily(2), "Server (Domain Controller)");
    EXPECT_EQ(qv::windowsPlatformFamily(3), "Server");
    EXPECT_EQ(qv::windowsPlatformFamily(0), "");
    EXPECT_EQ(qv::windowsKernelVersion(10, 0, 19045, 4651), "10.0.19045.4651 Build 19045.4651");
    EXPECT_EQ(qv::windowsKernelVersion(6, 1, 7601, 0), "6.1.7601.0 Build 7601.0");
    const std::tuple<unsigned, unsigned, const char*> arches[] = {
        {9, 6, "x86_64"}, {12, 0, "aarch64"}, {5, 0, "arm"}, {6, 0, "ia64"}, {0, 2, "i386"},
        {0, 3, "i386"}, {0, 5, "i586"}, {0, 6, "i686"}, {0, 15, "i686"}, {99, 0, ""},
    };
    for (const auto& [arch, level, want] : arches) EXPECT_EQ(qv::windowsKernelArch(arch, level), want) << arch << "/" << level;
}

TEST(WindowsFacts, MachineGuid) {
    qv::FakeRegistry reg;
    EXPECT_FALSE(qv::windowsMachineGuid(reg).ok());
    reg.set(RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Cryptography", "MachineGuid",
            RegValue::ofString("6A4B5C2D-1111-2222-3333-444455556666"));
    auto guid = qv::windowsMachineGuid(reg);
    ASSERT_TRUE(guid.ok());
    EXPECT_EQ(*guid, "6a4b5c2d-1111-2222-3333-444455556666");
    reg.set(RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Cryptography", "MachineGuid", RegValue::ofString("{abc}"));
    EXPECT_FALSE(qv::windowsMachineGuid(reg).ok());
}

}  // namespace
