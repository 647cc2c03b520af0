#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <cstdint>

#include "base/text.h"
#include "platform/volume_bytes.h"
#include "platform/windows/procedure.h"
#include "platform/windows/win_error.h"

namespace qv {

namespace {

// One call on an overlapped handle, made and waited for by the calling
// thread: the event is the call's own, so that several threads may each
// have one in progress on the handle.
class OverlappedCall {
public:
    explicit OverlappedCall(std::uint64_t offset = 0) {
        at_.Offset = static_cast<DWORD>(offset);
        at_.OffsetHigh = static_cast<DWORD>(offset >> 32);
        at_.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    ~OverlappedCall() {
        if (at_.hEvent) CloseHandle(at_.hEvent);
    }
    OverlappedCall(const OverlappedCall&) = delete;
    OverlappedCall& operator=(const OverlappedCall&) = delete;

    bool ready() const { return at_.hEvent != nullptr; }
    OVERLAPPED* get() { return &at_; }
    // Whether the call that returned `started` succeeded, once it has ended;
    // the error, as GetLastError, when it did not.
    bool finish(HANDLE h, BOOL started, DWORD& got) {
        if (!started && GetLastError() != ERROR_IO_PENDING) return false;
        return GetOverlappedResult(h, &at_, &got, TRUE);
    }

private:
    OVERLAPPED at_{};
};

// A volume opened for raw reading. Volume handles are uncached on Microsoft's
// file systems whether asked or not, so every read is whole sectors into
// sector-aligned memory; reads that are not are refused here as well, so
// that a mistake shows on every system, not only on a driver that enforces it.
// The handle is overlapped: the system serialises every call on a
// synchronous handle, so the table's reading threads would take turns at
// the disk instead of keeping several reads in its queue.
class WindowsVolumeBytes : public VolumeBytes {
public:
    WindowsVolumeBytes(HANDLE h, std::string device, std::uint32_t sector, std::optional<NtfsGeometry> g)
        : h_(h), device_(std::move(device)), sector_(sector), g_(g) {}
    ~WindowsVolumeBytes() override { CloseHandle(h_); }

    Error read(std::uint64_t offset, std::span<std::uint8_t> out) override {
        if (offset % sector_ || out.size() % sector_ || reinterpret_cast<std::uintptr_t>(out.data()) % sector_)
            return Error("ler " + device_ + ": leitura fora do alinhamento dos setores");
        while (!out.empty()) {
            // The length is 32 bits: larger spans go in pieces of 1 GiB, a
            // multiple of every sector size.
            DWORD want = static_cast<DWORD>(std::min<std::size_t>(out.size(), 1u << 30));
            OverlappedCall call(offset);
            if (!call.ready()) return Error("ler " + device_ + ": " + win::systemErrorText(GetLastError()));
            DWORD got = 0;
            if (!call.finish(h_, ReadFile(h_, out.data(), want, nullptr, call.get()), got)) {
                DWORD err = GetLastError();
                if (err == ERROR_HANDLE_EOF) return Error("ler " + device_ + ": fim do volume antes do esperado");
                return Error("ler " + device_ + ": " + win::systemErrorText(err));
            }
            if (got == 0) return Error("ler " + device_ + ": fim do volume antes do esperado");
            out = out.subspan(got);
            offset += got;
        }
        return {};
    }
    std::uint32_t sectorSize() const override { return sector_; }
    std::optional<NtfsGeometry> geometry() const override { return g_; }

    // Every read in progress on the volume (a disk that stopped answering)
    // ends with ERROR_OPERATION_ABORTED where the driver allows it; where
    // the call is missing, the reads are left to end on their own.
    void cancel() override {
        using CancelIoEx = BOOL(WINAPI*)(HANDLE, LPOVERLAPPED);
        static const CancelIoEx cancelIo = win::lookupProcedure<CancelIoEx>(L"kernel32.dll", "CancelIoEx");
        if (cancelIo) cancelIo(h_, nullptr);
    }

private:
    HANDLE h_;
    std::string device_;
    std::uint32_t sector_;
    std::optional<NtfsGeometry> g_;
};

// A control code's answer, waited for as every call on the handle is.
bool control(HANDLE h, DWORD code, void* out, DWORD size) {
    OverlappedCall call;
    DWORD got = 0;
    return call.ready() && call.finish(h, DeviceIoControl(h, code, nullptr, 0, out, size, nullptr, call.get()), got);
}

bool elevated() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    TOKEN_ELEVATION e{};
    DWORD size = 0;
    bool ok = GetTokenInformation(token, TokenElevation, &e, sizeof e, &size) && e.TokenIsElevated;
    CloseHandle(token);
    return ok;
}

// NTFS's own account of the layout. Systems that do not implement the call
// (Wine, for one) leave the layout to the boot sector alone.
std::optional<NtfsGeometry> ntfsGeometry(HANDLE h) {
    NTFS_VOLUME_DATA_BUFFER data{};
    if (!control(h, FSCTL_GET_NTFS_VOLUME_DATA, &data, sizeof data)) return std::nullopt;
    NtfsGeometry g;
    g.bytesPerSector = data.BytesPerSector;
    g.bytesPerCluster = data.BytesPerCluster;
    g.bytesPerRecord = data.BytesPerFileRecordSegment;
    g.mftStartCluster = static_cast<std::uint64_t>(data.MftStartLcn.QuadPart);
    g.totalSectors = static_cast<std::uint64_t>(data.NumberSectors.QuadPart);
    g.totalClusters = static_cast<std::uint64_t>(data.TotalClusters.QuadPart);
    return g;
}

// The disk's logical sector size, when the file system did not say.
std::uint32_t diskSectorSize(HANDLE h) {
    DISK_GEOMETRY g{};
    if (!control(h, IOCTL_DISK_GET_DRIVE_GEOMETRY, &g, sizeof g)) return 0;
    return g.BytesPerSector;
}

bool powerOfTwo(std::uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

class WindowsRawVolumes : public RawVolumes {
public:
    WindowsRawVolumes() : why_(elevated() ? "" : "leitura direta do volume exige executar como administrador") {}

    std::string unavailable() const override { return why_; }

    Result<std::unique_ptr<VolumeBytes>> open(const std::string& device) override {
        if (!why_.empty()) return Error(why_);
        std::wstring path = widen("\\\\.\\" + device);
        HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_NO_BUFFERING | FILE_FLAG_OVERLAPPED, nullptr);
        if (h == INVALID_HANDLE_VALUE) return Error("abrir " + device + ": " + win::systemErrorText(GetLastError()));
        std::optional<NtfsGeometry> g = ntfsGeometry(h);
        std::uint32_t sector = g ? g->bytesPerSector : diskSectorSize(h);
        // Every disk's sectors are a multiple of 512 bytes, so that much
        // alignment is owed even to a device that does not say.
        if (!powerOfTwo(sector) || sector < 512) sector = 512;
        return std::unique_ptr<VolumeBytes>(std::make_unique<WindowsVolumeBytes>(h, device, sector, g));
    }

private:
    std::string why_;
};

}  // namespace

RawVolumes& systemRawVolumes() {
    static WindowsRawVolumes volumes;
    return volumes;
}

}  // namespace qv
