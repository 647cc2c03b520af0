#include "base/file.h"

#include <cerrno>
#include <cstring>
#include <random>

#include "base/format.h"
#include "base/text.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#include <fcntl.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace qv {

std::filesystem::path toPath(const std::string& utf8) {
#ifdef _WIN32
    return std::filesystem::path(widen(utf8));
#else
    return std::filesystem::path(utf8);
#endif
}

std::string fromPath(const std::filesystem::path& p) {
#ifdef _WIN32
    return narrow(p.wstring());
#else
    return p.string();
#endif
}

std::string lastSystemError() {
#ifdef _WIN32
    DWORD code = GetLastError();
    wchar_t* buf = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
    std::string text = n ? trimSpace(narrow(std::wstring_view(buf, n))) : std::string();
    if (buf) LocalFree(buf);
    if (text.empty()) text = qv::sprintf("erro do sistema %lu", static_cast<unsigned long>(code));
    return text;
#else
    return std::strerror(errno);
#endif
}

namespace {

// Opens with the low-level call so that the error is the system's own and the
// permission bits apply; excl asks for a file that must not exist yet.
int openForWrite(const std::string& path, int mode, bool excl) {
#ifdef _WIN32
    int flags = _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT | (excl ? _O_EXCL : _O_TRUNC);
    int pmode = (mode & 0200) ? (_S_IREAD | _S_IWRITE) : _S_IREAD;
    int fd = _wopen(widen(path).c_str(), flags, pmode);
    if (fd < 0) {
        // _wopen keeps errno only; the Win32 text is what users know.
        DWORD code = _doserrno ? static_cast<DWORD>(_doserrno) : ERROR_ACCESS_DENIED;
        SetLastError(code);
    }
    return fd;
#else
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (excl ? O_EXCL : O_TRUNC);
    return ::open(path.c_str(), flags, mode);
#endif
}

}  // namespace

Result<std::shared_ptr<OutputFile>> OutputFile::create(const std::string& path, int mode) {
    int fd = openForWrite(path, mode, false);
    if (fd < 0) return Error(qv::sprintf("criar %s: %s", path.c_str(), lastSystemError().c_str()));
#ifdef _WIN32
    std::FILE* f = _fdopen(fd, "wb");
#else
    std::FILE* f = ::fdopen(fd, "wb");
#endif
    if (!f) return Error(qv::sprintf("criar %s: %s", path.c_str(), lastSystemError().c_str()));
    return std::shared_ptr<OutputFile>(new OutputFile(f, path));
}

OutputFile::~OutputFile() { close(); }

Error OutputFile::write(std::string_view bytes) {
    if (!f_) return Error(qv::sprintf("gravar %s: arquivo fechado", path_.c_str()));
    if (bytes.empty()) return {};
    if (std::fwrite(bytes.data(), 1, bytes.size(), f_) != bytes.size())
        return Error(qv::sprintf("gravar %s: %s", path_.c_str(), std::strerror(errno)));
    return {};
}

Error OutputFile::sync() {
    if (!f_) return {};
    if (std::fflush(f_) != 0) return Error(qv::sprintf("gravar %s: %s", path_.c_str(), std::strerror(errno)));
#ifdef _WIN32
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f_)));
    if (!FlushFileBuffers(h)) return Error(qv::sprintf("sincronizar %s: %s", path_.c_str(), lastSystemError().c_str()));
#else
    if (::fsync(fileno(f_)) != 0) return Error(qv::sprintf("sincronizar %s: %s", path_.c_str(), std::strerror(errno)));
#endif
    return {};
}

void OutputFile::close() {
    if (f_) std::fclose(f_);
    f_ = nullptr;
}

Result<std::string> readFile(const std::string& path) {
#ifdef _WIN32
    std::FILE* f = _wfopen(widen(path).c_str(), L"rb");
    if (!f) {
        SetLastError(_doserrno ? static_cast<DWORD>(_doserrno) : ERROR_FILE_NOT_FOUND);
        return Error(qv::sprintf("abrir %s: %s", path.c_str(), lastSystemError().c_str()));
    }
#else
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return Error(qv::sprintf("abrir %s: %s", path.c_str(), std::strerror(errno)));
#endif
    std::string data;
    char buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
    bool bad = std::ferror(f) != 0;
    int err = errno;
    std::fclose(f);
    if (bad) return Error(qv::sprintf("ler %s: %s", path.c_str(), std::strerror(err)));
    return data;
}

bool canCreateFileIn(const std::string& folder) {
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device rd;
    std::mt19937 gen(rd());
    for (int attempt = 0; attempt < 10; ++attempt) {
        std::string name = ".quorvex-teste-";
        for (int i = 0; i < 10; ++i) name += alphabet[gen() % (sizeof alphabet - 1)];
        std::string path = fromPath(toPath(folder) / toPath(name));
        int fd = openForWrite(path, 0600, true);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
#ifdef _WIN32
        _close(fd);
        _wunlink(widen(path).c_str());
#else
        ::close(fd);
        ::unlink(path.c_str());
#endif
        return true;
    }
    return false;
}

}  // namespace qv
