#pragma once
// System DLLs loaded at run time, from the system folder only: a DLL of the
// same name placed beside the program or in the working folder must never be
// the one that runs.
#include <windows.h>

namespace qv::win {

// The loader's calls, replaceable so that a test can play a system that
// refuses the search flags.
struct LoaderCalls {
    HMODULE(WINAPI* loadLibraryEx)(LPCWSTR, HANDLE, DWORD) = LoadLibraryExW;
    BOOL(WINAPI* loadedModule)(DWORD, LPCWSTR, HMODULE*) = GetModuleHandleExW;
    UINT(WINAPI* systemDirectory)(LPWSTR, UINT) = GetSystemDirectoryW;
};

// name is a bare file name such as L"pdh.dll"; nullptr when the DLL cannot
// be loaded (GetLastError says why).
HMODULE loadSystemLibrary(const wchar_t* name, const LoaderCalls& calls = {});

}  // namespace qv::win
