/*
 * Passes four fatal signals to the shared fault report and supplies the stack trace it prints.
 */
#include <execinfo.h>
#include <signal.h>

#include <cstring>

#include "app/guard.h"
#include "base/format.h"

namespace qv {

namespace {

void onSignal(int sig) {
    reportFault(qv::sprintf("sinal %d (%s)", sig, strsignal(sig)));
}

}  // namespace

void installPlatformGuard() {
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // The default action is back once the handler starts, so it does not run again for the same
    // signal.
    sa.sa_flags = SA_RESETHAND;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) sigaction(sig, &sa, nullptr);
}

std::string stackTrace() {
    void* frames[64];
    int n = backtrace(frames, 64);
    char** names = backtrace_symbols(frames, n);
    std::string out;
    // Frame 0 is this function itself.
    for (int i = 1; i < n; ++i) {
        out += "  ";
        // backtrace_symbols returns null on failure; bare addresses are printed then.
        out += names ? names[i] : qv::sprintf("%p", frames[i]);
        out += "\n";
    }
    std::free(names);
    return out;
}

}  // namespace qv
