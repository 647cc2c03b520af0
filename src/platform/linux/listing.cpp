/*
 * Answers questions about paths with plain POSIX calls. info describes one path and follows links,
 * while list reads one folder without descending and looks up each entry relative to the open
 * folder.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/linux/sources.h"

namespace qv::linux_sys {

Result<PathInfo> PosixListing::info(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        // A path that doesn't exist is a normal answer, told by a default PathInfo; other
        // failures, such as denied access, are errors.
        if (errno == ENOENT || errno == ENOTDIR) return PathInfo{};
        return Error(std::strerror(errno));
    }
    return PathInfo{true, S_ISDIR(st.st_mode), static_cast<std::int64_t>(st.st_mtime)};
}

Result<std::vector<ListedEntry>> PosixListing::list(const std::string& path) {
    DIR* dir = opendir(path.c_str());
    if (!dir) return Error(std::strerror(errno));
    std::vector<ListedEntry> out;
    const int fd = dirfd(dir);
    while (dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        ListedEntry entry;
        entry.name = e->d_name;
        struct stat st {};
        // An entry whose lookup fails, perhaps because it was just removed, is still listed, but
        // without a time.
        if (fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            entry.hasTime = true;
            // For a link this is the link's own time, taken before the second lookup overwrites
            // st.
            entry.modified = static_cast<std::int64_t>(st.st_mtime);
            entry.isFolder = S_ISDIR(st.st_mode);
            // A link to a folder counts as one, as the home listing follows links.
            if (S_ISLNK(st.st_mode) && fstatat(fd, e->d_name, &st, 0) == 0) entry.isFolder = S_ISDIR(st.st_mode);
        }
        out.push_back(std::move(entry));
    }
    closedir(dir);
    return out;
}

std::string PosixListing::join(std::string_view folder, std::string_view name) {
    std::string out(folder);
    if (!out.empty() && out.back() != '/') out += '/';
    return out + std::string(name);
}

}  // namespace qv::linux_sys
