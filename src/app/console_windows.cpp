/*
 * Sends text to the standard output and error handles, as wide characters to a console and as
 * bytes to anything else. Both methods share one routine, which drops the rest of the text when a
 * write fails.
 */
#include <windows.h>

#include "app/console.h"
#include "base/text.h"

namespace qv {

namespace {

// A real console shows every character only through WriteConsoleW; a pipe or
// file receives the UTF-8 bytes unchanged.
void writeHandle(DWORD which, std::string_view text) {
    HANDLE h = GetStdHandle(which);
    if (h == nullptr || h == INVALID_HANDLE_VALUE || text.empty()) return;
    DWORD mode;
    // Succeeds only for a console handle, which makes it the test; the mode itself is not used.
    if (GetConsoleMode(h, &mode)) {
        std::wstring wide = widen(text);
        const wchar_t* p = wide.data();
        size_t left = wide.size();
        while (left > 0) {
            // 20000 characters go out as 8192, 8192 and 3616.
            DWORD chunk = static_cast<DWORD>(left > 8192 ? 8192 : left);
            DWORD written = 0;
            // Success with nothing written would otherwise repeat forever.
            if (!WriteConsoleW(h, p, chunk, &written, nullptr) || written == 0) return;
            p += written;
            left -= written;
        }
        return;
    }
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        DWORD written = 0;
        if (!WriteFile(h, p, static_cast<DWORD>(left), &written, nullptr) || written == 0) return;
        p += written;
        left -= written;
    }
}

class WindowsConsole : public Console {
public:
    void out(std::string_view text) override { writeHandle(STD_OUTPUT_HANDLE, text); }
    void err(std::string_view text) override { writeHandle(STD_ERROR_HANDLE, text); }
};

}  // namespace

Console& systemConsole() {
    static WindowsConsole console;
    return console;
}

}  // namespace qv
