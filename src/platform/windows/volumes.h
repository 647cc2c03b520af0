#pragma once
#include "base/bounded.h"
#include "platform/volumes.h"

namespace qv::win {

// Drive letters A to Z with their type, space, file system, medium and bus.
// Each drive is read on a thread of its own within kVolumeWait; drives share
// the record of stuck calls with the partition list through calls.
class WindowsVolumes : public VolumeSource {
public:
    explicit WindowsVolumes(BoundedCalls& calls) : calls_(calls) {}
    std::vector<VolumeFacts> volumes() override;

private:
    BoundedCalls& calls_;
};

}  // namespace qv::win
