#pragma once
#include "base/bounded.h"
#include "platform/ownership.h"

namespace qv::win {

// netapi32 and the shell, every function looked up at run time (Windows 7
// and Wine lack NetGetAadJoinInformation), each call on a thread of its own
// within kOwnershipWait.
class WindowsOwnership : public OwnershipSource {
public:
    Result<NetJoin> netJoin(const Context& ctx) override;
    Result<AadJoin> aadJoin(const Context& ctx) override;
    Result<std::optional<std::int32_t>> bitLockerProtection(const Context& ctx, std::string_view root) override;

private:
    BoundedCalls calls_;
};

}  // namespace qv::win
