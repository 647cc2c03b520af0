/*
 * Builds the byte images that the table reader's tests parse. Small helpers make attribute values,
 * a chained builder wraps them in headers and lays them one after another in a record, and a last
 * step closes the record in its on-disk form. Everything is written through one little-endian
 * routine. Fields that no helper sets stay zero.
 */
#pragma once
// Hand-built NTFS records and a small volume around them, for the table
// reader's tests: every field written where the disk format puts it.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "folders/mft.h"

namespace qv::ntfs_test {

using Bytes = std::vector<std::uint8_t>;

// Writes the low n bytes of v, lowest first, and grows the buffer if they do not fit: 0x1234 in
// two bytes becomes 34 12. n may be at most 8, the width of v.
inline void put(Bytes& b, std::size_t at, std::uint64_t v, std::size_t n) {
    if (b.size() < at + n) b.resize(at + n);
    for (std::size_t i = 0; i < n; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The record number takes the low 48 bits and the sequence the top 16, so ref(5, 5) is
// 0x0005000000000005.
inline std::uint64_t ref(std::uint64_t record, std::uint16_t sequence) {
    return record | (static_cast<std::uint64_t>(sequence) << 48);
}

inline Bytes standardInfo(std::uint32_t attributes) {
    Bytes v(0x48, 0);
    put(v, 0x20, attributes, 4);
    return v;
}

inline Bytes fileName(std::uint64_t parent, const std::u16string& name, NameSpace space = NameSpace::Win32) {
    Bytes v(0x42, 0);
    put(v, 0, parent, 8);
    // Counts UTF-16 units, not characters, in one byte, so a name may have at most 255. The units
    // follow at 0x42.
    v[0x40] = static_cast<std::uint8_t>(name.size());
    v[0x41] = static_cast<std::uint8_t>(space);
    for (char16_t c : name) v.push_back(static_cast<std::uint8_t>(c)), v.push_back(static_cast<std::uint8_t>(c >> 8));
    return v;
}

inline Bytes reparse(std::uint32_t tag) {
    Bytes v(8, 0);
    put(v, 0, tag, 4);
    return v;
}

// Attribute-list entries naming the records that hold a file's attributes.
inline Bytes attributeList(std::uint32_t type, const std::vector<std::uint64_t>& refs) {
    Bytes v;
    for (std::uint64_t r : refs) {
        std::size_t at = v.size();
        put(v, at, type, 4);
        put(v, at + 4, 0x20, 2);
        put(v, at + 0x10, r, 8);
        // Writing the last byte stretches the buffer to a full 0x20-byte entry, so the next one
        // starts in the right place.
        put(v, at + 0x1F, 0, 1);
    }
    return v;
}

constexpr std::uint32_t kStandard = 0x10, kList = 0x20, kName = 0x30, kData = 0x80, kReparse = 0xC0;
constexpr std::uint16_t kInUse = 1, kDirectory = 2;

// Attributes land in the order of the calls. The buffer stays in its plain form until bytes()
// makes a finished copy, so one builder can be finished more than once.
class RecordBytes {
public:
    explicit RecordBytes(std::uint16_t flags, std::uint16_t sequence = 1, std::uint64_t base = 0, std::size_t size = 1024)
        : b_(size, 0) {
        std::memcpy(b_.data(), "FILE", 4);
        put(b_, 4, 0x30, 2);
        // One entry for the stamp and one per stride, so 3 for 1024 bytes. The array has the eight
        // bytes from 0x30 to the first attribute at 0x38, room for four entries.
        put(b_, 6, size / 512 + 1, 2);
        put(b_, 0x10, sequence, 2);
        put(b_, 0x14, 0x38, 2);
        put(b_, 0x16, flags, 2);
        put(b_, 0x1C, size, 4);
        put(b_, 0x20, base, 8);
    }

    RecordBytes& number(std::uint32_t record) {
        put(b_, 0x2C, record, 4);
        return *this;
    }

    RecordBytes& resident(std::uint32_t type, const Bytes& value, const std::u16string& name = u"") {
        // The name follows the 0x18-byte header and is padded to 8. A 15-unit name takes 30 bytes,
        // rounded to 32, so the value starts at 0x38; with 37 bytes of value the length is 93,
        // rounded to 96.
        std::size_t valueAt = 0x18 + ((name.size() * 2 + 7) & ~std::size_t{7});
        std::size_t length = (valueAt + value.size() + 7) & ~std::size_t{7};
        Bytes a(length, 0);
        header(a, type, length, false, name);
        put(a, 0x10, value.size(), 4);
        put(a, 0x14, valueAt, 2);
        std::copy(value.begin(), value.end(), a.begin() + static_cast<std::ptrdiff_t>(valueAt));
        return append(a);
    }

    RecordBytes& nonResident(std::uint32_t type, std::uint64_t firstVcn, std::uint64_t dataSize, const Bytes& runs,
                        const std::u16string& name = u"") {
        std::size_t runsAt = 0x40 + ((name.size() * 2 + 7) & ~std::size_t{7});
        // The extra 1 keeps a zero byte after the runs, which ends the list.
        std::size_t length = (runsAt + runs.size() + 1 + 7) & ~std::size_t{7};
        Bytes a(length, 0);
        header(a, type, length, true, name);
        put(a, 0x10, firstVcn, 8);
        put(a, 0x20, runsAt, 2);
        put(a, 0x30, dataSize, 8);
        std::copy(runs.begin(), runs.end(), a.begin() + static_cast<std::ptrdiff_t>(runsAt));
        return append(a);
    }

    // The record as the disk holds it: end marker, used size, and the last
    // two bytes of each 512-byte stride moved into the update-sequence array.
    Bytes bytes(std::uint16_t usn = 7) const {
        Bytes b = b_;
        put(b, at_, 0xFFFFFFFF, 4);
        // The used size covers the four-byte end marker and four bytes of padding.
        put(b, 0x18, at_ + 8, 4);
        put(b, 0x30, usn, 2);
        // Runs after all other writes, and saves each pair before stamping over it. In a 1024-byte
        // record, bytes 510 and 1022 go to 0x32 and 0x34.
        for (std::size_t i = 1; i <= b.size() / 512; ++i) {
            std::size_t end = i * 512 - 2;
            b[0x30 + 2 * i] = b[end];
            b[0x30 + 2 * i + 1] = b[end + 1];
            put(b, end, usn, 2);
        }
        return b;
    }

private:
    void header(Bytes& a, std::uint32_t type, std::size_t length, bool nonResident, const std::u16string& name) {
        put(a, 0, type, 4);
        put(a, 4, length, 4);
        a[8] = nonResident ? 1 : 0;
        a[9] = static_cast<std::uint8_t>(name.size());
        std::size_t nameAt = nonResident ? 0x40 : 0x18;
        put(a, 0x0A, nameAt, 2);
        for (std::size_t i = 0; i < name.size(); ++i) put(a, nameAt + 2 * i, name[i], 2);
    }
    RecordBytes& append(const Bytes& a) {
        // Eight bytes stay reserved for the end marker and its padding.
        if (at_ + a.size() + 8 > b_.size()) throw std::length_error("attributes do not fit the record");
        std::copy(a.begin(), a.end(), b_.begin() + static_cast<std::ptrdiff_t>(at_));
        at_ += a.size();
        return *this;
    }

    Bytes b_;
    // Offset of the next attribute, a multiple of 8 because attribute lengths are rounded up.
    std::size_t at_ = 0x38;
};

// A boot sector: by default 512-byte sectors, 2 per cluster, 1024-byte
// records.
inline Bytes bootSector(std::uint64_t totalSectors, std::uint64_t mftCluster, std::uint8_t sectorsPerCluster = 2,
                        std::int8_t clustersPerRecord = -10, std::uint16_t bytesPerSector = 512) {
    // Stays 512 bytes long even when a larger sector size is declared.
    Bytes b(512, 0);
    std::memcpy(b.data() + 3, "NTFS    ", 8);
    put(b, 0x0B, bytesPerSector, 2);
    b[0x0D] = sectorsPerCluster;
    put(b, 0x28, totalSectors, 8);
    put(b, 0x30, mftCluster, 8);
    b[0x40] = static_cast<std::uint8_t>(clustersPerRecord);
    put(b, 0x1FE, 0xAA55, 2);
    return b;
}

}  // namespace qv::ntfs_test
