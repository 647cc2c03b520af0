#pragma once
// A plain folder listing with modification times, for the few folders whose
// latest change a collector reports (profile folders and their homes). The
// folder scan has its own walker; this one is small and simple.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/bounded.h"
#include "base/error.h"

namespace qv {

// A path's own information, links followed.
struct PathInfo {
    bool exists = false;  // false: the path does not exist (no error)
    bool isFolder = false;
    std::int64_t modified = 0;  // Unix seconds
};

struct ListedEntry {
    std::string name;
    bool isFolder = false;
    bool hasTime = false;  // false: the entry's information could not be had
    std::int64_t modified = 0;  // Unix seconds
};

class FolderListing {
public:
    virtual ~FolderListing() = default;
    // A path that does not exist is no error; a refusal or other failure is.
    virtual Result<PathInfo> info(const std::string& path) = 0;
    // The direct entries, without "." and "..", in the system's order.
    virtual Result<std::vector<ListedEntry>> list(const std::string& path) = 0;
    // Joins a folder and a name with the system's separator.
    virtual std::string join(std::string_view folder, std::string_view name) = 0;
};

// Another listing whose calls each run within bound on a thread the caller
// may leave (see BoundedCalls): a profile folder on a network share whose
// server is gone, or a dead disk mounted among the homes, costs its caller the
// bound once and then fails at once while the first call is still stuck.
class BoundedListing : public FolderListing {
public:
    BoundedListing(FolderListing& inner, BoundedCalls& calls, Context::Clock::duration bound)
        : inner_(inner), calls_(calls), bound_(bound) {}

    Result<PathInfo> info(const std::string& path) override;
    Result<std::vector<ListedEntry>> list(const std::string& path) override;
    std::string join(std::string_view folder, std::string_view name) override { return inner_.join(folder, name); }

private:
    // Outlives every call: the real listing is made once for the whole program.
    FolderListing& inner_;
    BoundedCalls& calls_;
    Context::Clock::duration bound_;
};

}  // namespace qv
