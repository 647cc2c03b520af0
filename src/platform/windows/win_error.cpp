/*
 * Looks up the message text for a Win32 code or an HRESULT and falls back to the number in hex, so
 * callers get something to print even for unknown codes.
 */
#include "platform/windows/win_error.h"

#include <windows.h>

#include "base/format.h"
#include "base/text.h"
#include "platform/windows/system_library.h"

namespace qv::win {

namespace {

std::string formatFrom(DWORD flags, HMODULE module, DWORD code) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in buffer, hence
    // the cast and the LocalFree. Inserts such as %1 stay as written, since no arguments are
    // passed.
    DWORD n = FormatMessageW(flags | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS, module, code, 0,
                             reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (n != 0 && buffer) text = trimSpace(narrow(std::wstring_view(buffer, n)));
    if (buffer) LocalFree(buffer);
    return text;
}

}  // namespace

std::string systemErrorText(unsigned long code) {
    std::string text = formatFrom(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code);
    return text.empty() ? qv::sprintf("erro 0x%08lX", code) : text;
}

std::string hresultText(long hr) {
    DWORD code = static_cast<DWORD>(hr);
    std::string text = formatFrom(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code);
    if (text.empty()) {
        // Loaded on the first miss and kept for the life of the process; a failed load is not
        // tried again.
        static HMODULE wmiutils = loadSystemLibrary(L"wmiutils.dll");
        if (wmiutils) text = formatFrom(FORMAT_MESSAGE_FROM_HMODULE, wmiutils, code);
    }
    return text.empty() ? qv::sprintf("0x%08lX", code) : text;
}

}  // namespace qv::win
