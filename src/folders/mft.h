#pragma once
// Reading NTFS's master file table: the boot sector's layout, one file
// record's attributes, the runs that say where a non-resident attribute
// lies. Pure functions on bytes that come from the disk, so every length and
// offset in them is checked before it is used.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"
#include "platform/volume_bytes.h"

namespace qv {

// A file reference: record number in the low 48 bits, the record's sequence
// number (bumped each time the record is reused) in the high 16.
inline constexpr std::uint64_t mftRecordOf(std::uint64_t ref) { return ref & 0x0000FFFFFFFFFFFFULL; }
inline constexpr std::uint16_t mftSequenceOf(std::uint64_t ref) { return static_cast<std::uint16_t>(ref >> 48); }

inline constexpr std::uint64_t kMftRootRecord = 5;
// Records below this belong to the file system itself ($MFT, $Bitmap,
// $Extend...), the root folder excepted; listings never show them.
inline constexpr std::uint64_t kMftFirstUserRecord = 16;

struct NtfsLayout {
    std::uint32_t bytesPerSector = 0, bytesPerCluster = 0, bytesPerRecord = 0;
    std::uint64_t mftStartCluster = 0, totalClusters = 0;
    // As the boot sector counts them: the backup boot sector in the volume's
    // last sector lies beyond.
    std::uint64_t totalSectors = 0;
};

// The layout from a volume's first sector; an error when it is not NTFS or
// its numbers make no sense.
Result<NtfsLayout> parseBootSector(std::span<const std::uint8_t> sector);
// The same checks on a layout the system reported.
Error checkLayout(const NtfsLayout& layout);

// Puts back the last two bytes of every 512-byte stride, which the disk
// holds in the update-sequence array; false when the record is torn (a
// stride's end does not carry the sequence number) or the array is out of
// place.
bool applyFixups(std::span<std::uint8_t> record);

// Where a non-resident attribute's clusters lie: `cluster` is absolute, or
// nothing for a sparse run that holds no clusters.
struct DataRun {
    std::optional<std::uint64_t> cluster;
    std::uint64_t length = 0;  // clusters
};
// Decodes a mapping-pairs array. Every run must lie on the volume.
Result<std::vector<DataRun>> decodeRuns(std::span<const std::uint8_t> pairs, std::uint64_t totalClusters);

enum class NameSpace : std::uint8_t { Posix = 0, Win32 = 1, Dos = 2, Win32AndDos = 3 };

struct MftName {
    MftName() = default;
    MftName(std::uint64_t p, NameSpace s) : parent(p), space(s) {}

    std::uint64_t parent = 0;  // reference of the folder that holds the name
    NameSpace space = NameSpace::Posix;
    std::string name;  // UTF-8; a lone surrogate becomes U+FFFD
};

// What the folder scan needs of one file record. A record that continues
// another ("extension record") carries only the attributes that did not fit
// in its base record.
struct MftRecord {
    bool inUse = false, directory = false;
    std::uint16_t sequence = 0;
    std::uint64_t base = 0;  // reference of the base record; 0 for a base record
    bool hasStandard = false;
    std::uint32_t attributes = 0;  // from $STANDARD_INFORMATION
    std::vector<MftName> names;    // DOS-only names left out
    bool hasData = false;
    std::uint64_t dataSize = 0;  // the unnamed stream's end of file
    bool hasReparse = false;
    std::uint32_t reparseTag = 0;
    // Whether the record has an attribute list at all (only then can
    // extension records belong to it), and the records that list names
    // besides this one, known only when the list is resident.
    bool hasList = false;
    bool listKnown = false;
    std::vector<std::uint64_t> listed;
    // The unnamed stream's runs, with the first cluster they map (needed for
    // the table's own record).
    std::uint64_t dataFirstVcn = 0;
    std::vector<DataRun> dataRuns;
    bool dataResident = false;
};

// Parses one record in place (fixups applied to the given bytes). An error
// for a record that is torn or whose structure is inconsistent; a record
// that is not in use parses with inUse false and nothing else.
// Runs of the unnamed stream are decoded only when wantRuns is set; the
// names of files (not of folders) are left empty unless fileNames is set.
Error parseRecord(std::span<std::uint8_t> bytes, std::uint64_t totalClusters, MftRecord& out, bool wantRuns = false,
                  bool fileNames = true);

}  // namespace qv
