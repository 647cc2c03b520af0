#pragma once
#include "platform/firmware.h"

namespace qv::win {

// Firmware facts through functions looked up at run time: older Windows
// versions, and Wine, lack some of them.
class WindowsFirmware : public FirmwareSource {
public:
    Result<std::vector<std::uint8_t>> rawSMBIOS() override;
    std::uint32_t firmwareType() override;
    TpmAnswer tpmDeviceInfo() override;
};

}  // namespace qv::win
