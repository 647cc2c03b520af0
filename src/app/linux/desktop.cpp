/*
 * Linux answers to the per-system questions of the output code: where the program and the home
 * folder are, whether two paths reach one file, and how to show a finished report. A path that
 * cannot be looked up comes back as an empty optional, or from fullPath as it was given.
 */
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "app/output.h"
#include "base/format.h"

extern char** environ;

namespace qv {

std::optional<std::string> executablePath() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return p.string();
}

std::optional<std::string> homeDir() {
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset, so that it never becomes a folder name.
    if (!home || !*home) return std::nullopt;
    return std::string(home);
}

// The desktop's opener takes the file; the program does not wait for it.
Error openInBrowser(const std::string& absolutePath) {
    pid_t pid;
    const char* argv[] = {"xdg-open", absolutePath.c_str(), nullptr};
    int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ);
    // posix_spawnp returns the error number instead of setting errno, so the text is taken from
    // rc.
    if (rc != 0) return Error(qv::sprintf("xdg-open: %s", std::strerror(rc)));
    return {};
}

std::string fullPath(const std::string& path) {
    std::error_code ec;
    auto full = std::filesystem::absolute(path, ec);
    return ec ? path : full.lexically_normal().string();
}

bool samePathText(const std::string& a, const std::string& b) { return a == b; }

std::optional<std::pair<std::uint64_t, std::uint64_t>> fileIdentity(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    // An inode number is unique only within its device, so both are needed to tell two files
    // apart.
    return std::pair<std::uint64_t, std::uint64_t>{st.st_dev, st.st_ino};
}

}  // namespace qv
