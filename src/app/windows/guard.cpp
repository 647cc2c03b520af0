/*
 * Turns a crash into readable text: the filter describes an unhandled exception and passes it to
 * reportFault(), and stackTrace() lists the callers as module and offset. The filter takes effect
 * only after installPlatformGuard() has run.
 */
#include <windows.h>

#include "app/guard.h"
#include "base/format.h"
#include "base/text.h"

namespace qv {

namespace {

LONG WINAPI onUnhandled(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* rec = info ? info->ExceptionRecord : nullptr;
    std::string fault = rec ? qv::sprintf("exceção 0x%08lX em %p", static_cast<unsigned long>(rec->ExceptionCode),
                                          rec->ExceptionAddress)
                            : std::string("exceção desconhecida");
    reportFault(fault);
}

// "quorvex.exe+0x1a2b": enough to find the place with the map of the build.
std::string describeAddress(void* address) {
    HMODULE module = nullptr;
    // Finds the module that contains the address without raising its reference count, so there is
    // nothing to release.
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCWSTR>(address), &module) && module) {
        wchar_t path[MAX_PATH];
        DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
        std::string name = narrow(std::wstring_view(path, n));
        if (size_t slash = name.find_last_of("\\/"); slash != std::string::npos) name.erase(0, slash + 1);
        // The module handle is its load address, so the offset stays the same wherever it was
        // loaded: 0x7ff600001a2b in a module at 0x7ff600000000 gives 0x1a2b.
        return qv::sprintf("%s+0x%llx", name.c_str(),
                           static_cast<unsigned long long>(static_cast<char*>(address) - reinterpret_cast<char*>(module)));
    }
    return qv::sprintf("%p", address);
}

}  // namespace

void installPlatformGuard() { SetUnhandledExceptionFilter(onUnhandled); }

std::string stackTrace() {
    void* frames[64];
    // Skips this function's own frame and keeps at most 64.
    USHORT n = CaptureStackBackTrace(1, 64, frames, nullptr);
    std::string out;
    for (USHORT i = 0; i < n; ++i) out += "  " + describeAddress(frames[i]) + "\n";
    return out;
}

}  // namespace qv
