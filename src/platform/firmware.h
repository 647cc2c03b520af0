#pragma once
// Firmware facts that Windows hands out through functions some versions lack;
// the real source looks each of them up at run time.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"

namespace qv {

// The TPM_DEVICE_INFO layout: four unsigned 32-bit fields, 16 bytes.
struct TpmDeviceInfo {
    std::uint32_t StructVersion = 1;
    std::uint32_t TPMVersion = 0;  // 1 = TPM 1.2, 2 = TPM 2.0
    std::uint32_t TPMInterfaceType = 0;
    std::uint32_t TPMImpRevision = 0;
};

inline constexpr std::uint32_t kTbsTpmNotFound = 0x8028400F;

// What the TPM base services said.
struct TpmAnswer {
    bool available = false;   // false: Tbsi_GetDeviceInfo could not be found
    std::uint32_t result = 0;  // the call's result code; 0 is success
    TpmDeviceInfo info;        // filled when result is 0
};

class FirmwareSource {
public:
    virtual ~FirmwareSource() = default;
    // The SMBIOS table data (the structures, without the 8-byte raw header),
    // or "GetSystemFirmwareTable: <system error>" / the lookup's error.
    virtual Result<std::vector<std::uint8_t>> rawSMBIOS() = 0;
    // GetFirmwareType's answer: 1 BIOS, 2 UEFI; 0 when the function is
    // missing or the call fails.
    virtual std::uint32_t firmwareType() = 0;
    virtual TpmAnswer tpmDeviceInfo() = 0;
};

// The header of the raw firmware table (version bytes, then a 32-bit length)
// stripped: Length bytes when that length is not 0 and fits, else all bytes
// after the 8-byte header. A table shorter than the header gives nothing.
std::vector<std::uint8_t> smbiosTableData(const std::vector<std::uint8_t>& raw);

}  // namespace qv
