#include <fcntl.h>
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
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<size_t>(n);
    }
}

// Byte by byte, so that nothing after the line is taken from the input: a
// later read (the final pause) gets the next line.
std::string readLineFrom(int fd) {
    std::string line;
    for (;;) {
        char c;
        ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || c == '\n') break;
        line += c;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// A terminal here is never a console of its own: the program never pauses
// and has no dialogs to show.
class PosixConsole : public Console {
public:
    void out(std::string_view text) override { writeAll(STDOUT_FILENO, text); }
    void err(std::string_view text) override { writeAll(STDERR_FILENO, text); }
    std::string readLine() override { return readLineFrom(STDIN_FILENO); }
    bool outputIsConsole() override { return ::isatty(STDOUT_FILENO) == 1; }
    bool inputIsConsole() override { return ::isatty(STDIN_FILENO) == 1; }

    // The controlling terminal, wherever the standard output was sent.
    bool toConsole(std::string_view text) override {
        int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return false;
        writeAll(fd, text);
        ::close(fd);
        return true;
    }
    unsigned consoleProcesses() override { return 0; }
    TaskDialogOutcome taskDialog(const TaskDialogConfig&) override { return {}; }
    int messageBox(std::u16string_view, std::u16string_view, unsigned) override { return 0; }
};

}  // namespace

Console& systemConsole() {
    static PosixConsole console;
    return console;
}

}  // namespace qv
