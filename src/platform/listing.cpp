/*
 * Puts a time limit on another listing: info and list each run the inner call through BoundedCalls
 * and turn a missing answer into an error that begins with the path.
 */
#include "platform/listing.h"


namespace qv {

Result<PathInfo> BoundedListing::info(const std::string& path) {
    Result<PathInfo> out = Error("");
    // A call left behind may outlast this object, so the lambda captures the inner listing and a
    // copy of path, not this.
    FolderListing& inner = inner_;
    Bounded b = calls_.run<Result<PathInfo>>(Context::background(), path, bound_,
                                             [&inner, path] { return inner.info(path); }, out);
    if (!b.done()) return Error(path + ": " + b.noAnswer());
    return out;
}

Result<std::vector<ListedEntry>> BoundedListing::list(const std::string& path) {
    Result<std::vector<ListedEntry>> out = Error("");
    FolderListing& inner = inner_;
    Bounded b = calls_.run<Result<std::vector<ListedEntry>>>(Context::background(), path, bound_,
                                                             [&inner, path] { return inner.list(path); }, out);
    if (!b.done()) return Error(path + ": " + b.noAnswer());
    return out;
}

}  // namespace qv
