#pragma once
// The anonymous copy of a report: the same report, every view still there,
// without the personal identifiers that the table of personal fields names
// (src/report/web/personal-fields.txt). The page's own button follows the
// same table the same way, so both write the same copy.
//
// Names that must stay apart (accounts, folders inside user profiles) become
// labels such as "pasta-1a2b3c4d": the first bytes of an HMAC-SHA-256 of the
// name, keyed by the machine's identifier, which the copy itself drops. Two
// copies of one machine get the same labels; without the key, nobody can
// tell which name a label stands for, however short the name. A report with
// no machine identifier gets a random key, so its labels change with every
// copy, and the copy says so in its notes.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "model/report.h"

namespace qv {

struct PersonalTable {
    enum class Action { Drop, Account, FolderPath, FilePath, FolderTree };
    // One key of a path; each: every element of the list under that key.
    struct Step {
        std::string key;  // "*" for any
        bool each = false;
    };
    using Path = std::vector<Step>;
    struct Rule {
        Action action;
        Path path;
        std::string text;  // as written, for messages
    };

    Path key, homes;
    std::vector<Rule> rules;
    std::vector<std::string> profiles, keptFolders, systemAccounts;

    // Refuses unknown words, malformed paths and paths that name no field
    // the action can work on.
    static Result<PersonalTable> parse(std::string_view text);
};

// The table as shipped, carried inside the program with the page.
std::string_view embeddedPersonalTable();
// Parses the embedded table once. Called at program start, so that a broken
// table stops the program before any collection.
Error preparePersonalTable();

// What an anonymous copy shows where the computer's name was (title, sidebar).
inline constexpr const char* kAnonymousName = "cópia sem dados pessoais";
// Added to the notes when the labels came from a random key.
inline constexpr const char* kRandomLabelsNote =
    "cópia sem dados pessoais: o relatório não tem o identificador da máquina, então os rótulos de contas e pastas "
    "foram sorteados e mudam a cada cópia";

using AnonymousKey = std::array<std::uint8_t, 32>;
AnonymousKey randomAnonymousKey();

// Turns the report into its anonymous copy, with the embedded table.
Error anonymize(Report& report);
// The same with a given table and source of random keys.
void anonymize(Report& report, const PersonalTable& table, const std::function<AnonymousKey()>& randomKey);

}  // namespace qv
