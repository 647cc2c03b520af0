#pragma once
// A console that collects what would be printed and answers from a script.
// The default is a console shared with a prompt, both standard streams on
// it, with no input left and no dialog.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/console.h"

namespace qv {

class RecordingConsole : public Console {
public:
    void out(std::string_view text) override { out_.append(text); }
    void err(std::string_view text) override { err_.append(text); }
    std::string readLine() override;
    bool outputIsConsole() override { return outputConsole; }
    bool inputIsConsole() override { return inputConsole; }
    bool toConsole(std::string_view text) override;
    unsigned consoleProcesses() override { return processes; }
    TaskDialogOutcome taskDialog(const TaskDialogConfig& config) override;
    int messageBox(std::u16string_view text, std::u16string_view caption, unsigned flags) override;

    const std::string& stdout_() const { return out_; }
    const std::string& stderr_() const { return err_; }
    // What was written to the console window past the standard output.
    const std::string& window() const { return window_; }

    // The script.
    std::string input;       // the whole standard input; readLine consumes it
    unsigned processes = 2;  // 1: the program is alone on its console
    bool outputConsole = true, inputConsole = true;
    bool hasWindow = true;  // a console window exists to write to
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
    std::string out_, err_, window_;
};

}  // namespace qv
