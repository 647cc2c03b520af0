/*
 * Plays the user's side of the console: input is consumed line by line, dialogs return preset
 * answers, and what they were shown is kept as UTF-8 for the test to inspect.
 */
#include "support/recording_console.h"

#include "base/text.h"
#include "base/utf16.h"

namespace qv {

namespace {

std::string decoded(const char16_t* text) { return text ? fromUTF16(text) : std::string(); }

}  // namespace

std::string RecordingConsole::readLine() {
    ++linesRead;
    size_t end = input.find('\n');
    std::string line = input.substr(0, end);
    // "a\r\nb" returns "a" and leaves "b". Without a line break the rest is taken whole, and empty
    // input gives an empty line that still counts in linesRead.
    input.erase(0, end == std::string::npos ? std::string::npos : end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

bool RecordingConsole::toConsole(std::string_view text) {
    if (!hasWindow) return false;
    window_.append(text);
    return true;
}

TaskDialogOutcome RecordingConsole::taskDialog(const TaskDialogConfig& config) {
    ShownTaskDialog shown{config, decoded(config.pszWindowTitle), decoded(config.pszMainInstruction),
                          decoded(config.pszContent), {}};
    // A null button array is skipped whatever cButtons says.
    for (std::uint32_t i = 0; config.pButtons && i < config.cButtons; ++i)
        shown.buttons.emplace_back(config.pButtons[i].nButtonID, decoded(config.pButtons[i].pszButtonText));
    // When the scripted answer says no dialog was found, nothing counts as shown and shownDialog
    // stays as it was.
    if (dialogAnswer.found) shownDialog = std::move(shown);
    return dialogAnswer;
}

int RecordingConsole::messageBox(std::u16string_view text, std::u16string_view caption, unsigned flags) {
    shownBox = ShownMessageBox{fromUTF16(text), fromUTF16(caption), flags};
    return messageBoxAnswer;
}

}  // namespace qv
