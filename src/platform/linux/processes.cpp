/*
 * Takes a snapshot of the running processes from the numbered folders under root_. For each one,
 * snapshot reads stat for name and processor time and status for memory; the path and the user are
 * looked up only when details are asked for. Processes may end at any moment during the walk, so a
 * file that has gone leads to a skipped process or an unset field, not to an error.
 */
#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/text.h"
#include "platform/linux/sources.h"
#include "platform/linux/sysinfo.h"

namespace qv::linux_sys {

namespace {

bool allDigits(const char* s) {
    // Without this test an empty name would pass the loop and count as a number.
    if (*s == 0) return false;
    for (; *s; ++s)
        if (!std::isdigit(static_cast<unsigned char>(*s))) return false;
    return true;
}

// Reads the second field as KiB: "VmHWM: 5120 kB" gives 5120 * 1024 = 5242880 bytes. A missing
// field or a character that isn't a digit gives 0.
std::uint64_t kibLine(std::string_view line) {
    std::vector<std::string> f = splitFields(line);
    if (f.size() < 2) return 0;
    std::uint64_t v = 0;
    for (char c : f[1]) {
        if (c < '0' || c > '9') return 0;
        v = v * 10 + std::uint64_t(c - '0');
    }
    return v * 1024;
}

std::string readLink(const std::string& path) {
    std::vector<char> buf(4096);
    ssize_t n = readlink(path.c_str(), buf.data(), buf.size());
    // readlink cuts a long target without saying so and adds no final zero. A full buffer may hold
    // a cut path, so it counts as a failure.
    if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return "";
    std::string target(buf.data(), static_cast<size_t>(n));
    // An executable replaced on disk while running.
    if (endsWith(target, " (deleted)")) target.resize(target.size() - 10);
    return target;
}

Result<std::string> userName(uid_t uid) {
    // The record's strings lie in this buffer, so the name must be copied before the function
    // returns. A lookup can also succeed and find nothing, which leaves found null.
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (getpwuid_r(uid, &pw, buf.data(), buf.size(), &found) != 0 || !found)
        return Error("conta desconhecida");
    return std::string(found->pw_name);
}

}  // namespace

bool parseProcPidStat(std::string_view text, ProcStat& out) {
    // A process name may itself contain blanks and parentheses, so it runs from the first "(" to
    // the last ")": "42 (a) b) S 1" gives "a) b".
    size_t open = text.find('(');
    size_t close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return false;
    out.comm = std::string(text.substr(open + 1, close - open - 1));
    // After the name: state (field 3) ... utime (14) and stime (15).
    std::vector<std::string> f = splitFields(text.substr(close + 1));
    // f[0] is field 3, so field n sits at f[n - 3]: utime at 11 and stime at 12, which takes at
    // least 13 fields. comm is already set by now, so out is complete only when true is returned.
    if (f.size() < 13) return false;
    std::uint64_t sum = 0;
    for (size_t i : {size_t(11), size_t(12)}) {
        std::uint64_t v = 0;
        for (char c : f[i]) {
            if (c < '0' || c > '9') return false;
            v = v * 10 + std::uint64_t(c - '0');
        }
        sum += v;
    }
    out.ticks = sum;
    return true;
}

ProcMemory parseProcPidStatus(std::string_view text) {
    ProcMemory m;
    for (std::string_view line : splitLines(text)) {
        if (startsWith(line, "RssAnon:")) m.anon = kibLine(line);
        else if (startsWith(line, "VmHWM:")) m.peak = kibLine(line);
    }
    return m;
}

Result<ProcessSnapshot> LinuxProcesses::snapshot(const Context& ctx, bool details) {
    DIR* dir = opendir(root_.c_str());
    if (!dir) return Error("abrir " + root_ + ": " + std::string(std::strerror(errno)));
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    ProcessSnapshot snap;
    while (dirent* e = readdir(dir)) {
        // A finished context ends the walk early, and the processes read so far are returned as a
        // normal result.
        if (ctx.done()) break;
        if (!allDigits(e->d_name)) continue;
        const std::string base = root_ + "/" + e->d_name;
        auto statText = readFile(base + "/stat");
        ProcStat st;
        // A process that ended since the folder was listed.
        if (!statText.ok() || !parseProcPidStat(*statText, st)) continue;
        ProcInfo p;
        p.PID = static_cast<std::int32_t>(std::strtol(e->d_name, nullptr, 10));
        p.Name = st.comm.empty() ? "System" : st.comm;
        // The short name, which the kernel cuts to 15 characters, stands in for the file name
        // until the exe link gives a better one. It stays when details are off or the link can't
        // be read.
        p.Exe = p.Name;
        // Ticks become seconds: 250 ticks at 100 per second are 2.5.
        p.CPUSeconds = tick > 0 ? static_cast<double>(st.ticks) / tick : 0;
        if (auto status = readFile(base + "/status"); status.ok()) {
            ProcMemory m = parseProcPidStatus(*status);
            p.MemBytes = m.anon;
            p.PeakBytes = m.peak;
        }
        if (details) {
            if (std::string path = readLink(base + "/exe"); !path.empty()) {
                p.Path = capText(path, kMaxOutsideText);
                p.Exe = capText(lastPathElement(path), kMaxOutsideText);
            }
            struct stat owner {};
            // The process's folder belongs to the user it runs as, so its owner gives the account.
            // If the process has ended by now, User stays unset.
            if (stat(base.c_str(), &owner) == 0) {
                uid_t uid = owner.st_uid;
                p.User = names_.account(std::to_string(uid), [uid] { return userName(uid); });
            }
        }
        snap[p.PID] = std::move(p);
    }
    closedir(dir);
    return snap;
}

std::int32_t LinuxProcesses::ownPID() { return static_cast<std::int32_t>(getpid()); }

std::string LinuxProcesses::sourceText() { return "/proc (todos os processos, sem root)"; }

std::string LinuxProcesses::memoryMetric() {
    return "memória residente anônima (RssAnon: páginas só do processo na RAM); o pico (VmHWM) conta também a "
           "memória compartilhada";
}

}  // namespace qv::linux_sys
