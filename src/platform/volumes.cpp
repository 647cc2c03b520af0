#include "platform/volumes.h"

namespace qv {

// DEVICE_SEEK_PENALTY_DESCRIPTOR: Version, Size (32 bits each), then the
// IncursSeekPenalty byte at offset 8.
std::string mediaFromSeekPenalty(const std::uint8_t* data, std::size_t returned) {
    if (data == nullptr || returned < 9) return "";
    return data[8] ? "HD" : "SSD";
}

// STORAGE_DEVICE_DESCRIPTOR: BusType is the 32-bit value at offset 28;
// BusTypeUsb is 7.
bool usbFromDeviceDescriptor(const std::uint8_t* data, std::size_t returned) {
    if (data == nullptr || returned < 32) return false;
    std::uint32_t bus = std::uint32_t(data[28]) | std::uint32_t(data[29]) << 8 | std::uint32_t(data[30]) << 16 |
                        std::uint32_t(data[31]) << 24;
    return bus == 7;
}

}  // namespace qv
