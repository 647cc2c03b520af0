/*
 * Lists folders for the scan with raw getdents64 calls and describes entries through fstatat on
 * the open folder's descriptor. LinuxScanLister::open makes the first folder and records its
 * device number; child opens subfolders relative to their parent and hands that same number down,
 * so that describe can tell at any depth when a folder lies on another file system. A failed open
 * still gives a folder object, and its error comes out when list is called.
 */
#include "platform/linux/scan_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qv::linux_sys {

namespace {

// The kernel's record for one entry of getdents64.
struct LinuxDirent64 {
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

constexpr std::size_t kBufferSize = 256 * 1024;
constexpr unsigned kDeadlineEvery = 1024;

// Owns fd_, which is negative after a failed open; openError_ then holds the errno that list
// reports.
class LinuxScanFolder : public ScanFolder {
public:
    LinuxScanFolder(int fd, int openError, dev_t dev) : fd_(fd), openError_(openError), dev_(dev) {}
    ~LinuxScanFolder() override {
        if (fd_ >= 0) ::close(fd_);
    }

    Error list(const Context& ctx, std::vector<ScanEntry>& out) override {
        if (fd_ < 0) return Error(std::strerror(openError_));
        // One buffer per thread: a large one means few system calls for big folders.
        thread_local std::unique_ptr<char[]> buffer(new char[kBufferSize]);
        unsigned seen = 0;
        for (;;) {
            // The read position lives in the descriptor, so each call goes on where the last one
            // stopped, and one folder object gives its entries only once.
            long n = ::syscall(SYS_getdents64, fd_, buffer.get(), kBufferSize);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return Error(std::strerror(errno));
            if (n == 0) return {};
            for (long at = 0; at < n;) {
                auto* d = reinterpret_cast<LinuxDirent64*>(buffer.get() + at);
                // Records differ in length. The step is taken before the skip below, which would
                // otherwise meet the same record forever.
                at += d->d_reclen;
                const char* name = d->d_name;
                if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
                ScanEntry e;
                if (describe(name, d->d_type, e)) {
                    e.name = name;
                    out.push_back(std::move(e));
                }
                if (++seen % kDeadlineEvery == 0 && ctx.done()) return ctx.err();
            }
        }
    }

    std::unique_ptr<ScanFolder> child(const std::string& name) override {
        // O_NOFOLLOW makes the open fail when the folder was replaced by a symbolic link after it
        // was listed.
        int fd = ::openat(fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        return std::make_unique<LinuxScanFolder>(fd, fd < 0 ? errno : 0, dev_);
    }

private:
    // Fills kind and size; false when the entry vanished before it was seen.
    bool describe(const char* name, unsigned char type, ScanEntry& e) const {
        if (type == DT_LNK) {
            e.attributes = kAttrReparsePoint;
            e.reparseTag = kTagSymlink;
            return true;
        }
        // DT_UNKNOWN goes on to fstatat, since some file systems leave the type out of the record.
        if (type != DT_DIR && type != DT_REG && type != DT_UNKNOWN) {
            e.attributes = kAttrDevice;  // pipes, sockets, devices
            return true;
        }
        struct stat st {};
        if (::fstatat(fd_, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
        if (S_ISDIR(st.st_mode)) {
            e.attributes = kAttrDirectory;
            // dev_ is the device of the folder the scan began at, not of the direct parent.
            if (st.st_dev != dev_) {
                e.attributes |= kAttrReparsePoint;
                e.reparseTag = kTagMountPoint;
            }
        } else if (S_ISREG(st.st_mode)) {
            e.attributes = kAttrNormal;
            e.size = static_cast<std::uint64_t>(st.st_size);
        } else if (S_ISLNK(st.st_mode)) {
            e.attributes = kAttrReparsePoint;
            e.reparseTag = kTagSymlink;
        } else {
            e.attributes = kAttrDevice;
        }
        return true;
    }

    int fd_;
    int openError_;
    dev_t dev_;
};

}  // namespace

std::unique_ptr<ScanFolder> LinuxScanLister::open(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int err = fd < 0 ? errno : 0;
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) != 0) {
        // Saved before close, which may change errno.
        err = errno;
        ::close(fd);
        fd = -1;
    }
    return std::make_unique<LinuxScanFolder>(fd, err, st.st_dev);
}

std::optional<std::uint64_t> LinuxScanLister::fileSize(const std::string& path) {
    struct stat st {};
    // Follows links, unlike describe, so a link gives its target's size.
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace qv::linux_sys
