#include <execinfo.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "app/guard.h"
#include "base/format.h"

namespace qv {

namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int kFrames = 64;

// The fatal lines of the signals, written when the guard is installed: a
// fault may strike inside malloc or stdio, so the handler itself may only
// use calls that are safe in a signal handler.
struct SignalLine {
    int signal = 0;
    char text[160] = {};
    size_t size = 0;
};
SignalLine g_lines[std::size(kFaultSignals)];
std::atomic<bool> g_faulted{false};

void writeAll(const char* text, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(STDERR_FILENO, text, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        size -= static_cast<size_t>(n);
    }
}

void onSignal(int sig) {
    // A second thread faulting meanwhile waits for the first to end the process.
    if (g_faulted.exchange(true)) {
        for (;;) pause();
    }
    for (const SignalLine& line : g_lines)
        if (line.signal == sig) writeAll(line.text, line.size);
    void* frames[kFrames];
    int n = backtrace(frames, kFrames);
    for (int i = 1; i < n; ++i) {
        writeAll("  ", 2);
        backtrace_symbols_fd(&frames[i], 1, STDERR_FILENO);  // writes straight to the descriptor
    }
    _exit(1);
}

}  // namespace

void installPlatformGuard() {
    for (size_t i = 0; i < std::size(kFaultSignals); ++i) {
        int sig = kFaultSignals[i];
        SignalLine& line = g_lines[i];
        line.signal = sig;
        // The same line that the fatal path prints for other faults.
        int n = std::snprintf(line.text, sizeof line.text, "erro: falha inesperada: sinal %d (%s)\n\n", sig,
                              strsignal(sig));
        line.size = n < 0 ? 0 : std::min(static_cast<size_t>(n), sizeof line.text - 1);
    }
    // The first call loads the unwinder, which allocates: not in the handler.
    void* warm[1];
    backtrace(warm, 1);
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    for (int sig : kFaultSignals) sigaction(sig, &sa, nullptr);
}

std::string stackTrace() {
    void* frames[kFrames];
    int n = backtrace(frames, kFrames);
    char** names = backtrace_symbols(frames, n);
    std::string out;
    for (int i = 1; i < n; ++i) {
        out += "  ";
        out += names ? names[i] : qv::sprintf("%p", frames[i]);
        out += "\n";
    }
    std::free(names);
    return out;
}

}  // namespace qv
