#pragma once
// WMI over COM. Each query opens its own connection and drops it when done;
// queries from several threads are served one at a time.
#include <mutex>

#include "platform/wmi.h"

namespace qv::win {

class ComWmi : public WmiSource {
public:
    Result<std::vector<WmiRow>> query(std::string_view wmiNamespace, std::string_view wql) override;

private:
    std::mutex mutex_;
};

}  // namespace qv::win
