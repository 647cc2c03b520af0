/*
 * Starts a callable on a thread nobody joins, through _beginthreadex on Windows and std::thread
 * elsewhere.
 */
#include "base/thread.h"

#include <cerrno>
#include <cstdint>
#include <memory>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#include <process.h>
#else
#include <thread>
#endif

namespace qv {

#ifdef _WIN32
namespace {

unsigned __stdcall runDetached(void* arg) {
    // Takes over the callable from startDetached and frees it when the call ends.
    std::unique_ptr<std::function<void()>> fn(static_cast<std::function<void()>*>(arg));
    (*fn)();
    return 0;
}

}  // namespace

void startDetached(std::function<void()> fn) {
    auto owned = std::make_unique<std::function<void()>>(std::move(fn));
    // _beginthreadex, not CreateThread: the C runtime sets up its per-thread
    // data for threads it starts.
    std::uintptr_t handle = _beginthreadex(nullptr, 0, runDetached, owned.get(), 0, nullptr);
    if (handle == 0) throw std::system_error(errno, std::generic_category(), "_beginthreadex");
    // The new thread owns the callable now and may have freed it already, so it must not be
    // touched here.
    owned.release();
    CloseHandle(reinterpret_cast<HANDLE>(handle));
}
#else
void startDetached(std::function<void()> fn) { std::thread(std::move(fn)).detach(); }
#endif

}  // namespace qv
