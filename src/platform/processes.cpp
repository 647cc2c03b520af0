/*
 * Turns the Windows process table into ProcInfo entries. TableProcessSource::snapshot fetches the
 * buffer with readProcessTable, walks it with parseProcessTable and, when details are wanted, has
 * readProcessDetails ask the detail source about each process. The buffer's address travels along
 * as base, because the table's name pointers are absolute and become offsets only by subtracting
 * it. ProcessNames keeps account names and descriptions from one snapshot to the next.
 */
#include "platform/processes.h"

#include <cstring>

#include "base/format.h"
#include "base/text.h"
#include "base/utf16.h"

namespace qv {

namespace {

constexpr std::uint32_t kFirstSize = 1u << 20;
// A real table holds a few MiB even with thousands of processes; a size
// beyond this is a damaged answer, not a reason to allocate gigabytes.
constexpr std::uint64_t kLargestBuffer = 128u << 20;
// Room for the table to grow between the refused call and the next one.
constexpr std::uint32_t kSlack = 256u << 10;

// Fields of SYSTEM_PROCESS_INFORMATION in its 64-bit layout.
constexpr size_t kNextEntry = 0, kPrivateWorkingSet = 8, kUserTime = 40, kKernelTime = 48, kNameLength = 56,
                 kNameBuffer = 64, kProcessId = 80, kPeakWorkingSet = 136;
// The last field read is the 8-byte peak at offset 136, so 144 bytes must be present before an
// entry's fields are loaded.
constexpr size_t kEntryMinimum = kPeakWorkingSet + 8;

// Copies instead of casting, since a damaged offset may leave the value misaligned. It checks no
// bounds: the caller must know that the whole value lies inside b.
template <class T>
T load(std::span<const std::uint8_t> b, size_t at) {
    T v;
    std::memcpy(&v, b.data() + at, sizeof v);
    return v;
}

// The UTF-16 text of length bytes at address, or false when it is not
// wholly inside the buffer.
bool imageName(std::span<const std::uint8_t> b, std::uint64_t base, std::uint64_t address, std::uint16_t length,
               std::string& out) {
    out.clear();
    if (length == 0) return true;
    if (length % 2 != 0 || address < base) return false;
    std::uint64_t offset = address - base;
    // Compares by subtraction so that no sum can overflow. With 1000 bytes and offset 990, 10
    // bytes remain, and a name of 12 is refused.
    if (offset > b.size() || b.size() - offset < length) return false;
    std::u16string units(length / 2, u'\0');
    std::memcpy(units.data(), b.data() + offset, length);
    out = fromUTF16(units);
    return true;
}

}  // namespace

Result<RawProcessTable> readProcessTable(const ProcessTableQuery& query) {
    std::uint32_t size = kFirstSize;
    for (;;) {
        RawProcessTable table;
        table.bytes.resize(size);
        std::uint32_t needed = 0;
        std::uint32_t status = query(table.bytes.data(), size, &needed);
        if (status == 0) {
            // Moving the vector out keeps its storage, and even after a copy base remains the
            // address that the name pointers refer to.
            table.base = reinterpret_cast<std::uintptr_t>(table.bytes.data());
            return table;
        }
        if (status != kStatusInfoLengthMismatch)
            return Error(qv::sprintf("NtQuerySystemInformation: NTSTATUS 0x%08X", status));
        // Summed in 64 bits so that it cannot wrap. From a 1 MiB buffer, a request for 3 MiB gives
        // 3.25 MiB; a request of 0 gives only 0.25 MiB, so the size doubles to 2 MiB. Either way
        // it grows, which ends the loop at the limit.
        std::uint64_t asked = std::uint64_t(needed) + kSlack;
        std::uint64_t next = asked > size ? asked : std::uint64_t(size) * 2;
        if (next > kLargestBuffer)
            return Error(qv::sprintf("NtQuerySystemInformation: a tabela de processos pediria %llu MiB",
                                     static_cast<unsigned long long>(next >> 20)));
        size = static_cast<std::uint32_t>(next);
    }
}

std::vector<ProcInfo> parseProcessTable(std::span<const std::uint8_t> b, std::uint64_t base, const Context& ctx) {
    std::vector<ProcInfo> out;
    size_t at = 0;
    for (;;) {
        if (ctx.done()) break;
        if (at > b.size() || b.size() - at < kEntryMinimum) break;
        const auto entry = b.subspan(at);
        std::int32_t pid = static_cast<std::int32_t>(load<std::uint64_t>(entry, kProcessId));
        if (pid != 0) {
            ProcInfo p;
            p.PID = pid;
            // Gets the whole buffer rather than this entry, because the name pointer is measured
            // from the buffer's start.
            if (!imageName(b, base, load<std::uint64_t>(entry, kNameBuffer), load<std::uint16_t>(entry, kNameLength),
                           p.Name))
                break;
            if (p.Name.empty()) p.Name = "System";
            p.Name = capText(p.Name, kMaxOutsideText);
            p.Exe = p.Name;
            // Both times count units of 100 ns, ten million to the second: 25,000,000 ticks are
            // 2.5 seconds.
            std::uint64_t ticks = load<std::uint64_t>(entry, kUserTime) + load<std::uint64_t>(entry, kKernelTime);
            p.CPUSeconds = static_cast<double>(ticks) / 1e7;
            p.MemBytes = load<std::uint64_t>(entry, kPrivateWorkingSet);
            p.PeakBytes = load<std::uint64_t>(entry, kPeakWorkingSet);
            out.push_back(std::move(p));
        }
        std::uint32_t next = load<std::uint32_t>(entry, kNextEntry);
        if (next == 0) break;
        // A step shorter than an entry would make entries overlap, and at
        // worst crawl through the buffer byte by byte.
        if (next < kEntryMinimum) break;
        // next counts from the start of this entry; the size check at the top of the loop catches
        // a step past the end.
        at += next;
    }
    return out;
}

std::vector<std::string> versionKeys(const std::uint16_t* translation) {
    std::vector<std::string> keys;
    // Language first, then code page, four hex digits each: 0x0409 and 0x04b0 give "040904b0".
    // That key then appears twice in the list.
    if (translation) keys.push_back(qv::sprintf("%04x%04x", translation[0], translation[1]));
    for (const char* k : {"040904b0", "041604b0", "040904e4", "000004b0"}) keys.push_back(k);
    return keys;
}

std::string ProcessNames::account(const std::string& id, const std::function<Result<std::string>()>& lookup) {
    // Held during lookup as well, so lookup must not call back into this object, or it would
    // deadlock.
    std::lock_guard<std::mutex> lock(mu_);
    if (auto it = accounts_.find(id); it != accounts_.end()) return it->second;
    auto name = lookup();
    // A failed lookup is cached too: the identifier stands in for the name from then on and is not
    // looked up again.
    std::string value = name.ok() ? *name : id;
    accounts_[id] = value;
    return value;
}

std::string ProcessNames::description(const std::string& path, const std::function<std::string()>& read) {
    const std::string key = toLowerASCII(path);
    {
        std::lock_guard<std::mutex> lock(mu_);
        if (auto it = descriptions_.find(key); it != descriptions_.end()) return it->second;
    }
    // Read without the lock, so two threads may both read the same file; emplace then keeps the
    // first value stored, and each caller returns what it read itself.
    std::string value = read();
    std::lock_guard<std::mutex> lock(mu_);
    descriptions_.emplace(key, value);
    return value;
}

void readProcessDetails(ProcInfo& p, ProcessDetailSource& details, ProcessNames& names) {
    ProcessIdentity id = details.identify(p.PID);
    if (!id.opened) return;
    if (!id.path.empty()) {
        // The whole path opens the file; the report keeps a bounded one.
        p.Path = capText(id.path, kMaxOutsideText);
        p.Exe = capText(lastPathElement(id.path), kMaxOutsideText);
        p.Desc = names.description(id.path, [&] {
            // ProductName is asked for only when FileDescription is empty. If both are empty, the
            // empty text is cached and the file is not read again.
            std::string d = details.versionString(id.path, "FileDescription");
            return capText(d.empty() ? details.versionString(id.path, "ProductName") : d, kMaxOutsideText);
        });
    }
    if (!id.sid.empty())
        p.User = names.account(id.sid, [&]() -> Result<std::string> {
            auto name = details.lookupAccount(id.sid);
            // Passing the error on makes account fall back to the sid.
            if (!name.ok()) return name;
            return capText(*name, kMaxOutsideText);
        });
}

Result<ProcessSnapshot> TableProcessSource::snapshot(const Context& ctx, bool details) {
    auto table = readProcessTable(query_);
    if (!table.ok()) return table.error();
    ProcessSnapshot snap;
    for (ProcInfo& p : parseProcessTable(table->bytes, table->base, ctx)) {
        if (ctx.done()) break;
        if (details) readProcessDetails(p, details_, names_);
        // Should a process id occur twice in the table, the later entry replaces the earlier one.
        snap[p.PID] = std::move(p);
    }
    return snap;
}

std::string TableProcessSource::sourceText() { return "NtQuerySystemInformation (todos os processos, sem Administrador)"; }

std::string TableProcessSource::memoryMetric() {
    return "conjunto de trabalho privado (a mesma coluna Memória do Gerenciador de Tarefas); o pico conta também a "
           "memória compartilhada";
}

}  // namespace qv
