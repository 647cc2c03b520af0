#pragma once
// A screen's EDID base block (VESA EDID 1.x, the first 128 bytes) decoded into
// the report's monitor record: maker, product, serial, year, size and the
// native timing. Extension blocks are not read.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"
#include "model/report.h"

namespace qv {

inline constexpr size_t kEDIDBlockSize = 128;

// Fewer than 128 bytes or a header other than 00 FF FF FF FF FF FF 00 is an
// error telling which; anything else decodes, unknown fields left empty.
Result<Monitor> parseEDID(std::span<const std::uint8_t> edid);

// The 13-byte text of a display descriptor: cut at the first line feed,
// printable ASCII only, trimmed.
std::string edidText(std::span<const std::uint8_t> bytes);

// The maker behind a three-letter PnP id ("DEL" -> "Dell"); an id outside the
// table comes back unchanged.
std::string pnpVendorName(std::string_view id);

}  // namespace qv
