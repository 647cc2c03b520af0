#include "base/file.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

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

// Opens a file that must not exist yet with the low-level call, so that the
// error is the system's own and the permission bits apply.
int openNew(const std::string& path, int mode) {
#ifdef _WIN32
    int pmode = (mode & 0200) ? (_S_IREAD | _S_IWRITE) : _S_IREAD;
    int fd = _wopen(widen(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, pmode);
    if (fd < 0) {
        // _wopen keeps errno only; the Win32 text is what users know.
        DWORD code = _doserrno ? static_cast<DWORD>(_doserrno) : ERROR_ACCESS_DENIED;
        SetLastError(code);
    }
    return fd;
#else
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
#endif
}

void closeDescriptor(int fd) {
#ifdef _WIN32
    _close(fd);
#else
    ::close(fd);
#endif
}

// Creates a new file in folder ("" is the working folder) named prefix and
// ten random letters, leaving its path in path; -1 when none could be made.
int createUnique(const std::string& folder, const char* prefix, int mode, std::string& path) {
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device rd;
    std::mt19937 gen(rd());
    for (int attempt = 0; attempt < 10; ++attempt) {
        std::string name = prefix;
        for (int i = 0; i < 10; ++i) name += alphabet[gen() % (sizeof alphabet - 1)];
        path = folder.empty() ? name : fromPath(toPath(folder) / toPath(name));
        int fd = openNew(path, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

void removeFile(const std::string& path) {
#ifdef _WIN32
    _wunlink(widen(path).c_str());
#else
    ::unlink(path.c_str());
#endif
}

// Forces the file's bytes to stable storage; false with the system's error set.
bool syncToDisk(std::FILE* f) {
#ifdef _WIN32
    return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f))));
#else
    return ::fsync(fileno(f)) == 0;
#endif
}

