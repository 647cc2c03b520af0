#pragma once
#include "platform/processes.h"

namespace qv::win {

// NtQuerySystemInformation, looked up in ntdll at run time.
ProcessTableQuery processTableQuery();

// OpenProcess with limited query rights, the token's user, LookupAccountSid
// and the version resource.
class WindowsProcessDetails : public ProcessDetailSource {
public:
    ProcessIdentity identify(std::int32_t pid) override;
    Result<std::string> lookupAccount(const std::string& sid) override;
    std::string versionString(const std::string& path, std::string_view name) override;
};

}  // namespace qv::win
