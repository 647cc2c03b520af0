/*
 * Implements the Console interface on Windows: text output, line input, and the dialogs. Text is
 * UTF-8 on the caller's side and becomes UTF-16 only where a real console is at the other end,
 * which isConsole() decides for each handle. The console object has no fields; standard handles
 * are fetched anew on every call, so a later redirection takes effect. Functions looked up at run
 * time have a fallback result for when they are not found.
 */
#include <windows.h>

#include <commctrl.h>

#include <cstddef>

#include "app/console.h"
#include "base/text.h"
#include "base/utf16.h"
#include "platform/windows/procedure.h"
#include "platform/windows/win_error.h"

namespace qv {

namespace {

// GetConsoleMode succeeds only on console handles, so a file, a pipe or the NUL device gives
// false.
bool isConsole(HANDLE h) {
    DWORD mode;
    return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode);
}

// A real console shows every character only through WriteConsoleW; a pipe or
// file receives the UTF-8 bytes unchanged.
bool writeTo(HANDLE h, std::string_view text) {
    // A process without a console can have null standard handles; out() and err() ignore the
    // false, so their text is dropped quietly.
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return false;
    if (isConsole(h)) {
        std::wstring wide = widen(text);
        const wchar_t* p = wide.data();
        size_t left = wide.size();
        while (left > 0) {
            // Long texts go out in pieces: 20,000 UTF-16 units become 8192, 8192 and 3616. The
            // loop advances by what was really written, which may be less than the piece.
            DWORD chunk = static_cast<DWORD>(left > 8192 ? 8192 : left);
            DWORD written = 0;
            if (!WriteConsoleW(h, p, chunk, &written, nullptr) || written == 0) return false;
            p += written;
            left -= written;
        }
        return true;
    }
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        DWORD written = 0;
        // Success with zero bytes written also ends the loop, which would otherwise repeat
        // forever.
        if (!WriteFile(h, p, static_cast<DWORD>(left), &written, nullptr) || written == 0) return false;
        p += written;
        left -= written;
    }
    return true;
}

// The common controls' own declaration and ours must be the same bytes,
// since the configuration is handed over by address.
static_assert(sizeof(TASKDIALOGCONFIG) == sizeof(TaskDialogConfig));
static_assert(sizeof(TASKDIALOG_BUTTON) == sizeof(TaskDialogButton));
// Equal sizes would not reveal two fields that had changed places, so the offsets are compared as
// well.
static_assert(offsetof(TASKDIALOGCONFIG, dwFlags) == offsetof(TaskDialogConfig, dwFlags));
static_assert(offsetof(TASKDIALOGCONFIG, pszWindowTitle) == offsetof(TaskDialogConfig, pszWindowTitle));
static_assert(offsetof(TASKDIALOGCONFIG, cButtons) == offsetof(TaskDialogConfig, cButtons));
static_assert(offsetof(TASKDIALOGCONFIG, pButtons) == offsetof(TaskDialogConfig, pButtons));
static_assert(offsetof(TASKDIALOGCONFIG, nDefaultButton) == offsetof(TaskDialogConfig, nDefaultButton));
static_assert(offsetof(TASKDIALOGCONFIG, cxWidth) == offsetof(TaskDialogConfig, cxWidth));
static_assert(offsetof(TASKDIALOG_BUTTON, pszButtonText) == offsetof(TaskDialogButton, pszButtonText));
// Lets the char16_t texts be passed where Windows expects wchar_t pointers.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

using GetConsoleProcessListFn = DWORD(WINAPI*)(LPDWORD, DWORD);
using TaskDialogIndirectFn = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);
using MessageBoxWFn = int(WINAPI*)(HWND, LPCWSTR, LPCWSTR, UINT);

// A console in line mode hands over UTF-16 only through ReadConsoleW; a pipe
// or file gives bytes, read one at a time so that nothing past the line is
// taken (the final pause reads the next one).
std::string readConsoleLine(HANDLE h) {
    std::wstring line;
    wchar_t buf[256];
    for (;;) {
        DWORD got = 0;
        if (!ReadConsoleW(h, buf, 256, &got, nullptr) || got == 0) break;
        // A line longer than the buffer arrives over several reads. Conversion waits for the whole
        // line, so a surrogate pair split between two reads stays intact.
        line.append(buf, got);
        if (line.back() == L'\n') break;
    }
    return narrow(line);
}

std::string readFileLine(HANDLE h) {
    std::string line;
    for (;;) {
        char c;
        DWORD got = 0;
        if (!ReadFile(h, &c, 1, &got, nullptr) || got == 0) break;
        line += c;
        if (c == '\n') break;
    }
    return line;
}

std::string readStdinLine() {
    HANDLE h = GetStdHandle(STD_INPUT_HANDLE);
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return {};
    std::string line = isConsole(h) ? readConsoleLine(h) : readFileLine(h);
    // The line feed goes first because the carriage return stands before it: "2\r\n" becomes "2".
    // A last line without an ending is kept whole, and end of input looks the same as an empty
    // line.
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

class WindowsConsole : public Console {
public:
    void out(std::string_view text) override { writeTo(GetStdHandle(STD_OUTPUT_HANDLE), text); }
    void err(std::string_view text) override { writeTo(GetStdHandle(STD_ERROR_HANDLE), text); }
    std::string readLine() override { return readStdinLine(); }
    bool outputIsConsole() override { return isConsole(GetStdHandle(STD_OUTPUT_HANDLE)); }
    bool inputIsConsole() override { return isConsole(GetStdHandle(STD_INPUT_HANDLE)); }

    // CONOUT$ is the screen of the console the process is attached to,
    // whatever its standard output was redirected to.
    bool toConsole(std::string_view text) override {
        // Read access is needed too: GetConsoleMode requires it, and without it writeTo() would
        // take the screen for a file and send raw UTF-8.
        HANDLE h = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        bool written = writeTo(h, text);
        CloseHandle(h);
        return written;
    }

    unsigned consoleProcesses() override {
        auto list = win::lookupProcedure<GetConsoleProcessListFn>(L"kernel32.dll", "GetConsoleProcessList");
        // Four slots are enough because only the count is used; with more processes attached, the
        // call still returns their number. Zero means that the count is unknown.
        DWORD ids[4];
        return list ? list(ids, 4) : 0;
    }

    TaskDialogOutcome taskDialog(const TaskDialogConfig& config) override {
        TaskDialogOutcome outcome;
        auto show = win::lookupProcedure<TaskDialogIndirectFn>(L"comctl32.dll", "TaskDialogIndirect");
        if (!show) return outcome;
        // Set before the call, so that a dialog that fails with an HRESULT can be told from a
        // missing function.
        outcome.found = true;
        int button = 0;
        outcome.result = show(reinterpret_cast<const TASKDIALOGCONFIG*>(&config), &button, nullptr, nullptr);
        outcome.button = button;
        return outcome;
    }

    int messageBox(std::u16string_view text, std::u16string_view caption, unsigned flags) override {
        auto box = win::lookupProcedure<MessageBoxWFn>(L"user32.dll", "MessageBoxW");
        if (!box) return 0;
        // A view need not end in a null character, which MessageBoxW relies on, hence the copies.
        // The 0 returned above is also what MessageBoxW itself gives on failure.
        std::u16string t(text), c(caption);
        return box(nullptr, reinterpret_cast<LPCWSTR>(t.c_str()), reinterpret_cast<LPCWSTR>(c.c_str()), flags);
    }
};

}  // namespace

Console& systemConsole() {
    static WindowsConsole console;
    return console;
}

}  // namespace qv
