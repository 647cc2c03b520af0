/*
 * Tests how the Windows process list is read, without calling Windows. table() builds the bytes of
 * a process table and parse() runs the parser over them, so damage can be written at known
 * offsets. readProcessTable and TableProcessSource take the system query as a callable, which lets
 * the tests script its sizes and status codes. RecordedDetails stands in for the slower
 * per-process questions and counts them, and the last test uses those counts to show what the
 * source caches between snapshots.
 */
#include "platform/processes.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/text.h"

namespace qv {
namespace {

// The address the buffer is said to have been filled at. Name pointers in the table are absolute,
// so the parser has to subtract this base to find a name inside the bytes it was given.
constexpr std::uint64_t kBase = 0x7FF000000000ull;
// Distance between entries. It must exceed 144, the end of the last field written by table(),
// which is the 8-byte peak at offset 136.
constexpr size_t kEntrySize = 256;

// Times are in units of 100 ns and sizes are in bytes. User and kernel time are added up:
// 30'000'000 + 20'000'000 units are 5.0 seconds.
struct Entry {
    std::int64_t pid;
    std::u16string name;
    std::uint64_t privateWS = 0, user = 0, kernel = 0, peak = 0;
};

// Copies the value in the machine's own byte order and without any alignment demand. T sets how
// many bytes are overwritten, so callers name it explicitly; at + sizeof(T) must stay within the
// buffer.
template <class T>
void put(std::vector<std::uint8_t>& b, size_t at, T v) {
    std::memcpy(b.data() + at, &v, sizeof v);
}

// A SystemProcessInformation buffer in the 64-bit layout, the names stored
// after the entries, as the system lays it out.
std::vector<std::uint8_t> table(const std::vector<Entry>& entries) {
    std::vector<std::uint8_t> b(entries.size() * kEntrySize);
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        size_t at = i * kEntrySize;
        // The offset to the next entry counts from the start of this one, and 0 marks the last
        // entry.
        put<std::uint32_t>(b, at, i + 1 < entries.size() ? kEntrySize : 0);
        put<std::uint64_t>(b, at + 8, e.privateWS);
        put<std::uint64_t>(b, at + 40, e.user);
        put<std::uint64_t>(b, at + 48, e.kernel);
        // Name lengths are in bytes, not characters: the first leaves out the terminating zero,
        // the second includes it. "a.exe" gives 10 and 12.
        put<std::uint16_t>(b, at + 56, static_cast<std::uint16_t>(e.name.size() * 2));
        put<std::uint16_t>(b, at + 58, static_cast<std::uint16_t>(e.name.size() * 2 + 2));
        put<std::int64_t>(b, at + 80, e.pid);
        put<std::uint64_t>(b, at + 136, e.peak);
        if (!e.name.empty()) {
            // The pointer has to be written before the name is appended, while b.size() is still
            // the place where the name will start. An entry without a name keeps a null pointer.
            put<std::uint64_t>(b, at + 64, kBase + b.size());
            for (char16_t c : e.name + u'\0') {
                b.push_back(static_cast<std::uint8_t>(c & 0xFF));
                b.push_back(static_cast<std::uint8_t>(c >> 8));
            }
        }
    }
    return b;
}

std::vector<ProcInfo> parse(const std::vector<std::uint8_t>& b) {
    return parseProcessTable(b, kBase, Context::background());
}

// Four entries go in but three come out, because process id 0 is skipped. Cases that damage entry
// 2 by index therefore hit MsMpEng.exe, the second process in the result.
const std::vector<Entry> kThree = {
    {0, u"", 0, 0, 0, 0},  // the idle process
    {4, u"", 0, 30'000'000, 20'000'000, 0},
    {4312, u"MsMpEng.exe", 150 << 20, 5'000'000, 2'500'000, 300 << 20},
    {9001, u"\u00c1rvore \U0001F333.exe", 1, 0, 0, 2},
};

TEST(ParseProcessTable, ReadsEveryFieldAndSkipsProcessZero) {
    auto procs = parse(table(kThree));
    ASSERT_EQ(procs.size(), 3u);
    EXPECT_EQ(procs[0].PID, 4);
    // The table has no name for process 4, so the parser supplies "System".
    EXPECT_EQ(procs[0].Name, "System");
    EXPECT_EQ(procs[0].Exe, "System");
    EXPECT_DOUBLE_EQ(procs[0].CPUSeconds, 5.0);
    EXPECT_EQ(procs[1].Name, "MsMpEng.exe");
    EXPECT_EQ(procs[1].Exe, "MsMpEng.exe");
    EXPECT_DOUBLE_EQ(procs[1].CPUSeconds, 0.75);
    EXPECT_EQ(procs[1].MemBytes, 150u << 20);
    EXPECT_EQ(procs[1].PeakBytes, 300u << 20);
    EXPECT_EQ(procs[1].Path, "");
    EXPECT_EQ(procs[2].Name, "Árvore 🌳.exe") << "surrogate pairs decoded";
}

TEST(ParseProcessTable, KeepsABoundedName) {
    auto procs = parse(table({{77, std::u16string(30000, u'n')}}));
    ASSERT_EQ(procs.size(), 1u);
    // The ellipsis takes the place of the last permitted character, so the shortened name is
    // exactly kMaxOutsideText characters long.
    EXPECT_EQ(procs[0].Name, std::string(kMaxOutsideText - 1, 'n') + "\u2026");
    EXPECT_EQ(procs[0].Exe, procs[0].Name);
}

TEST(ParseProcessTable, ProcessIdIsTheLow32BitsSigned) {
    // 0x1'0000'0010 loses its upper half and leaves 0x10, which is 16. 0xFFFFFFFF has all of its
    // low 32 bits set and reads as -1.
    auto procs = parse(table({{0x1'0000'0010ll, u"a.exe"}, {0xFFFFFFFFll, u"b.exe"}}));
    ASSERT_EQ(procs.size(), 2u);
    EXPECT_EQ(procs[0].PID, 16);
    EXPECT_EQ(procs[1].PID, -1);
}

// Damaged buffers end the walk with the entries read before the damage.
TEST(ParseProcessTable, StopsWithWhatItHasAtDamage) {
    struct Case {
        const char* what;
        void (*damage)(std::vector<std::uint8_t>&);
        size_t want;
    };
    // A bad next offset is found after its entry has been read, so that entry is kept: damage in
    // entry 2 leaves two processes. A bad name drops its own entry as well and leaves one. In the
    // second case 512 + 504 leads to byte 1016 of a 1076-byte buffer, where only 60 bytes remain,
    // too few for an entry.
    const Case cases[] = {
        {"next offset past the end", [](auto& b) { put<std::uint32_t>(b, kEntrySize * 2, 0xFFFFFF00u); }, 2},
        {"next offset into the last bytes", [](auto& b) { put<std::uint32_t>(b, kEntrySize * 2, kEntrySize * 2 - 8); },
         2},
        {"next offset loops onto itself", [](auto& b) { put<std::uint32_t>(b, kEntrySize, 0x1u); }, 1},
        {"odd name length", [](auto& b) { put<std::uint16_t>(b, kEntrySize * 2 + 56, 7); }, 1},
        {"name runs past the end", [](auto& b) { put<std::uint16_t>(b, kEntrySize * 2 + 56, 0xFFFE); }, 1},
        {"name before the buffer", [](auto& b) { put<std::uint64_t>(b, kEntrySize * 2 + 64, kBase - 2); }, 1},
        {"name address far away", [](auto& b) { put<std::uint64_t>(b, kEntrySize * 2 + 64, ~0ull); }, 1},
        {"null name with a length", [](auto& b) { put<std::uint64_t>(b, kEntrySize * 2 + 64, 0); }, 1},
    };
    for (const Case& c : cases) {
        // The damage is written into the buffer itself, so each case starts from a new one.
        auto b = table(kThree);
        c.damage(b);
        EXPECT_EQ(parse(b).size(), c.want) << c.what;
    }
    auto b = table(kThree);
    // The peak field ends at byte 144, so 143 bytes cut off its last byte.
    EXPECT_EQ(parse(std::vector<std::uint8_t>(b.begin(), b.begin() + 143)).size(), 0u) << "shorter than one entry";
    EXPECT_EQ(parse({}).size(), 0u);
}

TEST(ParseProcessTable, DeadlineStopsTheWalkWithoutError) {
    Context ctx = Context::background();
    // Cancelled before the call, so the walk ends before its first entry. The return type has no
    // room for an error: a caller gets a shorter list and has to ask the context why.
    ctx.cancel();
    EXPECT_TRUE(parseProcessTable(table(kThree), kBase, ctx).empty());
}

TEST(ReadProcessTable, GrowsAsTheRuleSays) {
    struct Case {
        const char* what;
        std::vector<std::uint32_t> needs;  // what each call asks for; 0 = the call succeeds
        std::vector<std::uint32_t> wantSizes;
        bool ok;
    };
    constexpr std::uint32_t MiB = 1u << 20, KiB = 1u << 10;
    // The first try is 1 MiB. After a length mismatch the next size is the wanted size plus 256
    // KiB, or twice the current size if the system asked for less than it already had. A size of
    // exactly 128 MiB is still tried, anything above ends in an error. In 32 bits, 0xFFFFFFF0 plus
    // 256 KiB would wrap around to a small number, so the bogus case also checks that the sum is
    // not taken that way.
    const Case cases[] = {
        {"fits at once", {0}, {MiB}, true},
        {"asks for more: asked plus 256 KiB", {3 * MiB, 0}, {MiB, 3 * MiB + 256 * KiB}, true},
        {"asks for less than it has: twice", {1000, 0}, {MiB, 2 * MiB}, true},
        {"keeps growing up to the limit", {60 * MiB, 70 * MiB, 200 * MiB},
         {MiB, 60 * MiB + 256 * KiB, 70 * MiB + 256 * KiB}, false},
        {"doubles up to the limit", {1, 1, 1, 1, 1, 1, 1, 1, 1},
         {MiB, 2 * MiB, 4 * MiB, 8 * MiB, 16 * MiB, 32 * MiB, 64 * MiB, 128 * MiB}, false},
        {"a bogus size is refused, not allocated", {0xFFFFFFF0u}, {MiB}, false},
        {"just within the limit", {128 * MiB - 256 * KiB, 0}, {MiB, 128 * MiB}, true},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> sizes;
        size_t call = 0;
        // Plays the system: it notes the size offered, answers with the next scripted need, and
        // succeeds once the script says 0 or has run out. The buffer is left untouched, since only
        // the sizes matter here.
        auto result = readProcessTable([&](void*, std::uint32_t size, std::uint32_t* needed) -> std::uint32_t {
            sizes.push_back(size);
            std::uint32_t need = call < c.needs.size() ? c.needs[call++] : 0;
            *needed = need;
            return need == 0 ? 0 : kStatusInfoLengthMismatch;
        });
        EXPECT_EQ(result.ok(), c.ok) << c.what;
        EXPECT_EQ(sizes, c.wantSizes) << c.what;
    }
    auto denied = readProcessTable([](void*, std::uint32_t, std::uint32_t*) -> std::uint32_t { return 0xC0000022; });
    ASSERT_FALSE(denied.ok());
    // Any status other than the length mismatch is a real failure, and its code has to appear in
    // the message in hex.
    EXPECT_EQ(denied.error().message(), "NtQuerySystemInformation: NTSTATUS 0xC0000022");
}

TEST(VersionKeys, FileTranslationFirst) {
    const std::uint16_t pt[] = {0x0416, 0x04e4};
    // The pair is language, then code page, each as four lowercase hex digits: 0x0416 and 0x04e4
    // give "041604e4". It goes in front of four fixed fallbacks, which are all that is left when
    // there is no translation.
    EXPECT_EQ(versionKeys(pt), (std::vector<std::string>{"041604e4", "040904b0", "041604b0", "040904e4", "000004b0"}));
    EXPECT_EQ(versionKeys(nullptr), (std::vector<std::string>{"040904b0", "041604b0", "040904e4", "000004b0"}));
}

class RecordedDetails : public ProcessDetailSource {
public:
    std::map<std::int32_t, ProcessIdentity> identities;
    std::map<std::string, std::string> accounts;  // identifiers missing here are not found
    std::map<std::string, std::map<std::string, std::string>> versions;  // path -> name -> value
    int lookups = 0, versionReads = 0;

