#pragma once
// What Windows tells about who holds the computer through functions rather
// than WMI or the registry: whether it joined a domain or a workgroup, whether
// it joined a Microsoft Entra tenant or carries a work account, and how the
// shell sees each volume's BitLocker protection (the value behind Explorer's
// lock icon, readable by a standard user).
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/context.h"
#include "base/error.h"

namespace qv {

// NetGetJoinInformation's answer.
struct NetJoin {
    enum class Status { Unknown, Unjoined, Workgroup, Domain };  // NETSETUP_JOIN_STATUS 0 to 3
    Status status = Status::Unknown;
    std::string name;  // the domain's or the workgroup's name
};

// NetGetAadJoinInformation's answer for the default tenant.
struct AadJoin {
    // None: the call succeeded and named no join; the others are
    // DSREG_JOIN_TYPE (unknown 0, device join 1, workplace join 2).
    enum class Type { None, Unknown, Device, Workplace };
    Type type = Type::None;
    std::string tenantName, tenantId, joinUserEmail, userEmail;
};

// How long one of these calls is waited for: they are local, but the shell
// and the directory services behind them can hang.
inline constexpr std::chrono::seconds kOwnershipWait{5};

class OwnershipSource {
public:
    virtual ~OwnershipSource() = default;
    virtual Result<NetJoin> netJoin(const Context& ctx) = 0;
    // An error names a missing function (Windows before 10, Wine) or a failed call.
    virtual Result<AadJoin> aadJoin(const Context& ctx) = 0;
    // The shell's System.Volume.BitLockerProtection of a volume root ("C:\");
    // nullopt when the shell holds no value for it.
    virtual Result<std::optional<std::int32_t>> bitLockerProtection(const Context& ctx, std::string_view root) = 0;
};

}  // namespace qv
