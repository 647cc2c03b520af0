/*
 * Checks that loadSystemLibrary takes DLLs from the system folder only, even when the loader
 * refuses LOAD_LIBRARY_SEARCH_SYSTEM32. The fixture puts replacement functions into a LoaderCalls,
 * which is handed to loadSystemLibrary in place of the real calls. Those functions record into and
 * are steered by the file-level variables, which SetUp resets before each fixture test. The last
 * test passes no LoaderCalls and so goes through the real loader.
 */
#include "platform/windows/system_library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::win {
namespace {

// A loader that knows no search flags, as Windows 7 without its 2011 update:
// every call is recorded, and one without flags goes to the real loader.
struct Call {
    // A copy, because the pointer handed to the loader may no longer be valid when the test reads
    // the record.
    std::wstring name;
    DWORD flags;
};
// File-level state, since the loader functions are plain function pointers and have no argument
// that could carry a test's data.
std::vector<Call> calls;
DWORD refusal = ERROR_INVALID_PARAMETER;
bool moduleListed = false;

HMODULE WINAPI oldLoader(LPCWSTR name, HANDLE file, DWORD flags) {
    calls.push_back({name, flags});
    if (flags & LOAD_LIBRARY_SEARCH_SYSTEM32) {
        // Set right before returning, so that nothing in between can change the error the caller
        // reads.
        SetLastError(refusal);
        return nullptr;
    }
    return LoadLibraryExW(name, file, flags);
}

BOOL WINAPI loadedModule(DWORD flags, LPCWSTR name, HMODULE* module) {
    if (!moduleListed) {
        *module = nullptr;
        // Same outcome as the real call for a module that is not loaded: null handle, FALSE and
        // this error.
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    return GetModuleHandleExW(flags, name, module);
}

// GetSystemDirectoryW reports failure by returning 0.
UINT WINAPI noSystemFolder(LPWSTR, UINT) { return 0; }

std::wstring systemFolder() {
    wchar_t buf[MAX_PATH];
    UINT n = GetSystemDirectoryW(buf, MAX_PATH);
    // On success n counts the characters without the terminating null, so it is the length of the
    // string.
    return std::wstring(buf, n);
}

class OldLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        refusal = ERROR_INVALID_PARAMETER;
        moduleListed = false;
        loader.loadLibraryEx = oldLoader;
        loader.loadedModule = loadedModule;
    }
    LoaderCalls loader;
};

TEST_F(OldLoaderTest, RefusedFlagsLoadTheSystemFoldersFileByItsFullPath) {
    HMODULE module = loadSystemLibrary(L"kernel32.dll", loader);
    ASSERT_NE(module, nullptr);
    EXPECT_NE(GetProcAddress(module, "GetSystemFirmwareTable"), nullptr);
    // The flagged attempt comes first and is refused; the second call names the full path instead.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, L"kernel32.dll");
    EXPECT_EQ(calls[0].flags, static_cast<DWORD>(LOAD_LIBRARY_SEARCH_SYSTEM32));
    EXPECT_EQ(calls[1].name, systemFolder() + L"\\kernel32.dll");
    // With an absolute path this flag makes Windows look for the DLL's own dependencies in the
    // DLL's folder rather than the program's.
    EXPECT_EQ(calls[1].flags, static_cast<DWORD>(LOAD_WITH_ALTERED_SEARCH_PATH));
}

TEST_F(OldLoaderTest, AModuleAlreadyLoadedIsTakenAsItIs) {
    moduleListed = true;
    EXPECT_EQ(loadSystemLibrary(L"kernel32.dll", loader), GetModuleHandleW(L"kernel32.dll"));
    // The single call is the refused one with the flag; after it the handle of the loaded module
    // is used.
    ASSERT_EQ(calls.size(), 1u) << "nothing loaded beside it";
}

TEST_F(OldLoaderTest, NeverABareNameWithoutTheFlag) {
    // A DLL that is missing, a loader failing for another reason, a system
    // folder that cannot be named: no load at all rather than a search that
    // starts beside the program.
    struct Case { const wchar_t* name; DWORD refusal; bool folder; };
    const Case cases[] = {
        {L"nao-existe-quorvex.dll", ERROR_INVALID_PARAMETER, true},
        {L"kernel32.dll", ERROR_MOD_NOT_FOUND, true},
        {L"kernel32.dll", ERROR_INVALID_PARAMETER, false},
    };
    for (const Case& c : cases) {
        calls.clear();
        refusal = c.refusal;
        LoaderCalls l = loader;
        // Only the loader's copy loses the folder; systemFolder() below still asks Windows, so the
        // path check keeps working.
        if (!c.folder) l.systemDirectory = noSystemFolder;
        EXPECT_EQ(loadSystemLibrary(c.name, l), nullptr);
        // Zero recorded calls would pass too: the rule is about how a load is asked for, not how
        // often.
        for (const Call& call : calls) {
            bool flagged = (call.flags & LOAD_LIBRARY_SEARCH_SYSTEM32) != 0;
            bool full = call.name.rfind(systemFolder() + L"\\", 0) == 0;
            EXPECT_TRUE(flagged || full) << "bare name loaded: " << std::string(call.name.begin(), call.name.end());
        }
    }
}

TEST(SystemLibrary, TheRealLoaderFindsTheProceduresTheProgramLooksUp) {
    struct Case { const wchar_t* dll; const char* procedure; };
    const Case cases[] = {{L"kernel32.dll", "GetConsoleProcessList"}, {L"user32.dll", "MessageBoxW"},
                          {L"kernel32.dll", "GetSystemFirmwareTable"}, {L"pdh.dll", "PdhOpenQueryW"}};
    for (const Case& c : cases) {
        HMODULE m = loadSystemLibrary(c.dll);
        ASSERT_NE(m, nullptr) << c.procedure;
        EXPECT_NE(GetProcAddress(m, c.procedure), nullptr) << c.procedure;
    }
}

}  // namespace
}  // namespace qv::win
