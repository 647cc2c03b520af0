/*
 * Merges the known accounts with the folders found under the home roots, where a folder that no
 * account claims becomes an orphan entry. Paths are compared in the form cleanPath gives them,
 * while the report keeps the original spelling. Then each entry is checked against the user name
 * in the System section, which must be filled in earlier, gets its folder times, and the list is
 * sorted.
 */
#include "collectors/users.h"

#include <algorithm>
#include <set>

#include "base/text.h"
#include "collectors/system.h"
#include "platform/clock.h"

namespace qv {

namespace {

std::string localTime(std::int64_t unixSeconds) { return formatLocalDateTime(toLocalTime(unixSeconds)); }

UserAccount fromEntry(const AccountEntry& e) {
    UserAccount a;
    a.Name = e.name;
    a.ID = e.id;
    a.System = e.system;
    a.Shell = e.shell;
    a.HomeDir = e.homeDir;
    a.Source = e.source;
    return a;
}

}  // namespace

// Works on the text alone, without asking the disk. "C:\Users\.\Ana\..\Bob" becomes the parts C:,
// Users, Bob and returns "c:/users/bob".
std::string cleanPath(std::string_view path) {
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    const bool rooted = !p.empty() && p[0] == '/';
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= p.size()) {
        size_t end = p.find('/', at);
        if (end == std::string::npos) end = p.size();
        std::string part = p.substr(at, end - at);
        at = end + 1;
        if (part.empty() || part == ".") continue;
        // A ".." removes the part before it. With nothing left to remove it is dropped in a rooted
        // path, but kept in a relative one, where it still has meaning.
        if (part == ".." && !parts.empty() && parts.back() != "..") parts.pop_back();
        else if (part == ".." && rooted) continue;
        else parts.push_back(part);
    }
    std::string out = rooted ? "/" : "";
    out += join(parts, "/");
    return toLowerASCII(out);
}

bool isSpecialProfileDir(std::string_view name) {
    static const std::set<std::string, std::less<>> special = {"public",     "shared",     "default",
                                                               "all users",  "lost+found", "default user"};
    return startsWith(name, ".") || special.count(toLowerASCII(name)) != 0;
}

// Without a home path nothing is set. A path that is missing or is no folder leaves HomeExists as
// it was.
void fillHomeTimes(UserAccount& a, FolderListing& listing, std::int64_t now) {
    if (a.HomeDir.empty()) return;
    auto info = listing.info(a.HomeDir);
    if (!info.ok()) {
        a.HomeExists = true;  // there, but refused
        return;
    }
    if (!info->exists || !info->isFolder) return;
    a.HomeExists = true;
    a.HomeModified = localTime(info->modified);
    auto entries = listing.list(a.HomeDir);
    // The folder's own time is already stored, so a refused listing costs just HomeLastActivity.
    if (!entries.ok()) return;
    // Starting from the folder's own time gives a result even when the listing is empty or has no
    // usable times.
    std::int64_t latest = info->modified;
    const std::int64_t believable = now + 24 * 3600;
    for (const ListedEntry& e : *entries)
        if (e.hasTime && e.modified > latest && e.modified < believable) latest = e.modified;
    a.HomeLastActivity = localTime(latest);
}

Error UsersCollector::Collect(const Context&, Report& report) {
    AccountList found = accounts_.listAccounts();
    // An empty status does not overwrite one already in the report.
    if (!found.status.empty()) report.Users.Status = found.status;
    std::vector<UserAccount> accounts;
    std::set<std::string> known;
    for (const AccountEntry& e : found.accounts) {
        accounts.push_back(fromEntry(e));
        if (!e.homeDir.empty()) known.insert(cleanPath(e.homeDir));
    }
    for (const std::string& root : accounts_.homeRoots()) {
        auto entries = listing_.list(root);
        if (!entries.ok()) continue;
        for (const ListedEntry& e : *entries) {
            if (!e.isFolder || isSpecialProfileDir(e.name)) continue;
            std::string path = listing_.join(root, e.name);
            // Inserting also records the orphan, so the same folder reached through a second root
            // is not added twice.
            if (!known.insert(cleanPath(path)).second) continue;
            UserAccount orphan;
            orphan.Name = e.name;
            orphan.HomeDir = path;
            orphan.Orphan = true;
            orphan.Source = "pasta em " + root + " sem conta correspondente";
            accounts.push_back(std::move(orphan));
        }
    }
    const std::string& user = report.System.User;
    const std::string me = lastPathElement(user);
    // Taken once, so the same limit for future times applies to the whole list.
    const std::int64_t now = unixNow();
    for (UserAccount& a : accounts) {
        a.Current = !me.empty() && equalFoldASCII(a.Name, me);
        fillHomeTimes(a, listing_, now);
    }
    // The order is the current account, ordinary before system accounts, owned before orphaned
    // folders, then name without ASCII case. Current must be set before this point.
    std::stable_sort(accounts.begin(), accounts.end(), [](const UserAccount& a, const UserAccount& b) {
        if (a.Current != b.Current) return a.Current;
        if (a.System != b.System) return !a.System;
        if (a.Orphan != b.Orphan) return !a.Orphan;
        return toLowerASCII(a.Name) < toLowerASCII(b.Name);
    });
    report.Users.Accounts = std::move(accounts);
    return Error();
}

}  // namespace qv
