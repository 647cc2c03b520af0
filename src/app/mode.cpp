#include "app/mode.h"

#include <array>
#include <string>

#include "base/format.h"
#include "base/text.h"
#include "base/utf16.h"

namespace qv {

namespace {

struct Choice {
    const char* title;
    const char* description;
};

constexpr std::array<Choice, 3> kChoices{{
    {"Só o inventário", "Uns 5 segundos."},
    {"Inventário + pastas", "Mostra as pastas que mais ocupam espaço (só pastas, nunca nomes de arquivos)."},
    {"Vou comprar este computador",
     "Inventário + teste de temperatura de 1 minuto + testes guiados de tela, teclado, câmera, som e USB, com "
     "laudo para compartilhar."},
}};

constexpr const char* kMainQuestion = "O que você quer fazer?";
constexpr const char* kWindowTitle = "quorvex — inventário de hardware";

constexpr int kFirstButtonId = 100;
constexpr std::int32_t kSOk = 0;
constexpr int kIdYes = 6;
constexpr unsigned kYesNoQuestionOnTop = 0x50024;  // MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND | MB_TOPMOST

// The configuration and every text it points to, kept together for as long
// as the dialog is up.
class ModeDialog {
public:
    explicit ModeDialog(std::string_view question)
        : title_(utf16(kWindowTitle)), instruction_(utf16(kMainQuestion)), content_(utf16(trimSpace(question))) {
        for (size_t i = 0; i < kChoices.size(); ++i) {
            texts_[i] = utf16(std::string(kChoices[i].title) + "\n" + kChoices[i].description);
            buttons_[i] = {kFirstButtonId + static_cast<std::int32_t>(i), texts_[i].c_str()};
        }
        config_.cbSize = sizeof(TaskDialogConfig);
        config_.dwFlags = kTdfAllowDialogCancellation | kTdfUseCommandLinks | kTdfPositionRelativeToWindow;
        config_.pszWindowTitle = title_.c_str();
        config_.pszMainIcon = reinterpret_cast<const char16_t*>(static_cast<std::uintptr_t>(kTdInformationIcon));
        config_.pszMainInstruction = instruction_.c_str();
        config_.pszContent = content_.c_str();
        config_.cButtons = static_cast<std::uint32_t>(buttons_.size());
        config_.pButtons = buttons_.data();
        config_.nDefaultButton = kFirstButtonId;
    }
    ModeDialog(const ModeDialog&) = delete;
    ModeDialog& operator=(const ModeDialog&) = delete;

    const TaskDialogConfig& config() const { return config_; }

private:
    std::u16string title_, instruction_, content_;
    std::array<std::u16string, kChoices.size()> texts_;
    std::array<TaskDialogButton, kChoices.size()> buttons_{};
    TaskDialogConfig config_{};
};

// Where a question can be put so that whoever answers it also sees it.
enum class Asking { OnOutput, OnWindow, Nowhere };

// Output on the console: there, whatever the input is (an answer may come
// from a file). Output sent elsewhere but input from the console: someone is
// at the keyboard and would otherwise wait before a blank window. Neither:
// nobody can answer.
Asking whereToAsk(Console& console) {
    if (console.outputIsConsole()) return Asking::OnOutput;
    if (console.inputIsConsole()) return Asking::OnWindow;
    return Asking::Nowhere;
}

// Shows text where it will be seen; false when nobody would.
bool showQuestion(Console& console, std::string_view text) {
    switch (whereToAsk(console)) {
        case Asking::OnOutput:
            console.out(text);
            return true;
        case Asking::OnWindow:
            return console.toConsole(text);
        case Asking::Nowhere:
            break;
    }
    return false;
}

int messageBoxMode(Console& console, std::string_view question) {
    std::string text = std::string(question) + "\nSim = inventário + análise das pastas\nNão = só o inventário";
    int pressed = console.messageBox(utf16(text), utf16(kWindowTitle), kYesNoQuestionOnTop);
    return pressed == kIdYes ? 1 : 0;
}

}  // namespace

bool doubleClicked(Console& console) { return console.consoleProcesses() == 1; }

DialogAnswer taskDialogMode(Console& console, std::string_view question) {
    ModeDialog dialog(question);
    TaskDialogOutcome outcome = console.taskDialog(dialog.config());
    if (!outcome.found || outcome.result != kSOk) return {0, false};
    // Esc, Alt+F4 and the close box report IDCANCEL: the default answer.
    int answer = outcome.button - kFirstButtonId;
    return {answer == 1 || answer == 2 ? answer : 0, true};
}

int askTerminal(Console& console, std::string_view question) {
    std::string prompt = std::string(question) + "\n" + kMainQuestion + "\n";
    for (size_t i = 0; i < kChoices.size(); ++i)
        prompt += qv::sprintf("  %d) %s — %s\n", static_cast<int>(i + 1), kChoices[i].title, kChoices[i].description);
    prompt += "Escolha [1]: ";
    if (!showQuestion(console, prompt)) {
        console.out("Sem console para perguntar o que fazer: só o inventário (para escolher, use -pastas ou -usado).\n");
        return 0;
    }
    std::string answer = toLowerASCII(trimSpace(console.readLine()));
    if (answer == "2" || answer == "s" || answer == "sim") return 1;
    if (answer == "3") return 2;
    return 0;
}

int askMode(Console& console, std::string_view question) {
    if (!doubleClicked(console)) return askTerminal(console, question);
    DialogAnswer dialog = taskDialogMode(console, question);
    if (dialog.shown) return dialog.answer;
    return messageBoxMode(console, question);
}

void pauseIfDoubleClicked(Console& console) {
    if (!doubleClicked(console)) return;
    if (showQuestion(console, "\nPressione Enter para fechar esta janela...")) console.readLine();
}

}  // namespace qv
