/*
 * Hands back whatever a test stored in its members, with no logic of its own.
 */
#pragma once
// Recorded firmware answers.
#include <cstdint>
#include <vector>

#include "platform/firmware.h"

namespace qv {

class FakeFirmware : public FirmwareSource {
public:
    // Starts as an error, so a test that records no table exercises the failed read.
    Result<std::vector<std::uint8_t>> smbios = Error("tabela SMBIOS não gravada no teste");
    std::uint32_t type = 0;
    TpmAnswer tpm;

    Result<std::vector<std::uint8_t>> rawSMBIOS() override { return smbios; }
    std::uint32_t firmwareType() override { return type; }
    TpmAnswer tpmDeviceInfo() override { return tpm; }
};

}  // namespace qv
