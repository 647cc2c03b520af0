#pragma once
// Recorded answers of the performance-counter library. Counters are known by
// their paths; one without an array answer fails to be added. Reading an
// array of a counter that was never added is a fault of the caller: it is
// counted, since the real library may crash on it.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu_counters.h"

namespace qv {

class FakePdh : public PdhSource {
public:
    Error openError;
    std::map<std::string, Error, std::less<>> addErrors;
    std::vector<Error> collectErrors;  // one per collect call, in order; none: success
    std::map<std::string, PdhArray, std::less<>> arrays;
    std::map<std::string, Error, std::less<>> arrayErrors;  // the counter is added, its array cannot be read

    int opened = 0, closed = 0, collects = 0, badArrayCalls = 0;
    std::vector<std::uint32_t> formats;  // formats asked, in order

    Result<std::unique_ptr<PdhQuery>> open() override;
};

// Builds item buffers in PDH's 64-bit layout, names stored after the items.
PdhArray makeFormattedArray(const std::vector<PdhFormattedItem>& items, bool asLarge);
PdhArray makeRawArray(const std::vector<PdhRawItem>& items);

}  // namespace qv
