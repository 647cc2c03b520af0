/*
 * Turns an uncaught exception, or a fault handed in by the platform part, into one message for the
 * registered handler. The handler is stored before the hooks are installed, so they find it.
 */
#include "app/guard.h"

#include <cstdlib>
#include <exception>

namespace qv {

namespace {

FaultHandler g_handler = nullptr;  // set once before the run starts

void onTerminate() {
    std::string fault = "término anormal";
    if (std::exception_ptr p = std::current_exception()) {
        try {
            std::rethrow_exception(p);
        } catch (const std::exception& e) {
            fault = e.what();
        } catch (...) {
            fault = "exceção desconhecida";
        }
    }
    reportFault(fault);
}

}  // namespace

void installPlatformGuard();

void installLastResortGuard(FaultHandler handler) {
    g_handler = handler;
    std::set_terminate(onTerminate);
    installPlatformGuard();
}

void reportFault(const std::string& fault) {
    // A second fault while the handler runs finds this set and goes straight to the exit.
    static bool reporting = false;
    if (!reporting && g_handler) {
        reporting = true;
        g_handler("falha inesperada: " + fault + "\n\n" + stackTrace());
    }
    // Ends at once, without running destructors or atexit functions.
    std::_Exit(1);
}

}  // namespace qv
