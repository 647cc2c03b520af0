/*
 * Opens an image file read-only and serves its bytes by absolute offset. openImageBytes turns a
 * path into an open handle and gives it to an ImageBytes, which owns it from then on and closes it
 * when destroyed. A read either fills the whole span or returns an error that names the path.
 */
#include "platform/volume_bytes.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <algorithm>

#include "base/file.h"

namespace qv {

namespace {

// Reads at an offset without a shared file position, so that several
// threads may read one image at once.
class ImageBytes : public VolumeBytes {
public:
#ifdef _WIN32
    using Handle = HANDLE;
#else
    using Handle = int;
#endif
    ImageBytes(Handle h, std::string path) : h_(h), path_(std::move(path)) {}
    ~ImageBytes() override {
#ifdef _WIN32
        CloseHandle(h_);
#else
        ::close(h_);
#endif
    }

    Error read(std::uint64_t offset, std::span<std::uint8_t> out) override {
        while (!out.empty()) {
            std::size_t got = 0;
#ifdef _WIN32
            // The file is opened without FILE_FLAG_OVERLAPPED, so ReadFile still blocks and this
            // structure only carries the offset, in two halves: 0x140000000 gives Offset
            // 0x40000000 and OffsetHigh 1.
            OVERLAPPED at{};
            at.Offset = static_cast<DWORD>(offset);
            at.OffsetHigh = static_cast<DWORD>(offset >> 32);
            DWORD n = 0;
            const auto want = static_cast<DWORD>(std::min<std::size_t>(out.size(), 1u << 30));
            // Reading at the end with an explicit offset fails with ERROR_HANDLE_EOF; that is let
            // through with n at 0, to reach the same end-of-file error as pread's 0.
            if (!ReadFile(h_, out.data(), want, &n, &at) && GetLastError() != ERROR_HANDLE_EOF)
                return Error("ler " + path_ + ": " + lastSystemError());
            got = n;
#else
            const ssize_t n = ::pread(h_, out.data(), out.size(), static_cast<off_t>(offset));
            if (n < 0) {
                // A signal arrived before any byte was read; out and offset are unchanged, so the
                // same read is repeated.
                if (errno == EINTR) continue;
                return Error("ler " + path_ + ": " + lastSystemError());
            }
            got = static_cast<std::size_t>(n);
#endif
            if (got == 0) return Error("ler " + path_ + ": fim do arquivo antes do esperado");
            out = out.subspan(got);
            offset += got;
        }
        return {};
    }

private:
    Handle h_;
    std::string path_;
};

}  // namespace

Result<std::unique_ptr<VolumeBytes>> openImageBytes(const std::string& path) {
#ifdef _WIN32
    HANDLE h = CreateFileW(toPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return Error("abrir " + path + ": " + lastSystemError());
#else
    const int h = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (h < 0) return Error("abrir " + path + ": " + lastSystemError());
#endif
    return std::unique_ptr<VolumeBytes>(std::make_unique<ImageBytes>(h, path));
}

}  // namespace qv