    ProcessIdentity identify(std::int32_t pid) override {
        auto it = identities.find(pid);
        return it == identities.end() ? ProcessIdentity{} : it->second;
    }
    // Counted before the search, so failed lookups show in the total too.
    Result<std::string> lookupAccount(const std::string& sid) override {
        ++lookups;
        auto it = accounts.find(sid);
        if (it == accounts.end()) return Error("Nenhum mapeamento entre os nomes de conta e as identificações de segurança.");
        return it->second;
    }
    std::string versionString(const std::string& path, std::string_view name) override {
        ++versionReads;
        // A missing entry is created empty and returned as "", which the source takes as no such
        // string. The path is compared exactly, including case.
        return versions[path][std::string(name)];
    }
};

TEST(TableProcessSource, DetailsOnlyWhenAskedAndLookupsCachedForLife) {
    auto b = table({{4312, u"MsMpEng.exe"},
                    {100, u"chrome.exe"},
                    {101, u"chrome.exe"},
                    {200, u"APP.EXE"},
                    {300, u"orfao.exe"}});
    // The source works on this very object, which is why the counters can be read here after each
    // snapshot. It is declared first and so outlives the source.
    RecordedDetails details;
    const std::string chrome = "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe";
    details.identities[100] = {true, chrome, "S-1-5-21-1-2-3-1001"};
    details.identities[101] = {true, "c:\\program files\\google\\chrome\\application\\CHROME.EXE",
                               "S-1-5-21-1-2-3-1001"};
    details.identities[200] = {true, "D:\\Jogos\\APP.EXE", "S-1-5-21-9-9-9-500"};
    details.identities[300] = {true, "", ""};
    details.accounts["S-1-5-21-1-2-3-1001"] = std::string("ana");
    details.versions[chrome]["FileDescription"] = "Google Chrome";
    details.versions["D:\\Jogos\\APP.EXE"]["ProductName"] = "Jogo";

    TableProcessSource source([&](void* buf, std::uint32_t size, std::uint32_t* needed) -> std::uint32_t {
        *needed = static_cast<std::uint32_t>(b.size());
        // The needed size is reported before this check, so a caller with too small a buffer
        // learns how much to ask for.
        if (size < b.size()) return kStatusInfoLengthMismatch;
        std::memcpy(buf, b.data(), b.size());
        // The names point into the caller's buffer, as the system's do.
        const std::uint64_t base = reinterpret_cast<std::uintptr_t>(buf);
        // Only the five entries are visited, not the names behind them. The first name lies at
        // offset 1280, so its pointer changes from kBase + 1280 to base + 1280.
        for (size_t at = 0; at + 72 <= b.size() && at < 5 * kEntrySize; at += kEntrySize) {
            std::uint64_t p;
            std::memcpy(&p, static_cast<char*>(buf) + at + 64, 8);
            if (p) {
                p = p - kBase + base;
                std::memcpy(static_cast<char*>(buf) + at + 64, &p, 8);
            }
        }
        return 0;
    },
                              details, 1);

    auto bare = source.snapshot(Context::background(), false);
    ASSERT_TRUE(bare.ok()) << bare.error().message();
    EXPECT_EQ(bare->size(), 5u);
    EXPECT_EQ(bare->at(100).Path, "");
    // Neither counter can be negative, so a sum of 0 means that a bare snapshot asked for no
    // account and no version string.
    EXPECT_EQ(details.lookups + details.versionReads, 0);

    auto full = source.snapshot(Context::background(), true);
    ASSERT_TRUE(full.ok());
    const ProcInfo& defender = full->at(4312);
    EXPECT_EQ(defender.Exe, "MsMpEng.exe") << "a protected process keeps the table's name";
    EXPECT_EQ(defender.Path, "");
    EXPECT_EQ(defender.User, "");
    EXPECT_EQ(full->at(100).Desc, "Google Chrome");
    EXPECT_EQ(full->at(101).Desc, "Google Chrome") << "same path in another case: cached description";
    // With a path known, Exe is its last part in the path's own spelling, not the "chrome.exe" of
    // the table. Process 300 below has an empty path and keeps the table's name.
    EXPECT_EQ(full->at(101).Exe, "CHROME.EXE");
    EXPECT_EQ(full->at(100).User, "ana");
    EXPECT_EQ(full->at(200).Desc, "Jogo") << "ProductName when there is no FileDescription";
    EXPECT_EQ(full->at(200).User, "S-1-5-21-9-9-9-500") << "an unknown account shows its identifier";
    EXPECT_EQ(full->at(300).Exe, "orfao.exe");
    EXPECT_EQ(full->at(300).User, "");
    // One lookup serves both chrome processes and one fails for process 200. The empty identifier
    // of process 300 and the missing identity of 4312 cause none.
    EXPECT_EQ(details.lookups, 2);
    EXPECT_EQ(details.versionReads, 3) << "FileDescription for chrome; both names for APP.EXE";

    ASSERT_TRUE(source.snapshot(Context::background(), true).ok());
    // The failed lookup is remembered as well, otherwise the second snapshot would raise the count
    // to 3.
    EXPECT_EQ(details.lookups, 2) << "names live for the program's life";
    EXPECT_EQ(details.versionReads, 3);
    EXPECT_EQ(source.sourceText(), "NtQuerySystemInformation (todos os processos, sem Administrador)");
}

}  // namespace
}  // namespace qv
