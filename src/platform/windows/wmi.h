#pragma once
// WMI over COM. Each query opens its own connection and drops it when done.
// The calls block for as long as the service takes; the program reaches this
// source only through a SerialWmi, which bounds them and serves one at a time.
#include "platform/wmi.h"

namespace qv::win {

class ComWmi : public WmiSource {
public:
    Result<std::vector<WmiRow>> query(const Context& ctx, std::string_view wmiNamespace,
                                      std::string_view wql) override;
};

}  // namespace qv::win
