#pragma once
// How a verdict came out: every upgrade item, check, section verdict and the
// licence state carries one. The program reasons with the enumeration; the
// words exist only in the JSON form, where the page and every stored report
// read them, so each word is fixed.
#include <string_view>

namespace qv {

enum class Level : unsigned char {
    None,     // "": not judged (a section the analysis has not filled)
    Ok,       // "ok": meets the need
    Fix,      // "fix": not met, but a setting can fix it
    Warn,     // "warn": met with a reservation
    No,       // "no": not met, no simple fix
    Unknown,  // "unknown": could not be determined; the user should check
    Limited,  // "limited": possible, with limits (upgrade items)
};

// The level's word in the JSON form.
std::string_view levelWord(Level level);

// The level a JSON word stands for, compared exactly, as the page compares
// it. A word this version does not know (a report from a later version, or
// one edited by hand) reads as Unknown: "could not be determined" is what the
// program can honestly say of it, and the page shows both in the same grey.
Level levelOfWord(std::string_view word);

}  // namespace qv
