#pragma once
// The program's console and the few Windows dialogs it may show. Texts are
// UTF-8; each system's console gets them in the form it shows correctly.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/task_dialog.h"

namespace qv {

class Console {
public:
    virtual ~Console() = default;
    virtual void out(std::string_view text) = 0;
    virtual void err(std::string_view text) = 0;

    // One line of the standard input without its line break (nor a carriage
    // return before it). At end of input or on a read error: what was read,
    // possibly nothing.
    virtual std::string readLine() = 0;

    // Whether the standard output, and the standard input, lead to a console
    // window (a terminal) rather than to a file or a pipe.
    virtual bool outputIsConsole() = 0;
    virtual bool inputIsConsole() = 0;
    // Writes to the console window itself, wherever the standard output
    // leads; false when the process has none.
    virtual bool toConsole(std::string_view text) = 0;

    // The functions below are looked up at run time, so that a system without
    // them runs the same program; a missing function is a normal answer.

    // GetConsoleProcessList with room for 4 ids: how many processes share
    // this console; 0 when the function is missing or fails.
    virtual unsigned consoleProcesses() = 0;
    virtual TaskDialogOutcome taskDialog(const TaskDialogConfig& config) = 0;
    // MessageBoxW without an owner window; 0 when missing or failing.
    virtual int messageBox(std::u16string_view text, std::u16string_view caption, unsigned flags) = 0;
};

// The process's standard streams and the system's dialogs.
Console& systemConsole();

}  // namespace qv
