#pragma once
// The question asked before collecting: only the inventory (answer 0), the
// inventory with the folder analysis (1) or the evaluation of a used computer
// before buying it (2). A program started by a double-click owns its console
// window, so it asks with a dialog and pauses before that window closes.
#include <string_view>

#include "app/console.h"

namespace qv {

// Asks in the form that suits how the program was started.
int askMode(Console& console, std::string_view question);

// The program is alone on its console: Explorer started it.
bool doubleClicked(Console& console);

struct DialogAnswer {
    int answer = 0;
    bool shown = false;  // false: the dialog could not be used
};
DialogAnswer taskDialogMode(Console& console, std::string_view question);

// The question on the console, answered with a line of input. With the
// output redirected it goes to the console window itself; with neither
// stream on a console nobody could answer, and the default is taken at once.
int askTerminal(Console& console, std::string_view question);

// Keeps a console window of its own open until Enter (or end of input),
// asking where it is seen, as the question does.
void pauseIfDoubleClicked(Console& console);

}  // namespace qv