bool moveOver(const std::string& from, const std::string& to) {
#ifdef _WIN32
    return MoveFileExW(widen(from).c_str(), widen(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
#else
    return ::rename(from.c_str(), to.c_str()) == 0;
#endif
}

enum class Move { Done, Taken, Failed };

// Moves from onto to only while nothing holds that name, in one step of the
// file system, so that of two writers racing for a name exactly one gets it.
// Failed leaves the system's error set.
Move moveIfFree(const std::string& from, const std::string& to) {
#ifdef _WIN32
    std::wstring target = widen(to);
    if (MoveFileExW(widen(from).c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return Move::Done;
    DWORD code = GetLastError();
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) return Move::Taken;
    // A folder of that name refuses with "access denied" instead.
    if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) return Move::Taken;
    SetLastError(code);
    return Move::Failed;
#else
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return Move::Done;
    if (errno == EEXIST) return Move::Taken;
    if (errno != EINVAL && errno != ENOSYS) return Move::Failed;
    // A file system without the flag: a second name for the file is made only
    // where there is none yet, which is just as atomic.
    if (::link(from.c_str(), to.c_str()) != 0) return errno == EEXIST ? Move::Taken : Move::Failed;
    ::unlink(from.c_str());
    return Move::Done;
#endif
}

// The new name must reach the disk too, or a crash right after the move
// could bring the old file back. Best effort: the bytes are safe already.
void syncFolder(const std::string& folder) {
#ifdef _WIN32
    (void)folder;  // MOVEFILE_WRITE_THROUGH did it
#else
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
#endif
}

// The new file while it is written. It is removed unless it was moved over
// the destination, whatever ends the write: an error or an exception.
class PendingFile : public Writer {
public:
    PendingFile(std::FILE* f, std::string path, std::string shown)
        : f_(f), path_(std::move(path)), shown_(std::move(shown)) {}
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile() override {
        if (f_) std::fclose(f_);
        if (!moved_) removeFile(path_);
    }

    Error write(std::string_view bytes) override {
        if (bytes.empty()) return {};
        if (std::fwrite(bytes.data(), 1, bytes.size(), f_) != bytes.size()) return writeError(errno);
        return {};
    }

    // Flushes, syncs and closes the file, then moves it over the destination.
    Error commit() {
        if (Error err = seal()) return err;
        if (!moveOver(path_, shown_))
            return Error(qv::sprintf("gravar %s: %s", shown_.c_str(), lastSystemError().c_str()));
        moved_ = true;
        return {};
    }

    // Flushes, syncs and closes the file, then gives it the first of names
    // (never empty) that is free.
    Result<size_t> commitNew(const std::vector<std::string>& names) {
        if (Error err = seal()) return err;
        for (size_t i = 0; i < names.size(); ++i) {
            Move m = moveIfFree(path_, names[i]);
            if (m == Move::Taken) continue;
            if (m == Move::Failed)
                return Error(qv::sprintf("gravar %s: %s", names[i].c_str(), lastSystemError().c_str()));
            moved_ = true;
            return i;
        }
        return Error(
            qv::sprintf("gravar %s: este nome e os %zu seguintes já estão em uso", shown_.c_str(), names.size() - 1));
    }

private:
    Error seal() {
        if (std::fflush(f_) != 0) return writeError(errno);
        if (!syncToDisk(f_))
            return Error(qv::sprintf("sincronizar %s: %s", shown_.c_str(), lastSystemError().c_str()));
        std::FILE* f = std::exchange(f_, nullptr);
        if (std::fclose(f) != 0) return writeError(errno);
        return {};
    }

    Error writeError(int err) const { return Error(qv::sprintf("gravar %s: %s", shown_.c_str(), std::strerror(err))); }

    std::FILE* f_;
    std::string path_;   // the new file
    std::string shown_;  // the destination, which errors name
    bool moved_ = false;
};

// The new file beside path, open for writing; the error is the system's
// text alone.
Result<std::FILE*> openBeside(const std::string& path, int mode, std::string& temporary) {
    std::string folder = fromPath(toPath(path).parent_path());
    int fd = createUnique(folder, ".quorvex-gravando-", mode, temporary);
    if (fd < 0) return Error(lastSystemError());
#ifdef _WIN32
    std::FILE* f = _fdopen(fd, "wb");
#else
    std::FILE* f = ::fdopen(fd, "wb");
#endif
    if (!f) {
        std::string cause = lastSystemError();
        closeDescriptor(fd);
        removeFile(temporary);
        return Error(cause);
    }
    return f;
}

}  // namespace

Error replaceFile(const std::string& path, int mode, const std::function<Error(Writer&)>& produce) {
    std::string temporary;
    auto f = openBeside(path, mode, temporary);
    if (!f.ok()) return f.error().wrap("criar " + path + ": ");
    PendingFile file(*f, temporary, path);
    if (Error err = produce(file)) return err;
    if (Error err = file.commit()) return err;
    syncFolder(fromPath(toPath(path).parent_path()));
    return {};
}

Result<size_t> writeNewFile(const std::vector<std::string>& names, int mode,
                            const std::function<Error(Writer&)>& produce) {
    if (names.empty()) return Error("gravar: nenhum nome para o arquivo");
    std::string temporary;
    auto f = openBeside(names.front(), mode, temporary);
    if (!f.ok()) return f.error().wrap("criar " + names.front() + ": ");
    PendingFile file(*f, temporary, names.front());
    if (Error err = produce(file)) return err;
    auto taken = file.commitNew(names);
    if (taken.ok()) syncFolder(fromPath(toPath(names.front()).parent_path()));
    return taken;
}

Error checkReplaceable(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = toPath(path);
    if (std::filesystem::is_directory(p, ec))
        return Error(qv::sprintf("%s é uma pasta; indique um arquivo dentro dela", path.c_str()));
    std::filesystem::path parent = p.parent_path();
    std::string folder = parent.empty() ? std::string(".") : fromPath(parent);
    auto status = std::filesystem::status(parent.empty() ? std::filesystem::path(".") : parent, ec);
    if (status.type() == std::filesystem::file_type::not_found)
        return Error(qv::sprintf("a pasta %s não existe", folder.c_str()));
    if (!ec && status.type() != std::filesystem::file_type::directory)
        return Error(qv::sprintf("%s não é uma pasta", folder.c_str()));
    std::string temporary;
    auto f = openBeside(path, 0600, temporary);
    if (!f.ok()) return f.error().wrap("não é possível gravar na pasta " + folder + ": ");
    std::fclose(*f);
    removeFile(temporary);
    return {};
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
    std::string path;
    int fd = createUnique(folder, ".quorvex-teste-", 0600, path);
    if (fd < 0) return false;
    closeDescriptor(fd);
    removeFile(path);
    return true;
}

}  // namespace qv
