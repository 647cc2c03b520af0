#pragma once
// The readers behind OwnershipCollector, one per fact, shared by its two
// source files.
#include <string>
#include <vector>

#include "collectors/ownership.h"
#include "platform/smbios.h"

namespace qv::ownership {

// The causes of the reads that failed, each once, in the order met.
class Unread {
public:
    void add(const std::string& cause);
    const std::vector<std::string>& causes() const { return causes_; }

private:
    std::vector<std::string> causes_;
};

// The firmware's structures, or why there are none.
struct FirmwareTable {
    std::vector<SMBIOSStructure> structures;
    std::string error;  // empty when the table was read
};
FirmwareTable readFirmwareTable(FirmwareSource& firmware, Unread& unread);

FirmwarePasswordsFact readFirmwarePasswords(const FirmwareTable& table, WmiSource& wmi, const Context& ctx,
                                            Unread& unread);
MarkFact readAssetTag(const FirmwareTable& table, WmiSource& wmi, const Context& ctx, Unread& unread);
BitLockerFact readBitLocker(OwnershipSource& ownership, VolumeSource& volumes, WmiSource& wmi, const Context& ctx,
                            Unread& unread);

}  // namespace qv::ownership
