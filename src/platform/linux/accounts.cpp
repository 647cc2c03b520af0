/*
 * Lists the accounts of the system's password database that have a home folder.
 */
#include <pwd.h>

#include <string>

#include "platform/linux/sources.h"

namespace qv::linux_sys {

// Root counts as an ordinary account: 0 and 1000 give false, 33 and 65534 give true.
bool isSystemUID(std::uint32_t uid) { return uid != 0 && (uid < 1000 || uid >= 65534); }

AccountList PasswdAccounts::listAccounts() {
    AccountList out;
    // The read position is shared by the whole process, so rewind before walking.
    setpwent();
    while (passwd* pw = getpwent()) {
        if (!pw->pw_dir || pw->pw_dir[0] == 0) continue;
        AccountEntry a;
        a.name = pw->pw_name;
        a.id = std::to_string(pw->pw_uid);
        a.system = isSystemUID(pw->pw_uid);
        a.shell = pw->pw_shell ? pw->pw_shell : "";
        a.homeDir = pw->pw_dir;
        a.source = "banco de contas do sistema (passwd)";
        out.accounts.push_back(std::move(a));
    }
    endpwent();
    return out;
}

}  // namespace qv::linux_sys
