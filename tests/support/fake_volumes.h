#pragma once
// A fixed list of volumes.
#include <vector>

#include "platform/volumes.h"

namespace qv {

class FakeVolumes : public VolumeSource {
public:
    std::vector<VolumeFacts> list;
    std::vector<VolumeFacts> volumes() override { return list; }
};

}  // namespace qv
