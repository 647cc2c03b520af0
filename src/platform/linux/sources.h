#pragma once
// Linux answers for the process table, the accounts and folder listings,
// with the parsers of /proc's text files kept apart for tests.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/accounts.h"
#include "platform/listing.h"
#include "platform/processes.h"

namespace qv::linux_sys {

// From /proc/PID/stat: the command name (between the first "(" and the last
// ")") and user + system time in clock ticks. False when the line is damaged.
struct ProcStat {
    std::string comm;
    std::uint64_t ticks = 0;
};
bool parseProcPidStat(std::string_view text, ProcStat& out);

// From /proc/PID/status, in bytes: resident anonymous memory (RssAnon) and
// the peak resident set (VmHWM); 0 when absent (kernel threads).
struct ProcMemory {
    std::uint64_t anon = 0, peak = 0;
};
ProcMemory parseProcPidStatus(std::string_view text);

// /proc read directly; details add the executable's path and the owner's name.
class LinuxProcesses : public ProcessSource {
public:
    explicit LinuxProcesses(std::string procRoot = "/proc") : root_(std::move(procRoot)) {}
    Result<ProcessSnapshot> snapshot(const Context& ctx, bool details) override;
    std::int32_t ownPID() override;
    std::string sourceText() override;
    std::string memoryMetric() override;

private:
    std::string root_;
    ProcessNames names_;
};

// The password database (getpwent): every account with a home folder.
class PasswdAccounts : public AccountSource {
public:
    AccountList listAccounts() override;
    std::vector<std::string> homeRoots() override { return {"/home"}; }
};

// Service accounts: uids 1 to 999 and the "nobody" range from 65534 up.
bool isSystemUID(std::uint32_t uid);

class PosixListing : public FolderListing {
public:
    Result<PathInfo> info(const std::string& path) override;
    Result<std::vector<ListedEntry>> list(const std::string& path) override;
    std::string join(std::string_view folder, std::string_view name) override;
};

}  // namespace qv::linux_sys
