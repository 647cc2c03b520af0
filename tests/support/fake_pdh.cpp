/*
 * Plays the performance-counter library from the answers held in a FakePdh, and builds the byte
 * buffers those answers consist of. A query hands out an index for each counter it accepts, and
 * later reads turn that index back into a path to find the recorded array or error. Calls, formats
 * and misuse are tallied in the FakePdh, which must therefore outlive its queries.
 */
#include "support/fake_pdh.h"

#include <cstring>

#include "base/utf16.h"

namespace qv {

namespace {

// PDH_FMT_COUNTERVALUE_ITEM_W and PDH_RAW_COUNTER_ITEM_W as a 64-bit process
// gets them: the name pointer first, the status at 8, the value at 16 (the
// formatted union) or the first raw value at 24.
constexpr size_t kFormattedItem = 24, kRawItem = 48;

template <class T>
void store(std::vector<std::uint8_t>& b, size_t at, T v) {
    // Copies bytes because the buffer holds values of mixed types; the caller must have sized it
    // for the write.
    std::memcpy(b.data() + at, &v, sizeof v);
}

// Appends the names after the items and points each item at its own.
PdhArray withNames(std::vector<std::uint8_t> items, const std::vector<std::string>& names, size_t itemSize) {
    PdhArray a;
    a.count = static_cast<std::uint32_t>(names.size());
    // Offsets are kept instead of pointers, since the buffer may move as the names are appended.
    std::vector<size_t> offsets;
    for (const std::string& n : names) {
        offsets.push_back(items.size());
        for (char16_t u : utf16(n)) {
            // UTF-16 with the low byte first, closed below by a two-byte zero.
            items.push_back(static_cast<std::uint8_t>(u & 0xFF));
            items.push_back(static_cast<std::uint8_t>(u >> 8));
        }
        items.push_back(0);
        items.push_back(0);
    }
    a.bytes = std::move(items);
    // The name pointers count from this made-up base, not from a real address, so the buffer can
    // be copied. With two formatted items the names start at byte 48, and the first pointer is
    // 0x10030.
    a.base = 0x10000;
    for (size_t i = 0; i < names.size(); ++i) store<std::uint64_t>(a.bytes, i * itemSize, a.base + offsets[i]);
    return a;
}

class FakeQuery : public PdhQuery {
public:
    explicit FakeQuery(FakePdh& pdh) : pdh_(pdh) { ++pdh_.opened; }
    ~FakeQuery() override { ++pdh_.closed; }

    Result<std::size_t> add(std::string_view path) override {
        // A recorded error wins over a recorded array. Only accepted counters take an index, so
        // indexes run from 0 without gaps.
        if (auto it = pdh_.addErrors.find(path); it != pdh_.addErrors.end()) return it->second;
        if (pdh_.arrays.find(path) == pdh_.arrays.end()) return Error("PDH 0xC0000BB8");
        added_.emplace_back(path);
        return added_.size() - 1;
    }
    Error collect() override {
        // Counts every call, including those past the end of the list, which succeed.
        size_t i = static_cast<size_t>(pdh_.collects++);
        return i < pdh_.collectErrors.size() ? pdh_.collectErrors[i] : Error();
    }
    Result<PdhArray> formatted(std::size_t counter, std::uint32_t format) override {
        // The format is only noted; the test must record an array built for the format it expects
        // to be asked for.
        pdh_.formats.push_back(format);
        return array(counter);
    }
    Result<PdhArray> raw(std::size_t counter) override { return array(counter); }

private:
    Result<PdhArray> array(std::size_t counter) {
        if (counter >= added_.size()) {
            ++pdh_.badArrayCalls;
            return Error("contador não adicionado");
        }
        if (auto it = pdh_.arrayErrors.find(added_[counter]); it != pdh_.arrayErrors.end()) return it->second;
        // add accepted this path only because an array was there, so the entry must not be removed
        // while the query is in use.
        return pdh_.arrays.find(added_[counter])->second;
    }
    FakePdh& pdh_;
    std::vector<std::string> added_;
};

}  // namespace

Result<std::unique_ptr<PdhQuery>> FakePdh::open() {
    // A refused open creates no query, so opened stays unchanged.
    if (openError) return openError;
    return std::unique_ptr<PdhQuery>(std::make_unique<FakeQuery>(*this));
}

PdhArray makeFormattedArray(const std::vector<PdhFormattedItem>& items, bool asLarge) {
    std::vector<std::uint8_t> bytes(items.size() * kFormattedItem);
    std::vector<std::string> names;
    for (size_t i = 0; i < items.size(); ++i) {
        store<std::uint32_t>(bytes, i * kFormattedItem + 8, items[i].status);
        // Both kinds share the eight bytes at 16, so asLarge decides how a reader must interpret
        // them.
        if (asLarge) store<std::int64_t>(bytes, i * kFormattedItem + 16, items[i].large);
        else store<double>(bytes, i * kFormattedItem + 16, items[i].real);
        names.push_back(items[i].name);
    }
    return withNames(std::move(bytes), names, kFormattedItem);
}

PdhArray makeRawArray(const std::vector<PdhRawItem>& items) {
    // Starts zeroed, so the fields of an item that are not stored below read as 0.
    std::vector<std::uint8_t> bytes(items.size() * kRawItem);
    std::vector<std::string> names;
    for (size_t i = 0; i < items.size(); ++i) {
        store<std::uint32_t>(bytes, i * kRawItem + 8, items[i].status);
        store<std::int64_t>(bytes, i * kRawItem + 24, items[i].first);
        names.push_back(items[i].name);
    }
    return withNames(std::move(bytes), names, kRawItem);
}

}  // namespace qv
