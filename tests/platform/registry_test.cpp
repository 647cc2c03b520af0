#include "platform/registry.h"

#include <gtest/gtest.h>

namespace {

using qv::RegRoot;
using qv::RegValue;

constexpr const char* kCurrentVersion = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

TEST(FakeRegistry, TypedReadsKeysAndListings) {
    qv::FakeRegistry reg;
    reg.set(RegRoot::LocalMachine, kCurrentVersion, "ProductName", RegValue::ofString("Windows 10 Pro"));
    reg.set(RegRoot::LocalMachine, kCurrentVersion, "UBR", RegValue::ofDword(3803));
    reg.set(RegRoot::LocalMachine, "SYSTEM\\Scsi\\Scsi Port 0", "Driver", RegValue::ofString("storahci"));
    reg.set(RegRoot::LocalMachine, "SYSTEM\\Scsi\\Scsi Port 1", "Ids", RegValue::ofStrings({"a", "b"}));
    reg.set(RegRoot::LocalMachine, "SYSTEM\\Scsi\\Scsi Port 1", "EDID", RegValue::ofBinary({0, 255}));
    reg.set(RegRoot::LocalMachine, "SYSTEM\\Scsi\\Scsi Port 1", "Size", RegValue::ofQword(1ULL << 33));

    auto name = qv::regString(reg, RegRoot::LocalMachine, "software\\microsoft\\windows nt\\currentversion", "productname");
    ASSERT_TRUE(name.ok()) << name.error().message();
    EXPECT_EQ(*name, "Windows 10 Pro");
    EXPECT_EQ(*qv::regInteger(reg, RegRoot::LocalMachine, kCurrentVersion, "UBR"), 3803u);
    EXPECT_EQ(*qv::regInteger(reg, RegRoot::LocalMachine, "SYSTEM\\Scsi\\Scsi Port 1", "Size"), 1ULL << 33);
    EXPECT_EQ(*qv::regStrings(reg, RegRoot::LocalMachine, "SYSTEM\\Scsi\\Scsi Port 1", "Ids"),
              (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(*qv::regBinary(reg, RegRoot::LocalMachine, "SYSTEM\\Scsi\\Scsi Port 1", "EDID"),
              (std::vector<std::uint8_t>{0, 255}));

    // Wrong type, missing value, missing key, other root.
    EXPECT_FALSE(qv::regString(reg, RegRoot::LocalMachine, kCurrentVersion, "UBR").ok());
    EXPECT_FALSE(qv::regInteger(reg, RegRoot::LocalMachine, kCurrentVersion, "ProductName").ok());
    EXPECT_FALSE(qv::regString(reg, RegRoot::LocalMachine, kCurrentVersion, "CSDVersion").ok());
    EXPECT_TRUE(reg.openKey(RegRoot::LocalMachine, "SOFTWARE\\Nope"));
    EXPECT_TRUE(reg.openKey(RegRoot::CurrentUser, kCurrentVersion));
    EXPECT_FALSE(reg.openKey(RegRoot::LocalMachine, "SOFTWARE\\Microsoft"));  // parents exist

    auto ports = reg.subkeys(RegRoot::LocalMachine, "SYSTEM\\Scsi");
    ASSERT_TRUE(ports.ok());
    EXPECT_EQ(*ports, (std::vector<std::string>{"Scsi Port 0", "Scsi Port 1"}));
    EXPECT_EQ(*reg.valueNames(RegRoot::LocalMachine, "SYSTEM\\Scsi\\Scsi Port 1"),
              (std::vector<std::string>{"Ids", "EDID", "Size"}));

    reg.deny(RegRoot::LocalMachine, "SYSTEM\\Scsi\\Scsi Port 0", "Acesso negado.");
    auto denied = qv::regString(reg, RegRoot::LocalMachine, "SYSTEM\\Scsi\\Scsi Port 0", "Driver");
    ASSERT_FALSE(denied.ok());
    EXPECT_EQ(denied.error().message(), "Acesso negado.");
}

}  // namespace
