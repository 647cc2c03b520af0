/*
 * Builds the Windows account list from the registry's profile list and names the folder where
 * homes are kept. Each subkey name serves as the account id; its ProfileImagePath is expanded
 * through the environment lookup, and the last element of the result becomes the account name.
 * Failing to open or list the key ends the work early, with the reason in status and no accounts.
 */
#include "platform/accounts.h"

#include "base/text.h"

namespace qv {

std::string expandEnvironment(std::string_view text, const EnvironmentLookup& lookup) {
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t open = text.find('%', at);
        if (open == std::string_view::npos) break;
        size_t close = text.find('%', open + 1);
        if (close == std::string_view::npos) break;
        out.append(text.substr(at, open - at));
        std::string_view name = text.substr(open + 1, close - open - 1);
        // "%%" gives an empty name, which skips the lookup, so both signs are copied as written.
        std::optional<std::string> value = name.empty() ? std::nullopt : lookup(name);
        if (value) out += *value;
        else out.append(text.substr(open, close - open + 1));
        // The closing sign is consumed too, so it can't open another name: with A unset, "%A%B%"
        // comes out unchanged even if B is set.
        at = close + 1;
    }
    out.append(text.substr(at));
    return out;
}

AccountList ProfileListAccounts::listAccounts() {
    AccountList out;
    if (Error err = registry_.openKey(RegRoot::LocalMachine, kProfileListKey)) {
        out.status = "não foi possível ler ProfileList no registro: " + err.message();
        return out;
    }
    auto sids = registry_.subkeys(RegRoot::LocalMachine, kProfileListKey);
    if (!sids.ok()) {
        out.status = "não foi possível listar perfis: " + sids.error().message();
        return out;
    }
    for (const std::string& sid : *sids) {
        const std::string key = std::string(kProfileListKey) + "\\" + sid;
        auto path = regString(registry_, RegRoot::LocalMachine, key, "ProfileImagePath");
        // A profile without a readable path is skipped; the others are still listed.
        if (!path.ok()) continue;
        AccountEntry a;
        a.homeDir = expandEnvironment(*path, env_);
        a.name = lastPathElement(a.homeDir);
        a.id = sid;
        // Accounts of a machine or domain have SIDs starting with S-1-5-21-; others, such as
        // S-1-5-18 (LocalSystem), count as system.
        a.system = !startsWith(sid, "S-1-5-21-");
        a.source = "registro (ProfileList)";
        out.accounts.push_back(std::move(a));
    }
    return out;
}

std::vector<std::string> ProfileListAccounts::homeRoots() {
    std::string drive = env_("SystemDrive").value_or("");
    if (drive.empty()) drive = "C:";
    return {drive + "\\Users"};
}

}  // namespace qv
