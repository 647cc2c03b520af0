#pragma once
// Whether a fact that ties the computer to someone (a company, a password, a
// tracking service) was seen. The program reasons with the enumeration; the
// words exist only in the JSON form, which the page reads.
#include <string_view>

namespace qv {

enum class Presence : unsigned char {
    Unknown,  // "unknown": the source could not be read
    Absent,   // "absent": read, and not there
    Present,  // "present": read, and there
};

std::string_view presenceWord(Presence presence);

// A word this version does not know reads as Unknown: nothing was shown to
// be there or not.
Presence presenceOfWord(std::string_view word);

}  // namespace qv
