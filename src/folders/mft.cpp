#include "folders/mft.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/utf16.h"

namespace qv {

namespace {

// Little-endian fields of a byte span, read only after a bounds check.
struct LE {
    std::span<const std::uint8_t> b;

    // Subtracting after the first test avoids offset + n, which could wrap round for a huge value.
    // The readers below do no check of their own, so callers must ask here first.
    bool has(std::size_t offset, std::size_t n) const { return offset <= b.size() && b.size() - offset >= n; }
    std::uint64_t get(std::size_t offset, std::size_t n) const {
        std::uint64_t v = 0;
        // Goes from the last byte to the first: 34 12 gives 0x12 and then 0x1234. With n up to 8
        // the value fits.
        for (std::size_t i = n; i-- > 0;) v = (v << 8) | b[offset + i];
        return v;
    }
    // Fixed widths are read whole: every record field goes through these.
    template <class T>
    T fixed(std::size_t o) const {
        if constexpr (std::endian::native == std::endian::little) {
            T v;
            // Fields may lie at unaligned addresses, so the bytes are copied instead of read
            // through a cast pointer.
            std::memcpy(&v, b.data() + o, sizeof v);
            return v;
        } else {
            return static_cast<T>(get(o, sizeof(T)));
        }
    }
    std::uint16_t u16(std::size_t o) const { return fixed<std::uint16_t>(o); }
    std::uint32_t u32(std::size_t o) const { return fixed<std::uint32_t>(o); }
    std::uint64_t u64(std::size_t o) const { return fixed<std::uint64_t>(o); }
};

constexpr std::size_t kStride = 512;  // the fixups' unit, whatever the sector size

constexpr std::uint32_t kTypeStandard = 0x10, kTypeList = 0x20, kTypeName = 0x30, kTypeData = 0x80,
                        kTypeReparse = 0xC0, kTypeEnd = 0xFFFFFFFF;

// A power of two has a single bit set: 4096 & 4095 is 0, while 4097 & 4096 is not. Zero needs its
// own test because it would pass the second one.
bool powerOfTwo(std::uint64_t v) { return v != 0 && (v & (v - 1)) == 0; }

}  // namespace

Error checkLayout(const NtfsLayout& l) {
    if (!powerOfTwo(l.bytesPerSector) || l.bytesPerSector < 256 || l.bytesPerSector > 4096)
        return Error("setor de tamanho inválido");
    if (!powerOfTwo(l.bytesPerCluster) || l.bytesPerCluster < l.bytesPerSector || l.bytesPerCluster > (2u << 20))
        return Error("cluster de tamanho inválido");
    if (!powerOfTwo(l.bytesPerRecord) || l.bytesPerRecord < 1024 || l.bytesPerRecord > 65536)
        return Error("registro da MFT de tamanho inválido");
    // Cluster 0 holds the boot sector, so the MFT cannot start there.
    if (l.totalClusters == 0 || l.mftStartCluster == 0 || l.mftStartCluster >= l.totalClusters)
        return Error("MFT fora do volume");
    return {};
}

Result<NtfsLayout> parseBootSector(std::span<const std::uint8_t> sector) {
    LE s{sector};
    // The length is checked first; the fixed offsets read below all lie within these 512 bytes.
    if (!s.has(0, 512) || std::memcmp(sector.data() + 3, "NTFS    ", 8) != 0) return Error("não é um volume NTFS");
    if (s.u16(510) != 0xAA55) return Error("setor de inicialização sem assinatura");
    NtfsLayout l;
    l.bytesPerSector = s.u16(0x0B);
    // Up to 128 sectors per cluster the byte is the count; above that it is
    // the negated power of two.
    std::uint8_t spc = sector[0x0D];
    std::uint32_t sectorsPerCluster = spc <= 0x80 ? spc : (spc >= 0xE0 ? 1u << (256 - spc) : 0);
    l.bytesPerCluster = l.bytesPerSector * sectorsPerCluster;
    l.totalSectors = s.u64(0x28);
    // With no valid count this avoids a division by zero; the cluster size is then zero as well,
    // which checkLayout refuses.
    l.totalClusters = sectorsPerCluster ? l.totalSectors / sectorsPerCluster : 0;
    l.mftStartCluster = s.u64(0x30);
    // Clusters per record, or, when negative, the record's size as a power
    // of two (clusters larger than a record).
    auto perRecord = static_cast<std::int8_t>(sector[0x40]);
    if (perRecord > 0)
        l.bytesPerRecord = static_cast<std::uint32_t>(perRecord) * l.bytesPerCluster;
    else if (perRecord < 0 && perRecord >= -31)
        l.bytesPerRecord = 1u << -perRecord;
    if (Error e = checkLayout(l)) return e;
    return l;
}

// NTFS replaces the last two bytes of each 512-byte stride with a check value and keeps the real
// bytes in an array in the record. This compares the strides with the check value and puts the
// real bytes back, changing the record in place.
bool applyFixups(std::span<std::uint8_t> record) {
    LE r{record};
    if (!r.has(0, 8) || record.size() % kStride != 0) return false;
    std::size_t offset = r.u16(4), count = r.u16(6);
    // The array holds the check value plus one entry per stride, so a 1024-byte record needs a
    // count of 3.
    if (count != record.size() / kStride + 1 || offset < 8 || offset % 2 || !r.has(offset, count * 2)) return false;
    std::uint8_t check0 = record[offset], check1 = record[offset + 1];
    // The strides are all checked before the first is restored, so a refused record is left
    // unchanged.
    for (std::size_t i = 1; i < count; ++i) {
        std::size_t end = i * kStride - 2;
        // The array itself may not be where a stride's end lands.
        if (end < offset + count * 2 && end + 2 > offset) return false;
        if (record[end] != check0 || record[end + 1] != check1) return false;
    }
    for (std::size_t i = 1; i < count; ++i) {
        std::size_t end = i * kStride - 2;
        record[end] = record[offset + 2 * i];
        record[end + 1] = record[offset + 2 * i + 1];
    }
    return true;
}

namespace {

// Why a record or its runs cannot be read, or nothing: the parse runs a
// million times on a large volume, and a message is only made for a failure.
using Why = const char*;

Why decodeInto(std::span<const std::uint8_t> pairs, std::uint64_t totalClusters, std::vector<DataRun>& runs) {
    LE p{pairs};
    runs.clear();
    std::int64_t lcn = 0;
    std::size_t i = 0;
    while (i < pairs.size() && pairs[i] != 0) {
        std::size_t lengthSize = pairs[i] & 0x0F, offsetSize = pairs[i] >> 4;
        ++i;
        if (lengthSize == 0 || lengthSize > 8 || offsetSize > 8 || !p.has(i, lengthSize + offsetSize))
            return "sequência de blocos inválida";
        std::uint64_t length = p.get(i, lengthSize);
        i += lengthSize;
        if (length == 0 || length > totalClusters) return "sequência de blocos inválida";
        DataRun run{std::nullopt, length};
        if (offsetSize > 0) {
            // The offset is a signed delta from the previous run's cluster.
            std::uint64_t raw = p.get(i, offsetSize);
            if (offsetSize < 8 && (raw >> (offsetSize * 8 - 1)) & 1) raw |= ~0ULL << (offsetSize * 8);
            auto delta = static_cast<std::int64_t>(raw);
            if ((delta > 0 && lcn > INT64_MAX - delta) || (delta < 0 && lcn < INT64_MIN - delta))
                return "sequência de blocos inválida";
            lcn += delta;
            if (lcn < 0 || static_cast<std::uint64_t>(lcn) >= totalClusters ||
                totalClusters - static_cast<std::uint64_t>(lcn) < length)
                return "bloco fora do volume";
            run.cluster = static_cast<std::uint64_t>(lcn);
        }
        i += offsetSize;
        runs.push_back(run);
    }
    return nullptr;
}

}  // namespace

Result<std::vector<DataRun>> decodeRuns(std::span<const std::uint8_t> pairs, std::uint64_t totalClusters) {
    std::vector<DataRun> runs;
    if (Why why = decodeInto(pairs, totalClusters, runs)) return Error(why);
    return runs;
}

namespace {

void readStandard(LE v, MftRecord& out) {
    // A value too short for the attributes field is no error, but hasStandard stays false.
    if (!v.has(0x20, 4)) return;
    out.hasStandard = true;
    out.attributes = v.u32(0x20);
}

// Kept out of the parse's loop: only folders' names are wanted as text.
[[gnu::noinline]] std::string nameText(LE v, std::size_t length) {
    std::u16string units(length, u'\0');
    for (std::size_t i = 0; i < length; ++i) units[i] = static_cast<char16_t>(v.u16(0x42 + 2 * i));
    return fromUTF16(units);
}

Why readName(LE v, bool text, MftRecord& out) {
    if (!v.has(0, 0x42)) return "nome truncado";
    std::size_t length = v.b[0x40];
    auto space = static_cast<NameSpace>(v.b[0x41]);
    if (v.b[0x41] > 3 || !v.has(0x42, length * 2)) return "nome inválido";
    // A DOS name is the short twin of a long name of the same file.
    if (space == NameSpace::Dos) return nullptr;
    // Made from its fields: a value-initialised name is zeroed whole first,
    // which costs more than the rest of a file's record.
    MftName& name = out.names.emplace_back(v.u64(0), space);
    if (text) name.name = nameText(v, length);
    return nullptr;
}

[[gnu::noinline]] void readList(LE v, std::uint64_t self, MftRecord& out) {
    out.listKnown = true;
    for (std::size_t i = 0; v.has(i, 0x1A);) {
        std::size_t length = v.u16(i + 4);
        if (length < 0x1A) break;
        std::uint64_t record = mftRecordOf(v.u64(i + 0x10));
        if (record != self && std::find(out.listed.begin(), out.listed.end(), record) == out.listed.end())
            out.listed.push_back(record);
        i += length;
    }
}

void reset(MftRecord& r) {
    // Field by field, keeping the lists' storage: one record is parsed after
    // another into the same value, a million times on a large volume.
    r.inUse = r.directory = false;
    r.sequence = 0;
    r.base = 0;
    r.hasStandard = false;
    r.attributes = 0;
    r.names.clear();
    r.hasData = false;
    r.dataSize = 0;
    r.hasReparse = false;
    r.reparseTag = 0;
    r.hasList = r.listKnown = false;
    r.listed.clear();
    r.dataFirstVcn = 0;
    r.dataRuns.clear();
    r.dataResident = false;
}

Why parseInto(std::span<std::uint8_t> bytes, std::uint64_t totalClusters, MftRecord& out, bool wantRuns,
             bool fileNames) {
    LE r{bytes};
    if (!r.has(0, 0x30)) return "registro truncado";
    if (std::memcmp(bytes.data(), "FILE", 4) != 0) {
        // Never written (zeros) reads as free; anything else is damage.
        bool blank = std::all_of(bytes.begin(), bytes.begin() + 4, [](std::uint8_t b) { return b == 0; });
        return blank ? nullptr : "registro sem assinatura";
    }
    if (!applyFixups(bytes)) return "correção de setores inválida";
    std::uint16_t flags = r.u16(0x16);
    if (!(flags & 1)) return nullptr;
    out.inUse = true;
    out.directory = flags & 2;
    out.sequence = r.u16(0x10);
    out.base = r.u64(0x20);
    std::size_t used = r.u32(0x18);
    if (used > bytes.size()) return "registro maior que o espaço";
    LE rec{bytes.first(used)};
    std::size_t at = r.u16(0x14);
    std::uint64_t self = r.has(0x2C, 4) && r.u16(4) >= 0x30 ? r.u32(0x2C) : UINT64_MAX;
    // Each attribute is at least 16 bytes long, which bounds the loop.
    while (true) {
        if (!rec.has(at, 4)) return "atributos sem fim";
        std::uint32_t type = rec.u32(at);
        if (type == kTypeEnd) break;
        if (!rec.has(at, 0x10)) return "atributo truncado";
        std::size_t length = rec.u32(at + 4);
        if (length < 0x10 || length % 8 || !rec.has(at, length)) return "atributo de tamanho inválido";
        LE a{rec.b.subspan(at, length)};
        bool resident = a.b[8] == 0;
        bool named = a.b[9] != 0;
        if (type == kTypeList) out.hasList = true;
        if (resident) {
            if (!a.has(0x10, 8)) return "atributo truncado";
            std::size_t valueLength = a.u32(0x10), valueOffset = a.u16(0x14);
            if (!a.has(valueOffset, valueLength)) return "valor fora do atributo";
            LE v{a.b.subspan(valueOffset, valueLength)};
            switch (type) {
            case kTypeStandard: readStandard(v, out); break;
            case kTypeName:
                // A folder's name becomes its node's; of a file only the
                // folders it lies in are needed. An extension record may
                // belong to a folder.
                if (Why why = readName(v, fileNames || out.directory || out.base != 0, out)) return why;
                break;
            case kTypeList: readList(v, self, out); break;
            case kTypeReparse:
                out.hasReparse = true;
                out.reparseTag = v.has(0, 4) ? v.u32(0) : 0;
                break;
            case kTypeData:
                if (!named) {
                    out.hasData = true;
                    out.dataResident = true;
                    out.dataSize = valueLength;
                }
                break;
            }
        } else {
            if (!a.has(0x40, 0)) return "atributo truncado";
            std::uint64_t firstVcn = a.u64(0x10);
            if (type == kTypeReparse) {
                // Too big to stay in the record: the tag is on the disk. It
                // is read as a tag that is not a link, the safer guess.
                out.hasReparse = true;
                out.reparseTag = 0x80000000;
            }
            if (type == kTypeData && !named) {
                // Only the first extent carries the stream's sizes.
                if (firstVcn == 0) {
                    out.hasData = true;
                    out.dataSize = a.u64(0x30);
                }
                if (wantRuns) {
                    std::size_t runsAt = a.u16(0x20);
                    if (runsAt < 0x40 || runsAt > length) return "sequência de blocos fora do atributo";
                    if (Why why = decodeInto(a.b.subspan(runsAt), totalClusters, out.dataRuns)) return why;
                    out.dataFirstVcn = firstVcn;
                }
            }
        }
        at += length;
    }
    return nullptr;
}

}  // namespace

Error parseRecord(std::span<std::uint8_t> bytes, std::uint64_t totalClusters, MftRecord& out, bool wantRuns,
                  bool fileNames) {
    reset(out);
    if (Why why = parseInto(bytes, totalClusters, out, wantRuns, fileNames)) return Error(why);
    return {};
}

}  // namespace qv
