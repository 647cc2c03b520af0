#include "platform/windows/system_library.h"

#include <string>

namespace qv::win {

HMODULE loadSystemLibrary(const wchar_t* name, const LoaderCalls& calls) {
    HMODULE module = calls.loadLibraryEx(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module || GetLastError() != ERROR_INVALID_PARAMETER) return module;
    // Windows 7 without its 2011 loader update knows no search flags. A bare
    // name would then be searched for beside the program first, so the DLL
    // is named by its full path instead; one already loaded (as the manifest's
    // common controls may be) is taken as it is, since naming the system
    // folder's file would load a second, older copy.
    if (calls.loadedModule(0, name, &module) && module) return module;
    wchar_t folder[MAX_PATH];
    UINT n = calls.systemDirectory(folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return nullptr;
    std::wstring path(folder, n);
    if (path.back() != L'\\') path += L'\\';
    path += name;
    // Its own dependencies are then looked for in its folder, not the program's.
    return calls.loadLibraryEx(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace qv::win
