#pragma once
// The accounts that have a home folder, the home folders no account owns any
// more, the account running the program, and when each home last changed.
#include <cstdint>
#include <string>
#include <string_view>

#include "collect/collector.h"
#include "platform/accounts.h"
#include "platform/listing.h"

namespace qv {

class UsersCollector : public Collector {
public:
    UsersCollector(AccountSource& accounts, FolderListing& listing) : accounts_(accounts), listing_(listing) {}
    std::string Name() const override { return "usuarios"; }
    Error Collect(const Context& ctx, Report& report) override;

private:
    AccountSource& accounts_;
    FolderListing& listing_;
};

// Separators unified, redundant ones and "." elements removed, ".." applied,
// then lower case: two spellings of one folder give one text.
std::string cleanPath(std::string_view path);
// Public, Default, All Users, lost+found... and hidden folders.
bool isSpecialProfileDir(std::string_view name);
// HomeExists, HomeModified and HomeLastActivity; entry times after now plus
// a day are not believed.
void fillHomeTimes(UserAccount& a, FolderListing& listing, std::int64_t now);

}  // namespace qv
