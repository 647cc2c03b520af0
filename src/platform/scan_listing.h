#pragma once
// Reading folders fast for the folder scan: one listing per folder, each
// entry's attributes, reparse tag and size taken from that listing, no call
// per file. Kinds of entries travel in Windows' attribute bits and reparse
// tags on every system, so the rules that classify them are written once.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/context.h"
#include "base/error.h"

namespace qv {

inline constexpr std::uint32_t kAttrDirectory = 0x10;
inline constexpr std::uint32_t kAttrDevice = 0x40;
inline constexpr std::uint32_t kAttrNormal = 0x80;
inline constexpr std::uint32_t kAttrReparsePoint = 0x400;
inline constexpr std::uint32_t kAttrOffline = 0x1000;
inline constexpr std::uint32_t kAttrRecallOnOpen = 0x40000;
inline constexpr std::uint32_t kAttrRecallOnDataAccess = 0x400000;

inline constexpr std::uint32_t kTagMountPoint = 0xA0000003;  // junctions and mounted volumes
inline constexpr std::uint32_t kTagSymlink = 0xA000000C;
inline constexpr std::uint32_t kTagDedup = 0x80000013;
inline constexpr std::uint32_t kTagNameSurrogate = 0x20000000;

struct ScanEntry {
    // As the system names it: bytes on Linux; on Windows UTF-8 that keeps an
    // unpaired surrogate (WTF-8), so the name still opens what it names.
    std::string name;
    std::uint32_t attributes = 0;
    std::uint32_t reparseTag = 0;  // when attributes has kAttrReparsePoint
    std::uint64_t size = 0;        // end of file, not space allocated
};

class ScanFolder {
public:
    virtual ~ScanFolder() = default;
    // Appends the entries, without "." and "..", in the system's order. An
    // error when the listing failed; entries given before a failure stay in
    // out. Gives up with an error once ctx is done, so that a huge folder
    // does not hold a scan past its deadline.
    virtual Error list(const Context& ctx, std::vector<ScanEntry>& out) = 0;
    // A subfolder named by an entry of this listing. Failing to open it
    // shows as the error of its own listing.
    virtual std::unique_ptr<ScanFolder> child(const std::string& name) = 0;
};

class ScanLister {
public:
    virtual ~ScanLister() = default;
    virtual std::unique_ptr<ScanFolder> open(const std::string& path) = 0;
    // A file's size, links followed; nothing when it cannot be read.
    virtual std::optional<std::uint64_t> fileSize(const std::string& path) = 0;
    // The separator of the paths this lister reads.
    virtual char separator() const = 0;
};

}  // namespace qv
