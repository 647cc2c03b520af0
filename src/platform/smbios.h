#pragma once
// The firmware's SMBIOS structures, cut out of the table data one by one.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv {

struct SMBIOSStructure {
    std::uint8_t Type = 0;
    // The formatted area from the type byte on, as long as its length byte
    // says (so it holds the 4-byte header). Check its size before reading a
    // field at the standard's offset.
    std::vector<std::uint8_t> Formatted;
    // The string set, in order; fields refer to it 1-based, 0 meaning none.
    std::vector<std::string> Strings;

    // The byte at offset, 0 when the formatted area is shorter.
    std::uint8_t byteAt(size_t offset) const { return offset < Formatted.size() ? Formatted[offset] : 0; }
    // The string that reference ref names, trimmed; empty for 0 or a
    // reference past the set.
    std::string string(unsigned ref) const;
};

// Never fails: damaged data only shortens the list.
std::vector<SMBIOSStructure> parseSMBIOS(const std::vector<std::uint8_t>& data);

// A two-bit field of the Hardware Security structure (type 24), as coded.
enum class SecurityStatus : std::uint8_t { Disabled = 0, Enabled = 1, NotImplemented = 2, Unknown = 3 };

// The Hardware Security settings byte (offset 4 of type 24), field by field.
struct HardwareSecurity {
    SecurityStatus PowerOnPassword = SecurityStatus::Unknown;   // bits 7:6
    SecurityStatus KeyboardPassword = SecurityStatus::Unknown;  // bits 5:4
    SecurityStatus AdminPassword = SecurityStatus::Unknown;     // bits 3:2
    SecurityStatus FrontPanelReset = SecurityStatus::Unknown;   // bits 1:0
};

// The first Hardware Security structure of the table; nullopt when the
// firmware lists none, or only one too short to hold the settings byte.
std::optional<HardwareSecurity> hardwareSecurity(const std::vector<SMBIOSStructure>& structures);

// The Asset Tag Number string (offset 8) of the first System Enclosure
// structure (type 3) long enough to hold it, trimmed; nullopt when there is
// no such structure. The text is as the firmware wrote it, placeholders and all.
std::optional<std::string> chassisAssetTag(const std::vector<SMBIOSStructure>& structures);

}  // namespace qv
