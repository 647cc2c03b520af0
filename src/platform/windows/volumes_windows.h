#pragma once
#include "platform/volumes.h"

namespace qv::win {

// Drive letters A to Z with their type, space, file system, medium and bus.
class WindowsVolumes : public VolumeSource {
public:
    std::vector<VolumeFacts> volumes() override;
};

}  // namespace qv::win
