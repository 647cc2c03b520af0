/*
 * Checks how the program asks what to do and when it holds its window open. askTerminal prints a
 * numbered menu and turns one line into 0 (inventory only), 1 (with folders) or 2 (purchase
 * check). askMode uses that menu on a shared console, but a task dialog, with a message box behind
 * it, when the program is the only process on its console. pauseIfDoubleClicked relies on the same
 * process count. Input and dialog answers are scripted on a RecordingConsole before the call, and
 * the test then reads what was printed, shown and consumed.
 */
#include "app/mode.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "support/recording_console.h"

namespace qv {
namespace {

// The line breaks and the indent around the sentence matter: the task dialog has to show it
// without them, as the check of its content expects.
constexpr const char* kQuestion = "\n  O quorvex vai gerar o inventário deste computador.\n\n";

// Surrounding blanks, tabs, the carriage return and letter case are ignored, so "  SIM \r\n" gives
// 1. What remains must match as a whole, which is why "22" does not count as "2". Unknown answers
// and end of input fall back to 0, and the question is not repeated: one line is read in each
// case.
TEST(AskTerminal, PrintsTheChoicesAndMapsEachAnswer) {
    struct Case { const char* input; int want; };
    const Case cases[] = {
        {"\n", 0}, {"", 0}, {"1\n", 0}, {"2\n", 1}, {"s\n", 1}, {"Sim\n", 1}, {"  SIM \r\n", 1},
        {"3\n", 2}, {" 3\t\n", 2}, {"4\n", 0}, {"não\n", 0}, {"talvez\n", 0}, {"22\n", 0},
    };
    for (const Case& c : cases) {
        RecordingConsole con;
        con.input = c.input;
        EXPECT_EQ(askTerminal(con, kQuestion), c.want) << '"' << c.input << '"';
        EXPECT_EQ(con.linesRead, 1);
    }
    RecordingConsole con;
    // A question without a final line break gets one before the menu. The prompt itself ends
    // without a break, so the answer is typed right after it.
    askTerminal(con, "Pergunta.");
    EXPECT_EQ(con.stdout_(),
              "Pergunta.\n"
              "O que você quer fazer?\n"
              "  1) Só o inventário — Uns 5 segundos.\n"
              "  2) Inventário + pastas — Mostra as pastas que mais ocupam espaço (só pastas, nunca nomes de "
              "arquivos).\n"
              "  3) Vou comprar este computador — Inventário + teste de temperatura de 1 minuto + testes guiados de "
              "tela, teclado, câmera, som e USB, com laudo para compartilhar.\n"
              "Escolha [1]: ");
}

// What follows the first line has to stay in the input for whoever reads next.
TEST(AskTerminal, ReadsOnlyItsOwnLine) {
    RecordingConsole con;
    con.input = "3\nresto\n";
    EXPECT_EQ(askTerminal(con, kQuestion), 2);
    EXPECT_EQ(con.input, "resto\n");
}

// A question is worth asking only if somebody can both see it and answer it. Standard output is
// used when it is a console, even if the input is piped; otherwise the window is used, but only
// while the input is still a console. Failing both, a notice goes to standard output and the
// answer is 0.
TEST(AskTerminal, AsksWhereTheAnswererSeesItOrNotAtAll) {
    const std::string noQuestion =
        "Sem console para perguntar o que fazer: só o inventário (para escolher, use -pastas ou -usado).\n";
    enum Where { Output, Window, Nowhere };
    struct Case {
        bool output, input, window;
        Where asked;
    };
    const Case cases[] = {
        {true, true, true, Output},
        {true, false, true, Output},    // an answer piped in is still read
        {false, true, true, Window},    // "quorvex > saida.txt": the question reaches the screen
        {false, true, false, Nowhere},  // no window to show it in: nobody would see it
        {false, false, true, Nowhere},  // nobody at the keyboard at all
    };
    for (const Case& c : cases) {
        RecordingConsole con;
        con.outputConsole = c.output;
        con.inputConsole = c.input;
        con.hasWindow = c.window;
        // The scripted answer is present in the unasked cases too, so a result of 0 there proves
        // that it was left unread.
        con.input = "3\n";
        int answer = askTerminal(con, "Pergunta.");
        std::string where = ::testing::PrintToString(std::tuple{c.output, c.input, c.window});
        const std::string& prompt = c.asked == Output ? con.stdout_() : con.window();
        if (c.asked == Nowhere) {
            EXPECT_EQ(answer, 0) << where;
            EXPECT_EQ(con.linesRead, 0) << where << ": never waits for an answer nobody was asked for";
            EXPECT_EQ(con.stdout_(), noQuestion) << where;
            EXPECT_EQ(con.window(), "") << where;
            continue;
        }
        EXPECT_EQ(answer, 2) << where;
        EXPECT_EQ(con.linesRead, 1) << where;
        EXPECT_EQ(prompt.rfind("Pergunta.\nO que você quer fazer?\n", 0), 0u) << where << ": " << prompt;
        // The question must appear in one place only, so the other channel has to stay empty.
        EXPECT_EQ(c.asked == Output ? con.window() : con.stdout_(), "") << where;
    }
}

// The terminal is scripted to give 1 and the dialog 2, so the result tells which one was
// consulted. A process count of 0 is handled like a shared console; only exactly 1 leads to
// dialogs.
TEST(AskMode, FromAPromptAsksOnTheConsoleWithoutDialogs) {
    for (unsigned processes : {0u, 2u, 3u}) {
        RecordingConsole con;
        con.processes = processes;
        con.input = "2\n";
        con.dialogAnswer = {true, 0, 102};
        EXPECT_EQ(askMode(con, kQuestion), 1) << processes;
        EXPECT_FALSE(con.shownDialog);
        EXPECT_FALSE(con.shownBox);
    }
}

TEST(AskMode, DoubleClickShowsTheTaskDialogLaidOutAsWindowsExpects) {
    RecordingConsole con;
    con.processes = 1;
    con.dialogAnswer = {true, 0, 101};
    EXPECT_EQ(askMode(con, kQuestion), 1);
    EXPECT_EQ(con.linesRead, 0);
    EXPECT_FALSE(con.shownBox);
    ASSERT_TRUE(con.shownDialog);
    const auto& d = *con.shownDialog;
    const TaskDialogConfig& c = d.config;
    // Members of the packed layout may sit misaligned: compare copies, never references.
    auto copy = [](auto v) { return v; };
    // This is the structure's size with 8-byte pointers and no padding. Windows checks the size
    // field, so an aligned layout, which would be larger, would not be accepted.
    EXPECT_EQ(copy(c.cbSize), 160u);
    EXPECT_EQ(copy(c.dwFlags), 0x1018u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(c.pszMainIcon), 0xFFFDu);
    EXPECT_EQ(copy(c.nDefaultButton), 100);
    EXPECT_EQ(copy(c.cButtons), 3u);
    EXPECT_EQ(copy(c.hwndParent), nullptr);
    EXPECT_EQ(copy(c.hInstance), nullptr);
    EXPECT_EQ(copy(c.dwCommonButtons), 0u);
    EXPECT_EQ(copy(c.cRadioButtons), 0u);
    EXPECT_EQ(copy(c.pszFooter), nullptr);
    EXPECT_EQ(copy(c.pfCallback), nullptr);
    EXPECT_EQ(copy(c.cxWidth), 0u);
    EXPECT_EQ(d.title, "quorvex \u2014 inventário de hardware");
    EXPECT_EQ(d.instruction, "O que você quer fazer?");
    EXPECT_EQ(d.content, "O quorvex vai gerar o inventário deste computador.");
    ASSERT_EQ(d.buttons.size(), 3u);
    // Title and explanation travel in one string, and the first line break separates them. The ids
    // are the answer plus 100, which keeps them apart from standard button ids such as Cancel, 2.
    EXPECT_EQ(d.buttons[0], (std::pair<int, std::string>{100, "Só o inventário\nUns 5 segundos."}));
    EXPECT_EQ(d.buttons[1].first, 101);
    EXPECT_EQ(d.buttons[1].second.rfind("Inventário + pastas\nMostra as pastas", 0), 0u);
    EXPECT_EQ(d.buttons[2].first, 102);
    EXPECT_EQ(d.buttons[2].second.rfind("Vou comprar este computador\nInventário + teste de temperatura", 0), 0u);
}

// Ids 100 to 102 become 0 to 2, and any other id tried here counts as inventory only. The message
// box is scripted with Yes, which would give 1, so the zeros for cancelled dialogs also show that
// it was not consulted.
TEST(AskMode, TaskDialogButtonsAndCancellationGiveTheirAnswers) {
    constexpr int kIdCancel = 2;
    struct Case { int button; int want; };
    const Case cases[] = {{100, 0}, {101, 1}, {102, 2}, {kIdCancel, 0}, {-1, 0}, {0, 0}};
    for (const Case& c : cases) {
        RecordingConsole con;
        con.processes = 1;
        con.dialogAnswer = {true, 0, c.button};
        con.messageBoxAnswer = 6;
        EXPECT_EQ(askMode(con, kQuestion), c.want) << c.button;
        EXPECT_FALSE(con.shownBox) << "closing the dialog is an answer, not a fall-back";
    }
}

// The message box is used both when no task dialog exists and when the dialog returns a failure
// code. In the last case button 102 would mean 2, but the failure makes it void and Yes gives 1.
// With only Yes and No to press, the purchase check cannot be chosen this way.
TEST(AskMode, WithoutAUsableTaskDialogTheMessageBoxOffersTheFolders) {
    constexpr std::int32_t kEFail = static_cast<std::int32_t>(0x80004005);
    struct Case { TaskDialogOutcome dialog; int pressed; int want; };
    const Case cases[] = {
        {{false, 0, 0}, 6, 1},      // no version-6 common controls; Yes
        {{false, 0, 0}, 7, 0},      // No
        {{false, 0, 0}, 0, 0},      // the box failed too
        {{true, kEFail, 102}, 6, 1},  // the dialog failed
    };
    for (const Case& c : cases) {
        RecordingConsole con;
        con.processes = 1;
        con.dialogAnswer = c.dialog;
        con.messageBoxAnswer = c.pressed;
        EXPECT_EQ(askMode(con, "Pergunta."), c.want);
        ASSERT_TRUE(con.shownBox);
        EXPECT_EQ(con.shownBox->text, "Pergunta.\nSim = inventário + análise das pastas\nNão = só o inventário");
        EXPECT_EQ(con.shownBox->caption, "quorvex — inventário de hardware");
        EXPECT_EQ(con.shownBox->flags, 0x50024u);
    }
}

// The pause consumes a single line, so "mais" is still in the input afterwards. It applies only
// when the process count is exactly 1; 0 is treated like a shared console and prints nothing.
TEST(PauseIfDoubleClicked, WaitsOnlyOnAConsoleOfItsOwn) {
    RecordingConsole own;
    own.processes = 1;
    own.input = "\nmais\n";
    pauseIfDoubleClicked(own);
    EXPECT_EQ(own.stdout_(), "\nPressione Enter para fechar esta janela...");
    EXPECT_EQ(own.input, "mais\n");

    RecordingConsole closed;  // end of input ends the pause
    closed.processes = 1;
    pauseIfDoubleClicked(closed);
    EXPECT_EQ(closed.linesRead, 1);

    for (unsigned processes : {0u, 2u}) {
        RecordingConsole shared;
        shared.processes = processes;
        shared.input = "\n";
        pauseIfDoubleClicked(shared);
        EXPECT_EQ(shared.stdout_(), "");
        EXPECT_EQ(shared.linesRead, 0);
    }

    // Its own window with the output sent to a file: the request shows on the
    // window; with the input not on it either, nobody could press Enter.
    RecordingConsole redirected;
    redirected.processes = 1;
    redirected.outputConsole = false;
    redirected.input = "\n";
    pauseIfDoubleClicked(redirected);
    EXPECT_EQ(redirected.window(), "\nPressione Enter para fechar esta janela...");
    EXPECT_EQ(redirected.stdout_(), "");
    EXPECT_EQ(redirected.linesRead, 1);
    // A new console clears the text and the line count recorded by the previous case; otherwise
    // the empty output and the 0 expected below could not hold.
    redirected = RecordingConsole();
    redirected.processes = 1;
    redirected.outputConsole = redirected.inputConsole = false;
    pauseIfDoubleClicked(redirected);
    EXPECT_EQ(redirected.stdout_() + redirected.window(), "");
    EXPECT_EQ(redirected.linesRead, 0);
}

}  // namespace
}  // namespace qv
