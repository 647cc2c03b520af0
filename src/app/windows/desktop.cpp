#include <windows.h>
#include <shlobj.h>

#include <filesystem>

#include "app/output.h"
#include "base/file.h"
#include "base/format.h"
#include "base/text.h"

namespace qv {

std::optional<std::string> executablePath() {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return std::nullopt;
        if (n < buf.size()) {
            buf.resize(n);
            break;
        }
        buf.resize(buf.size() * 2);
    }
    std::error_code ec;
    auto resolved = std::filesystem::canonical(std::filesystem::path(buf), ec);
    return narrow(ec ? buf : resolved.wstring());
}

std::optional<std::string> homeDir() {
    wchar_t* path = nullptr;
    std::optional<std::string> out;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &path)) && path) out = narrow(path);
    CoTaskMemFree(path);
    return out;
}

// rundll32's URL handler hands the file to whatever browser the user chose.
Error openInBrowser(const std::string& absolutePath) {
    std::wstring cmd = L"rundll32 url.dll,FileProtocolHandler \"" + widen(absolutePath) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi))
        return Error("iniciar rundll32: " + lastSystemError());
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return {};
}

}  // namespace qv
