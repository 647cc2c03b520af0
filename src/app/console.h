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

// Collects what would be printed and answers from a script; for tests. The
// default is a console shared with a prompt, with no input left and no dialog.
class RecordingConsole : public Console {
public:
    void out(std::string_view text) override { out_.append(text); }
    void err(std::string_view text) override { err_.append(text); }
    std::string readLine() override;
    unsigned consoleProcesses() override { return processes; }
    TaskDialogOutcome taskDialog(const TaskDialogConfig& config) override;
    int messageBox(std::u16string_view text, std::u16string_view caption, unsigned flags) override;

    const std::string& stdout_() const { return out_; }
    const std::string& stderr_() const { return err_; }

    // The script.
    std::string input;       // the whole standard input; readLine consumes it
    unsigned processes = 2;  // 1: the program is alone on its console
    TaskDialogOutcome dialogAnswer;
    int messageBoxAnswer = 0;

    // What the dialogs were given, texts decoded while the call lasted.
    struct ShownTaskDialog {
        TaskDialogConfig config;  // its pointers are dangling after the call
        std::string title, instruction, content;
        std::vector<std::pair<int, std::string>> buttons;
    };
    struct ShownMessageBox {
        std::string text, caption;
        unsigned flags = 0;
    };
    std::optional<ShownTaskDialog> shownDialog;
    std::optional<ShownMessageBox> shownBox;
    int linesRead = 0;

private:
    std::string out_, err_;
};

}  // namespace qv
