// Any bytes given as a screen's EDID decode without a fault, and whatever
// decodes holds finite numbers and printable texts only.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "collectors/edid.h"

namespace {

bool printable(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= 32 && c <= 126; });
}

void check(const std::vector<std::uint8_t>& bytes) {
    auto m = qv::parseEDID(bytes);
    if (!m.ok()) return;
    if (!std::isfinite(m->RefreshHz) || m->RefreshHz < 0 || !std::isfinite(m->SizeInches)) __builtin_trap();
    if (m->ProductCode.size() != 7 || m->Model.empty()) __builtin_trap();
    for (const std::string* s : {&m->Model, &m->Serial, &m->ProductCode, &m->Resolution})
        if (!printable(*s)) __builtin_trap();
    if (m->Year != 0 && (m->Year < 1991 || m->Year > 2244)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    check(bytes);
    // Random bytes seldom carry the header: try them behind a valid one too.
    if (bytes.size() >= 8) {
        const std::uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
        std::copy(header, header + 8, bytes.begin());
        check(bytes);
    }
    (void)qv::edidText(std::span(data, std::min<size_t>(size, 13)));
    return 0;
}
