#pragma once
// Whether the computer is still tied to someone: a company's Autopilot
// registration or device management, a domain or Entra join, firmware
// passwords, a firmware anti-theft agent, BitLocker and corporate marks. Each
// fact names its source; one that cannot be read stays unknown, and nothing
// here needs administrator rights.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "collect/collector.h"
#include "platform/firmware.h"
#include "platform/ownership.h"
#include "platform/registry.h"
#include "platform/volumes.h"
#include "platform/wmi.h"

namespace qv {

class OwnershipCollector : public Collector {
public:
    OwnershipCollector(RegistrySource& registry, WmiSource& wmi, FirmwareSource& firmware, OwnershipSource& ownership,
                       VolumeSource& volumes)
        : registry_(registry), wmi_(wmi), firmware_(firmware), ownership_(ownership), volumes_(volumes) {}
    std::string Name() const override { return "vinculos"; }
    // Never fails: what could not be read is told by the facts' sources and,
    // when nothing could, by the section's status.
    Error Collect(const Context& ctx, Report& report) override;

private:
    RegistrySource& registry_;
    WmiSource& wmi_;
    FirmwareSource& firmware_;
    OwnershipSource& ownership_;
    VolumeSource& volumes_;
};

// The service names under which the firmware-persistent anti-theft agent
// (Absolute, formerly Computrace) installs itself in Windows.
inline constexpr std::string_view kAntiTheftServices[] = {"rpcnet", "rpcnetp"};

// An asset tag or a registered organisation as found, with the texts left in
// place of one ("No Asset Tag", "Default string", a run of one character)
// turned into the empty text.
std::string cleanMark(std::string_view text);

// What the shell's System.Volume.BitLockerProtection code says of a volume:
// whether it holds encrypted data, and in words.
std::pair<Presence, std::string> bitLockerProtection(std::int32_t code);

}  // namespace qv
