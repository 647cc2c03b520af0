/*
 * Sends console text to the standard output and error descriptors as unchanged bytes, repeating
 * the write until all is out or an error ends it silently.
 */
#include <unistd.h>

#include <cerrno>

#include "app/console.h"

namespace qv {

namespace {

void writeAll(int fd, std::string_view text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        // A signal interrupted the call before any byte went out, so the same piece is tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<size_t>(n);
    }
}

class PosixConsole : public Console {
public:
    void out(std::string_view text) override { writeAll(STDOUT_FILENO, text); }
    void err(std::string_view text) override { writeAll(STDERR_FILENO, text); }
};

}  // namespace

Console& systemConsole() {
    static PosixConsole console;
    return console;
}

}  // namespace qv
