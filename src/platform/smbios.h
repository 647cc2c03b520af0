#pragma once
// The firmware's SMBIOS structures, cut out of the table data one by one.
#include <cstdint>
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

}  // namespace qv
