#pragma once
#include "platform/gpu_counters.h"

namespace qv::win {

// pdh.dll, every function looked up at run time.
class WindowsPdh : public PdhSource {
public:
    Result<std::unique_ptr<PdhQuery>> open() override;
};

}  // namespace qv::win
