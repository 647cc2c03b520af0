#pragma once
// The accounts that have a home folder on this computer: on Windows the
// registry's profile list, on Linux the password database.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace qv {

struct AccountEntry {
    std::string name, id;
    bool system = false;
    std::string shell, homeDir, source;
};

struct AccountList {
    std::vector<AccountEntry> accounts;
    std::string status;  // set when the list itself could not be read
};

class AccountSource {
public:
    virtual ~AccountSource() = default;
    virtual AccountList listAccounts() = 0;
    // The folders that hold home folders, where orphans are looked for.
    virtual std::vector<std::string> homeRoots() = 0;
};

// An environment variable's value; nullopt when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view)>;

// Replaces each %NAME% by the variable's value, as Windows does: a name that
// is not set, and a lone percent sign, stay as written.
std::string expandEnvironment(std::string_view text, const EnvironmentLookup& lookup);

inline constexpr std::string_view kProfileListKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";

// The Windows profile list.
class ProfileListAccounts : public AccountSource {
public:
    ProfileListAccounts(RegistrySource& registry, EnvironmentLookup env) : registry_(registry), env_(std::move(env)) {}
    AccountList listAccounts() override;
    std::vector<std::string> homeRoots() override;

private:
    RegistrySource& registry_;
    EnvironmentLookup env_;
};

}  // namespace qv
