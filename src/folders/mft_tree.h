#pragma once
// From the parsed records of an NTFS table to the folder tree, under the
// walk's rules. The table is read in blocks, each parsed on its own (on
// whichever thread read it) into an MftTable, then appended in table order.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "folders/mft.h"
#include "folders/tree.h"

namespace qv {

struct MftCounts;

// Files of one name each, summed by the folder reference their name
// carries: all the tree needs of them.
class FileSums {
public:
    struct Sum {
        std::uint64_t parent = 0, bytes = 0;
        std::uint32_t files = 0;  // 0 for an empty place
    };

    void add(std::uint64_t parent, std::uint64_t bytes, std::uint32_t files) {
        // Files made one after the other often lie in one folder; files
        // made by several programs at once alternate, and are hashed.
        if (last_ != kNoPlace && places_[last_].parent == parent) {
            places_[last_].bytes += bytes;
            places_[last_].files += files;
        } else {
            place(parent, bytes, files);
        }
    }
    void clear();
    // In the order the references first came.
    template <class F>
    void each(F f) const {
        for (std::uint32_t at : order_) f(places_[at]);
    }

private:
    void place(std::uint64_t parent, std::uint64_t bytes, std::uint32_t files);
    void grow();

    static constexpr std::uint32_t kNoPlace = UINT32_MAX;
    std::vector<Sum> places_;  // open addressing, a power of two long
    std::vector<std::uint32_t> order_;
    std::uint32_t last_ = kNoPlace;  // the place added to last
};

// What the tree needs of the records. Most records are files with one name,
// and all the tree needs of those is their folder and their counted bytes:
// they are summed by folder as they are parsed, so a table of a million
// files keeps about one sum per folder instead of a million records. The
// rest (folders, files with several names, attribute lists and their
// extension records) are kept whole, with their names' text only for folders.
class MftTable {
public:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    // Empties the table, keeping its storage, and parses into it `count`
    // records laid one after the other in bytes, the first being record
    // `first`; rec is the parse's scratch.
    void parseBlock(std::span<std::uint8_t> bytes, std::uint64_t first, std::uint64_t count, const NtfsLayout& l,
                    MftRecord& rec);
    // Appends a part parsed from the records that follow this table's.
    void append(const MftTable& part);

    // A first impression for the live line, before the tree: folders, and
    // files and their bytes under every name.
    std::uint64_t folders() const { return folders_; }
    std::uint64_t files() const { return files_; }
    std::uint64_t bytes() const { return bytes_; }

private:
    friend class MftTreeBuilder;

    // A record kept whole.
    struct Rec {
        std::uint64_t size = 0;
        std::uint32_t record = 0;
        std::uint32_t attributes = 0, tag = 0;
        std::uint32_t firstName = kNone;
        std::uint16_t sequence = 0;
        std::uint8_t flags = 0;
    };
    struct Name {
        std::uint64_t parent = 0;
        std::uint32_t next = kNone;
        std::uint32_t text = 0, length = 0;  // in text_; empty for a file's name
    };
    struct Extension {
        std::uint32_t rec;  // index in recs_
        std::uint64_t base;
    };
    struct List {
        std::uint32_t record;
        std::vector<std::uint64_t> listed;
    };

    // Record i as parsed.
    void add(std::uint32_t i, const MftRecord& r);
    void clear();
    // The index in recs_ of a record kept whole, or kNone.
    std::uint32_t find(std::uint64_t record) const;
    std::string_view nameText(std::uint32_t name) const;
    // Hands each extension's names, size and tag to its base record.
    void mergeExtensions();

    std::vector<Rec> recs_;  // ascending record numbers
    std::vector<Name> names_;
    std::string text_;
    FileSums sums_;
    std::vector<Extension> extensions_;
    std::vector<List> lists_;  // ascending record numbers
    std::uint64_t bad_ = 0;
    std::uint64_t folders_ = 0, files_ = 0, bytes_ = 0;
};

// Fills root from the first `readCount` of the table's `records` records (the
// rest were not read before the deadline). An error when the root folder is
// not among them. The table is consumed.
Error buildMftTree(MftTable& table, std::uint64_t readCount, std::uint64_t records, Node& root, MftCounts& counts);

}  // namespace qv
