/*
 * Lists the mounted file systems and measures the space of one of them. The mount table and the
 * kernel's list of file system types are read as text and handed to parseMounts, which opens no
 * files itself. A usage request runs statvfs under a time limit, turns block counts into bytes,
 * and then reads the mount table again just to name the file system type.
 */
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "base/text.h"
#include "platform/linux/sysinfo.h"
#include "platform/volumes.h"

namespace qv::linux_sys {

namespace {

// The mount table writes blanks and backslashes in paths as octal escapes.
std::string unescapeMountField(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // The first digit stops at 3 so that the value fits a byte: \040 gives 0*64 + 4*8 + 0 =
        // 32, a space. A backslash without three such digits after it is copied as it stands.
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3' && s[i + 2] >= '0' &&
            s[i + 2] <= '7' && s[i + 3] >= '0' && s[i + 3] <= '7') {
            out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::vector<std::string> splitOn(std::string_view s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find(sep, start);
        if (end == std::string_view::npos) end = s.size();
        // Empty pieces are dropped, so "rw,,noatime" gives two words.
        if (end > start) out.emplace_back(s.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

}  // namespace

std::vector<PartitionFacts> parseMounts(std::string_view mounts, std::string_view filesystems, bool all) {
    std::set<std::string> deviceTypes;
    for (std::string_view line : splitLines(filesystems)) {
        std::vector<std::string> f = splitFields(line);
        if (f.size() == 1) deviceTypes.insert(f[0]);  // a "nodev" line has two fields
    }
    std::vector<PartitionFacts> out;
    for (std::string_view line : splitLines(mounts)) {
        std::vector<std::string> f = splitFields(line);
        // The code below reads fields 0 to 3, so a shorter line is skipped.
        if (f.size() < 4) continue;
        if (!all && !deviceTypes.count(f[2])) continue;
        PartitionFacts p;
        // Paths are unescaped only after the line is split; done earlier, a decoded blank would
        // cut one path into two fields.
        p.Device = unescapeMountField(f[0]);
        p.Mountpoint = unescapeMountField(f[1]);
        p.Fstype = f[2];
        p.Opts = splitOn(f[3], ',');
        out.push_back(std::move(p));
    }
    return out;
}

Result<std::vector<PartitionFacts>> mountedPartitions(bool all) {
    auto mounts = readFile("/proc/self/mounts");
    if (!mounts.ok()) return mounts.error();
    auto filesystems = readFile("/proc/filesystems");
    if (!filesystems.ok()) return filesystems.error();
    return parseMounts(*mounts, *filesystems, all);
}

Result<std::vector<PartitionFacts>> LinuxSysInfo::partitions(const Context&, bool all) { return mountedPartitions(all); }

Result<UsageFacts> LinuxSysInfo::usage(const Context& ctx, std::string_view mountpoint) {
    std::string path(mountpoint);
    struct Answer {
        int result = -1, error = 0;
        struct statvfs st {};
    } a;
    // A file system whose server or disk stopped answering blocks statvfs.
    Bounded b = calls_.run<Answer>(ctx, path, kVolumeWait, [path] {
        // The work holds its own copy of the path and returns its answer by value, so it needs
        // nothing from the caller's stack.
        Answer r;
        r.result = statvfs(path.c_str(), &r.st);
        // errno belongs to the thread that made the call, so it is carried back beside the result.
        r.error = errno;
        return r;
    }, a);
    if (!b.done()) return Error(b.noAnswer());
    if (a.result != 0) return Error("statvfs " + path + ": " + std::strerror(a.error));
    const struct statvfs& st = a.st;
    UsageFacts u;
    // statvfs counts blocks in f_frsize units; f_bsize stands in when that is zero.
    std::uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    u.Total = static_cast<std::uint64_t>(st.f_blocks) * unit;
    u.Free = static_cast<std::uint64_t>(st.f_bavail) * unit;
    // Used is based on f_bfree but Free on f_bavail, so their sum can be below Total. With 1000
    // blocks, 100 free and 50 of them open to users, used is 900 and the percentage is 900 / 950,
    // about 94.7.
    u.Used = static_cast<std::uint64_t>(st.f_blocks - st.f_bfree) * unit;
    // As df counts it: blocks reserved for root are neither used nor free to the user.
    std::uint64_t userVisible = u.Used + u.Free;
    u.UsedPercent = userVisible ? static_cast<double>(u.Used) / static_cast<double>(userVisible) * 100.0 : 0;
    if (auto mounts = readFile("/proc/self/mounts"); mounts.ok()) {
        for (const PartitionFacts& p : parseMounts(*mounts, "", true))
            if (p.Mountpoint == path) u.Fstype = p.Fstype;  // the last mount on a path is the visible one
    }
    return u;
}

}  // namespace qv::linux_sys
