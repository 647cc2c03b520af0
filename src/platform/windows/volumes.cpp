#include "platform/windows/volumes.h"

#include <windows.h>
#include <winioctl.h>

#include "base/text.h"

namespace qv::win {

namespace {

struct DriveInfo {
    std::string media;
    bool usb = false;
};

bool queryProperty(HANDLE h, DWORD propertyId, void* out, DWORD size, DWORD& returned) {
    STORAGE_PROPERTY_QUERY query{};
    query.PropertyId = static_cast<STORAGE_PROPERTY_ID>(propertyId);
    query.QueryType = PropertyStandardQuery;
    returned = 0;
    return DeviceIoControl(h, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, out, size, &returned, nullptr);
}

// The disk under a volume: does it pay a seek penalty, and is it on USB.
// Access 0 is enough for these queries and needs no administrator rights.
DriveInfo driveInfo(const std::string& device) {
    DriveInfo info;
    std::wstring path = L"\\\\.\\" + widen(device);
    HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return info;
    std::uint8_t penalty[12] = {};
    DWORD returned = 0;
    if (queryProperty(h, StorageDeviceSeekPenaltyProperty, penalty, sizeof penalty, returned))
        info.media = mediaFromSeekPenalty(penalty, returned);
    std::uint8_t descriptor[1024] = {};
    if (queryProperty(h, StorageDeviceProperty, descriptor, sizeof descriptor, returned))
        info.usb = usbFromDeviceDescriptor(descriptor, returned);
    CloseHandle(h);
    return info;
}

// Every call here touches the drive itself and may wait on it for as long as
// the drive takes.
VolumeFacts readDrive(char letter) {
    VolumeFacts v;
    v.Device = std::string(1, letter) + ":";
    v.Path = v.Device + "\\";
    std::wstring path = widen(v.Path);
    // Empty drives must not pop up "insert a disk" boxes.
    UINT old = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    v.Fixed = GetDriveTypeW(path.c_str()) == DRIVE_FIXED;
    // Other drives are left out anyway; a sleeping optical or network
    // drive would only slow the start down.
    if (v.Fixed) {
        ULARGE_INTEGER avail{}, total{}, free{};
        v.SpaceKnown = GetDiskFreeSpaceExW(path.c_str(), &avail, &total, &free);
        v.TotalBytes = total.QuadPart;
        v.FreeBytes = free.QuadPart;
        wchar_t fs[64] = {};
        if (GetVolumeInformationW(path.c_str(), nullptr, 0, nullptr, nullptr, nullptr, fs, 64)) v.Fstype = narrow(fs);
        DriveInfo info = driveInfo(v.Device);
        v.Media = info.media;
        v.USB = info.usb;
    }
    SetErrorMode(old);
    return v;
}

}  // namespace

std::vector<VolumeFacts> WindowsVolumes::volumes() {
    std::vector<VolumeFacts> out;
    // Wine looks at every drive's target to tell which exist, so even the
    // list can wait on a dead drive.
    DWORD mask = 0;
    if (!calls_.run<DWORD>(Context::background(), "drive list", kVolumeWait, [] { return GetLogicalDrives(); }, mask)
             .done())
        return out;
    for (int i = 0; i < 26; ++i) {
        if (!(mask & (1u << i))) continue;
        const char letter = static_cast<char>('A' + i);
        VolumeFacts v;
        Bounded b = calls_.run<VolumeFacts>(Context::background(), std::string(1, letter) + ":", kVolumeWait,
                                            [letter] { return readDrive(letter); }, v);
        if (!b.done()) {
            v = VolumeFacts{};
            v.Device = std::string(1, letter) + ":";
            v.Path = v.Device + "\\";
            v.Answered = false;
        }
        out.push_back(std::move(v));
    }
    return out;
}

}  // namespace qv::win
