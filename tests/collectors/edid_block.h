#pragma once
// A valid EDID base block built field by field, for tests that need one
// property of a screen at a time.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::testing {

struct EdidBlock {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(128, 0);

    // A header, the id DEL and nothing else set.
    EdidBlock() {
        for (size_t i = 1; i < 7; ++i) bytes[i] = 0xFF;
        vendor(0x10, 0xAC);
    }
    EdidBlock& vendor(std::uint8_t hi, std::uint8_t lo) { return set(8, {hi, lo}); }
    EdidBlock& product(std::uint16_t code) { return set(10, {std::uint8_t(code), std::uint8_t(code >> 8)}); }
    EdidBlock& serial(std::uint32_t n) {
        return set(12, {std::uint8_t(n), std::uint8_t(n >> 8), std::uint8_t(n >> 16), std::uint8_t(n >> 24)});
    }
    EdidBlock& year(std::uint8_t sinceNineteenNinety) { return set(17, {sinceNineteenNinety}); }
    EdidBlock& size(std::uint8_t hCm, std::uint8_t vCm) { return set(21, {hCm, vCm}); }

    // A detailed timing in descriptor slot 0..3; clock in units of 10 kHz.
    EdidBlock& timing(int slot, std::uint16_t clock, unsigned hActive, unsigned hBlank, unsigned vActive,
                      unsigned vBlank, bool interlaced = false) {
        const size_t at = 54 + 18 * static_cast<size_t>(slot);
        set(at, {std::uint8_t(clock), std::uint8_t(clock >> 8), std::uint8_t(hActive), std::uint8_t(hBlank),
                 std::uint8_t((hActive >> 8) << 4 | ((hBlank >> 8) & 0x0F)), std::uint8_t(vActive),
                 std::uint8_t(vBlank), std::uint8_t((vActive >> 8) << 4 | ((vBlank >> 8) & 0x0F))});
        bytes[at + 17] = interlaced ? 0x80 : 0x00;
        return *this;
    }

    // A display descriptor whose text ends with a line feed and blanks, as
    // the standard pads it (a 13-character text has neither).
    EdidBlock& text(int slot, std::uint8_t tag, std::string_view text) {
        std::string padded(text.substr(0, 13));
        if (padded.size() < 13) padded += '\n';
        padded.resize(13, ' ');
        return raw(slot, tag, padded);
    }
    // A display descriptor with 13 bytes exactly as given.
    EdidBlock& raw(int slot, std::uint8_t tag, std::string_view thirteen) {
        const size_t at = 54 + 18 * static_cast<size_t>(slot);
        for (size_t i = 0; i < 5; ++i) bytes[at + i] = 0;
        bytes[at + 3] = tag;
        for (size_t i = 0; i < 13; ++i) bytes[at + 5 + i] = i < thirteen.size() ? std::uint8_t(thirteen[i]) : 0;
        return *this;
    }

private:
    EdidBlock& set(size_t at, std::initializer_list<std::uint8_t> values) {
        for (std::uint8_t v : values) bytes[at++] = v;
        return *this;
    }
};

}  // namespace qv::testing
