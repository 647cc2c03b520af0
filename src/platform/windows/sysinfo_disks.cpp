#include <windows.h>

#include "base/text.h"
#include "platform/windows/sysinfo_windows.h"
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
    DWORD err = GetLastError();
    SetErrorMode(old);
    if (!ok) return Error("GetVolumeInformation " + narrow(root) + ": " + systemErrorText(err));
    v.fstype = narrow(fs);
    return v;
}

std::wstring rootOf(std::string_view mountpoint) {
    std::wstring w = widen(mountpoint);
    if (w.empty() || w.back() != L'\\') w += L'\\';
    return w;
}

}  // namespace

Result<std::vector<PartitionFacts>> WindowsSysInfo::partitions(const Context&, bool all) {
    wchar_t buf[512] = {};
    DWORD n = GetLogicalDriveStringsW(511, buf);
    if (n == 0 || n > 511) return lastError("GetLogicalDriveStrings");
    std::vector<PartitionFacts> out;
    for (const wchar_t* p = buf; *p; p += wcslen(p) + 1) {
        std::wstring root = p;
        UINT type = GetDriveTypeW(root.c_str());
        bool physical = type == DRIVE_FIXED || type == DRIVE_REMOVABLE || type == DRIVE_CDROM;
        if (!all && !physical) continue;
        auto volume = volumeOf(root);
        if (!volume.ok()) continue;
        PartitionFacts part;
        part.Device = narrow(root.substr(0, 2));  // "C:"
        part.Mountpoint = part.Device;
        part.Fstype = volume->fstype;
        part.Opts.emplace_back((volume->flags & FILE_READ_ONLY_VOLUME) ? "ro" : "rw");
        if (volume->flags & FILE_VOLUME_IS_COMPRESSED) part.Opts.emplace_back("compress");
        out.push_back(std::move(part));
    }
    return out;
}

Result<UsageFacts> WindowsSysInfo::usage(const Context&, std::string_view mountpoint) {
    std::wstring root = rootOf(mountpoint);
    ULARGE_INTEGER available{}, total{}, totalFree{};
    UINT old = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    BOOL ok = GetDiskFreeSpaceExW(root.c_str(), &available, &total, &totalFree);
    DWORD err = GetLastError();
    SetErrorMode(old);
    if (!ok) return Error("GetDiskFreeSpaceEx " + std::string(mountpoint) + ": " + systemErrorText(err));
    UsageFacts u;
    u.Total = total.QuadPart;
    u.Free = available.QuadPart;
    u.Used = total.QuadPart > totalFree.QuadPart ? total.QuadPart - totalFree.QuadPart : 0;
    u.UsedPercent = u.Total ? static_cast<double>(u.Used) / static_cast<double>(u.Total) * 100.0 : 0;
    if (auto volume = volumeOf(root); volume.ok()) u.Fstype = volume->fstype;
    return u;
}

}  // namespace qv::win
