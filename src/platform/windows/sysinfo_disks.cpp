/*
 * Lists the drives with file system and options, and reads the space on one drive. Calls that may
 * wait on a dead drive go through calls_.run, limited by kVolumeWait and, for a single drive,
 * keyed by its letter. The functions run there take their own copy of the root and return a whole
 * answer struct, so they do not touch the caller's locals. partitions puts up with single drives
 * that fail or stay silent, while usage turns either into an Error.
 */
#include <windows.h>

#include "base/text.h"
#include "platform/volumes.h"
#include "platform/windows/sysinfo.h"
#include "platform/windows/win_error.h"

namespace qv::win {

namespace {

struct Volume {
    std::string fstype;
    DWORD flags = 0;
};

// Fails for drives without a medium (an empty card reader or DVD drive).
Result<Volume> volumeOf(const std::wstring& root) {
    wchar_t fs[MAX_PATH + 1] = {};
    Volume v;
    // Empty drives must not pop up "insert a disk" boxes.
    UINT old = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    BOOL ok = GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, nullptr, &v.flags, fs, MAX_PATH + 1);
    // Read before the old mode is restored, so that nothing comes between the failure and its
    // code.
    DWORD err = GetLastError();
    SetErrorMode(old);
    if (!ok) return Error("GetVolumeInformation " + narrow(root) + ": " + systemErrorText(err));
    v.fstype = narrow(fs);
    return v;
}

// Makes "C:" into "C:\" and leaves a root that already ends so alone. Without the backslash,
// Windows takes "C:" as the current folder of that drive.
std::wstring rootOf(std::string_view mountpoint) {
    std::wstring w = widen(mountpoint);
    if (w.empty() || w.back() != L'\\') w += L'\\';
    return w;
}

// The drive a root names, "C:", which keys its calls.
std::string driveKey(const std::wstring& root) { return toUpperASCII(narrow(root.substr(0, 2))); }

// Starts out as an Error, so an answer that was never filled cannot pass for a volume that was
// read.
struct DriveAnswer {
    UINT type = DRIVE_UNKNOWN;
    Result<Volume> volume = Error("não lido");
};

DriveAnswer readDrive(const std::wstring& root) {
    DriveAnswer a;
    a.type = GetDriveTypeW(root.c_str());
    // Only these types are asked for volume information; for others, such as network drives,
    // volume holds an Error.
    bool physical = a.type == DRIVE_FIXED || a.type == DRIVE_REMOVABLE || a.type == DRIVE_CDROM;
    if (physical) a.volume = volumeOf(root);
    else a.volume = Error("não é um disco físico");
    return a;
}

// The last error belongs to the thread that made the call, so the code travels in the answer
// instead of being fetched by the caller.
struct SpaceAnswer {
    BOOL ok = FALSE;
    DWORD err = 0;
    ULARGE_INTEGER available{}, total{}, totalFree{};
    Result<Volume> volume = Error("não lido");
};

SpaceAnswer readSpace(const std::wstring& root) {
    SpaceAnswer a;
    UINT old = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    a.ok = GetDiskFreeSpaceExW(root.c_str(), &a.available, &a.total, &a.totalFree);
    a.err = GetLastError();
    SetErrorMode(old);
    // Asked only once the space is known. If it fails, usage still succeeds and just leaves Fstype
    // unset.
    if (a.ok) a.volume = volumeOf(root);
    return a;
}

}  // namespace

Result<std::vector<PartitionFacts>> WindowsSysInfo::partitions(const Context& ctx, bool all) {
    struct DriveStrings {
        wchar_t buf[512] = {};
        DWORD n = 0, err = 0;
    } d;
    // Wine looks at every drive's target to list them, so even the list can
    // wait on a dead drive.
    if (Bounded b = calls_.run<DriveStrings>(ctx, "drive list", kVolumeWait, [] {
            DriveStrings r;
            // The length passed leaves out the terminator, hence 511 for 512 characters. All 26
            // letters need 26 times 4, or 104.
            r.n = GetLogicalDriveStringsW(511, r.buf);
            r.err = GetLastError();
            return r;
        }, d);
        !b.done())
        return Error("lista de unidades: " + b.noAnswer());
    const wchar_t* buf = d.buf;
    DWORD n = d.n;
    // A result above 511 would be the length needed, with no list in the buffer.
    if (n == 0 || n > 511) return Error("GetLogicalDriveStrings: " + systemErrorText(d.err));
    std::vector<PartitionFacts> out;
    // The roots lie back to back, each with its own terminator, and an empty string ends the list.
    // For "C:\" each step is 3 + 1 characters.
    for (const wchar_t* p = buf; *p; p += wcslen(p) + 1) {
        std::wstring root = p;
        PartitionFacts part;
        part.Device = narrow(root.substr(0, 2));  // "C:"
        // Has no trailing backslash; rootOf adds it again when the mountpoint comes back to usage.
        part.Mountpoint = part.Device;
        DriveAnswer drive;
        // A drive that does not answer stays in the list without facts; its
        // usage then tells that it did not answer.
        if (!calls_.run<DriveAnswer>(ctx, driveKey(root), kVolumeWait, [root] { return readDrive(root); }, drive)
                 .done()) {
            out.push_back(std::move(part));
            continue;
        }
        bool physical = drive.type == DRIVE_FIXED || drive.type == DRIVE_REMOVABLE || drive.type == DRIVE_CDROM;
        if (!all && !physical) continue;
        auto& volume = drive.volume;
        // A drive without a medium is dropped here, unlike one that did not answer, which stays in
        // the list.
        if (!volume.ok()) continue;
        part.Fstype = volume->fstype;
        part.Opts.emplace_back((volume->flags & FILE_READ_ONLY_VOLUME) ? "ro" : "rw");
        if (volume->flags & FILE_VOLUME_IS_COMPRESSED) part.Opts.emplace_back("compress");
        out.push_back(std::move(part));
    }
    return out;
}

Result<UsageFacts> WindowsSysInfo::usage(const Context& ctx, std::string_view mountpoint) {
    std::wstring root = rootOf(mountpoint);
    SpaceAnswer a;
    if (Bounded b = calls_.run<SpaceAnswer>(ctx, driveKey(root), kVolumeWait, [root] { return readSpace(root); }, a);
        !b.done())
        return Error(b.noAnswer());
    if (!a.ok) return Error("GetDiskFreeSpaceEx " + std::string(mountpoint) + ": " + systemErrorText(a.err));
    UsageFacts u;
    u.Total = a.total.QuadPart;
    // Free is what the calling account may still use, and Used is based on all free space, so
    // under quotas they need not add up to Total. With total 100, all free 40 and available 30,
    // Free is 30, Used 60 and UsedPercent 60.
    u.Free = a.available.QuadPart;
    // The values are unsigned, so the comparison prevents a wrap to a huge number.
    u.Used = a.total.QuadPart > a.totalFree.QuadPart ? a.total.QuadPart - a.totalFree.QuadPart : 0;
    u.UsedPercent = u.Total ? static_cast<double>(u.Used) / static_cast<double>(u.Total) * 100.0 : 0;
    if (a.volume.ok()) u.Fstype = a.volume->fstype;
    return u;
}

}  // namespace qv::win
