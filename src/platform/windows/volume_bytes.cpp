#include <windows.h>
#include <winioctl.h>

#include "base/text.h"
#include "platform/volume_bytes.h"
#include "platform/windows/procedure.h"
#include "platform/windows/win_error.h"

namespace qv {

namespace {

// A volume opened for raw reading, with the layout NTFS itself reports.
class WindowsVolumeBytes : public VolumeBytes {
public:
    WindowsVolumeBytes(HANDLE h, std::string device, NtfsGeometry g) : h_(h), device_(std::move(device)), g_(g) {}
    ~WindowsVolumeBytes() override { CloseHandle(h_); }

    Error read(std::uint64_t offset, std::span<std::uint8_t> out) override {
        // Each call asks for at most a few MiB; larger spans go in pieces so
        // that the length fits the call.
        while (!out.empty()) {
            DWORD want = static_cast<DWORD>(std::min<std::size_t>(out.size(), 1u << 30));
            OVERLAPPED at{};
            at.Offset = static_cast<DWORD>(offset);
            at.OffsetHigh = static_cast<DWORD>(offset >> 32);
            DWORD got = 0;
            if (!ReadFile(h_, out.data(), want, &got, &at))
                return Error("ler " + device_ + ": " + win::systemErrorText(GetLastError()));
            if (got == 0) return Error("ler " + device_ + ": fim do volume antes do esperado");
            out = out.subspan(got);
            offset += got;
        }
        return {};
    }
    std::uint32_t alignment() const override { return g_.bytesPerSector; }
    std::optional<NtfsGeometry> geometry() const override { return g_; }

private:
    HANDLE h_;
    std::string device_;
    NtfsGeometry g_;
};

bool underWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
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

class WindowsRawVolumes : public RawVolumes {
public:
    // Wine's volumes are Unix folders: opening one raw gives no NTFS to read.
    WindowsRawVolumes()
        : why_(underWine()    ? "leitura direta do volume não disponível no Wine"
               : !elevated() ? "leitura direta do volume exige executar como administrador"
                             : "") {}

    std::string unavailable() const override { return why_; }

    Result<std::unique_ptr<VolumeBytes>> open(const std::string& device) override {
        if (!why_.empty()) return Error(why_);
        std::wstring path = widen("\\\\.\\" + device);
        HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (h == INVALID_HANDLE_VALUE) return Error("abrir " + device + ": " + win::systemErrorText(GetLastError()));
        NTFS_VOLUME_DATA_BUFFER data{};
        DWORD got = 0;
        if (!DeviceIoControl(h, FSCTL_GET_NTFS_VOLUME_DATA, nullptr, 0, &data, sizeof data, &got, nullptr)) {
            Error e("consultar NTFS de " + device + ": " + win::systemErrorText(GetLastError()));
            CloseHandle(h);
            return e;
        }
        NtfsGeometry g;
        g.bytesPerSector = data.BytesPerSector;
        g.bytesPerCluster = data.BytesPerCluster;
        g.bytesPerRecord = data.BytesPerFileRecordSegment;
        g.mftStartCluster = static_cast<std::uint64_t>(data.MftStartLcn.QuadPart);
        g.totalClusters = static_cast<std::uint64_t>(data.TotalClusters.QuadPart);
        return std::unique_ptr<VolumeBytes>(std::make_unique<WindowsVolumeBytes>(h, device, g));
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
