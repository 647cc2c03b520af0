/*
 * Cuts SMBIOS table data into structures and answers questions from them. smbiosTableData strips
 * an 8-byte header, parseSMBIOS walks bytes that must begin at a structure, and the two lookups
 * search the parsed list for the first structure of their type that is long enough. Text fields
 * hold a number, which string() resolves within the same structure's own set.
 */
#include "platform/smbios.h"

#include "base/text.h"
#include "platform/firmware.h"

namespace qv {

std::string SMBIOSStructure::string(unsigned ref) const {
    if (ref == 0 || ref > Strings.size()) return "";
    return capText(trimSpace(Strings[ref - 1]), kMaxOutsideText);
}

std::vector<std::uint8_t> smbiosTableData(const std::vector<std::uint8_t>& raw) {
    if (raw.size() < 8) return {};
    std::uint32_t length = static_cast<std::uint32_t>(raw[4]) | static_cast<std::uint32_t>(raw[5]) << 8 |
                           static_cast<std::uint32_t>(raw[6]) << 16 | static_cast<std::uint32_t>(raw[7]) << 24;
    size_t after = raw.size() - 8;
    // A length of zero or beyond the bytes present is not used, and everything after the header is
    // taken. With 108 raw bytes, a length of 60 takes 60, while 0 or 500 takes 100.
    size_t take = (length != 0 && length <= after) ? length : after;
    return std::vector<std::uint8_t>(raw.begin() + 8, raw.begin() + 8 + static_cast<std::ptrdiff_t>(take));
}

std::optional<HardwareSecurity> hardwareSecurity(const std::vector<SMBIOSStructure>& structures) {
    constexpr std::uint8_t kType = 24;
    constexpr size_t kSettings = 4;
    for (const SMBIOSStructure& s : structures) {
        if (s.Type != kType || s.Formatted.size() <= kSettings) continue;
        const std::uint8_t b = s.Formatted[kSettings];
        // Two bits give 0 to 3, each a SecurityStatus. 0x46 is 01 00 01 10: Enabled, Disabled,
        // Enabled, NotImplemented.
        auto field = [b](int shift) { return static_cast<SecurityStatus>((b >> shift) & 0x3); };
        return HardwareSecurity{field(6), field(4), field(2), field(0)};
    }
    return std::nullopt;
}

std::optional<std::string> chassisAssetTag(const std::vector<SMBIOSStructure>& structures) {
    constexpr std::uint8_t kType = 3;
    constexpr size_t kAssetTag = 8;
    for (const SMBIOSStructure& s : structures) {
        if (s.Type == kType && s.Formatted.size() > kAssetTag) return s.string(s.Formatted[kAssetTag]);
    }
    return std::nullopt;
}

std::vector<SMBIOSStructure> parseSMBIOS(const std::vector<std::uint8_t>& data) {
    std::vector<SMBIOSStructure> out;
    const size_t n = data.size();
    size_t pos = 0;
    // The subtraction is unsigned, so pos must never pass n; next is either n or at most two bytes
    // past an i with i + 1 < n, which keeps that true.
    while (n - pos >= 4) {
        std::uint8_t type = data[pos];
        std::uint8_t length = data[pos + 1];
        if (length < 4 || pos + length > n) break;

        SMBIOSStructure st;
        st.Type = type;
        st.Formatted.assign(data.begin() + static_cast<std::ptrdiff_t>(pos),
                            data.begin() + static_cast<std::ptrdiff_t>(pos + length));

        // The string set: strings ended by one zero, the set by two. A table
        // cut short keeps what was gathered before its last byte.
        size_t i = pos + length;
        size_t stringStart = i;
        // Stays n when the set's closing zeros are not found, so the walk ends after this
        // structure.
        size_t next = n;
        while (i < n) {
            if (i + 1 >= n) {
                if (i > stringStart) st.Strings.emplace_back(data.begin() + stringStart, data.begin() + i);
                break;
            }
            // Tested before the single zero, so that the pair closes the set. 41 00 42 00 00 gives
            // "A" and "B"; a structure without strings has just the two zeros, and nothing is
            // added.
            if (data[i] == 0 && data[i + 1] == 0) {
                if (i > stringStart) st.Strings.emplace_back(data.begin() + stringStart, data.begin() + i);
                next = i + 2;
                break;
            }
            if (data[i] == 0) {
                st.Strings.emplace_back(data.begin() + stringStart, data.begin() + i);
                stringStart = i + 1;
            }
            ++i;
        }

        out.push_back(std::move(st));
        // Type 127 marks the end of the table; it is itself kept in the list, and bytes after it
        // are not parsed.
        if (type == 127) break;
        pos = next;
    }
    return out;
}

}  // namespace qv
