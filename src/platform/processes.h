#pragma once
// The running processes, read whole as one table per snapshot. On Windows
// the table is NtQuerySystemInformation's SystemProcessInformation buffer,
// walked here by byte offsets so that a damaged buffer is never read past
// its end; the details of a process (path, owner, description) come from
// opening it. On Linux the same facts come from /proc.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.h"
#include "base/error.h"

namespace qv {

// One process of a snapshot.
struct ProcInfo {
    std::int32_t PID = 0;
    std::string Name;  // image name from the table; "System" when it gives none
    std::string Exe;   // file name of the executable; starts equal to Name
    std::string Path;  // full path, empty when it cannot be read
    std::string Desc;  // description from the version resource
    std::string User;  // owner's account name
    double CPUSeconds = 0;
    std::uint64_t MemBytes = 0;   // private working set
    std::uint64_t PeakBytes = 0;  // peak working set, shared pages included
};

using ProcessSnapshot = std::map<std::int32_t, ProcInfo>;

class ProcessSource {
public:
    virtual ~ProcessSource() = default;
    // The whole table; with details each process is also opened for its
    // path, owner and description. A deadline that passes during the walk
    // ends it with what was read, without an error.
    virtual Result<ProcessSnapshot> snapshot(const Context& ctx, bool details) = 0;
    virtual std::int32_t ownPID() = 0;
    // Where the figures come from and what the memory figure measures, in
    // the report's words.
    virtual std::string sourceText() = 0;
    virtual std::string memoryMetric() = 0;
};

// ---- the Windows process table ----

inline constexpr std::uint32_t kStatusInfoLengthMismatch = 0xC0000004;

// A SystemProcessInformation buffer and the address it had when the system
// filled it: image names are pointers into it.
struct RawProcessTable {
    std::vector<std::uint8_t> bytes;
    std::uint64_t base = 0;
};

// NtQuerySystemInformation(SystemProcessInformation, buffer, size, &needed).
using ProcessTableQuery = std::function<std::uint32_t(void* buffer, std::uint32_t size, std::uint32_t* needed)>;

// Calls query with a growing buffer: 1 MiB first; on "length mismatch" the
// size asked for plus 256 KiB when that is more, else twice the size, as long
// as that stays within 128 MiB. Other failures, and a larger size, are errors.
Result<RawProcessTable> readProcessTable(const ProcessTableQuery& query);

// Walks the entries. Entries of process id 0 are skipped. The walk stops
// with what it has at an entry that does not fit in the buffer, a next
// offset too short to hold an entry, an image name of odd length or outside
// the buffer, or when ctx is done. Details are not filled.
std::vector<ProcInfo> parseProcessTable(std::span<const std::uint8_t> bytes, std::uint64_t base,
                                        const Context& ctx);

// What opening one process tells.
struct ProcessIdentity {
    bool opened = false;
    std::string path;  // empty when the image name could not be read
    std::string sid;   // the owner's security identifier text; empty when unreadable
};

// The calls that read a process's details; one per Windows function group.
class ProcessDetailSource {
public:
    virtual ~ProcessDetailSource() = default;
    virtual ProcessIdentity identify(std::int32_t pid) = 0;
    // The account name alone, without domain.
    virtual Result<std::string> lookupAccount(const std::string& sid) = 0;
    // A version-resource string ("FileDescription", "ProductName"), trimmed;
    // empty when there is none.
    virtual std::string versionString(const std::string& path, std::string_view name) = 0;
};

// Language and code-page keys to try for a version string, in order: the
// file's own first translation when it has one, then the usual ones.
std::vector<std::string> versionKeys(const std::uint16_t* translation);

// Account names by identifier and descriptions by lower-case path, kept for
// the program's life behind one lock. The lock is held during an account
// lookup but not while a version resource is read.
class ProcessNames {
public:
    // The cached name, else lookup's answer, else the identifier itself.
    std::string account(const std::string& id, const std::function<Result<std::string>()>& lookup);
    // The cached description (an empty one counts), else read's answer.
    std::string description(const std::string& path, const std::function<std::string()>& read);

private:
    std::mutex mu_;
    std::map<std::string, std::string> accounts_;
    std::map<std::string, std::string> descriptions_;
};


// Fills Path, Exe, Desc and User of p from its identity; a process that
// cannot be opened keeps what the table gave.
void readProcessDetails(ProcInfo& p, ProcessDetailSource& details, ProcessNames& names);

// The Windows snapshot: the table through query, the details through details.
class TableProcessSource : public ProcessSource {
public:
    TableProcessSource(ProcessTableQuery query, ProcessDetailSource& details, std::int32_t ownPID)
        : query_(std::move(query)), details_(details), ownPID_(ownPID) {}
    Result<ProcessSnapshot> snapshot(const Context& ctx, bool details) override;
    std::int32_t ownPID() override { return ownPID_; }
    std::string sourceText() override;
    std::string memoryMetric() override;

private:
    ProcessTableQuery query_;
    ProcessDetailSource& details_;
    std::int32_t ownPID_;
    ProcessNames names_;
};

}  // namespace qv
