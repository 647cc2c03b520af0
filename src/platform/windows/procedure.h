#pragma once
// Optional Windows functions, looked up at run time so that the program still
// starts on systems that lack them.
#include <windows.h>

#include "base/error.h"
#include "base/format.h"
#include "platform/windows/system_library.h"
#include "platform/windows/win_error.h"

namespace qv::win {

// The procedure, or nullptr; then, when err is given and still empty, the
// lookup's error goes into it.
template <class Fn>
Fn lookupProcedure(HMODULE module, const char* procedure, Error* err = nullptr) {
    FARPROC p = module ? GetProcAddress(module, procedure) : nullptr;
    if (!p && err && !*err) *err = Error(qv::sprintf("procurar %s: %s", procedure, systemErrorText(GetLastError()).c_str()));
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(p));
}

// The same from a system DLL, loaded from the system directory only.
template <class Fn>
Fn lookupProcedure(const wchar_t* dll, const char* procedure, Error* err = nullptr) {
    return lookupProcedure<Fn>(loadSystemLibrary(dll), procedure, err);
}

}  // namespace qv::win
