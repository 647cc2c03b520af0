// The chipset model as board names and chipset devices spell it: a letter of
// the chipset families, three digits and an optional E, standing as a word of
// its own ("PRIME B450M-A", "AMD X670E", "Intel(R) B360 Chipset LPC").
// Scanned by hand, in one pass and without recursion, so that a name of any
// length costs only its length.
#include <algorithm>
#include <cctype>

#include "base/text.h"
#include "collectors/upgrade_data.h"

namespace qv {

namespace {

constexpr std::string_view kChipsets[] = {
    "H110", "B150", "H170", "Z170", "Q150", "Q170", "B250", "H270", "Z270", "Q250", "Q270", "H310", "B360",
    "B365", "H370", "Q370", "Z370", "Z390", "H410", "B460", "H470", "Z490", "Q470", "W480", "H510", "B560",
    "H570", "Z590", "Q570", "W580", "H610", "B660", "H670", "Z690", "Q670", "W680", "B760", "H770", "Z790",
    "Q770", "H810", "B860", "Z890", "Q870", "W880", "A320", "B350", "X370", "B450", "X470", "A520", "B550",
    "X570", "A620", "B650", "B650E", "X670", "X670E", "B840", "B850", "X870", "X870E",
};

bool known(std::string_view name) { return std::find(std::begin(kChipsets), std::end(kChipsets), name) != std::end(kChipsets); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 && static_cast<unsigned char>(c) < 0x80; }
bool isFamilyLetter(char c) {
    return std::string_view("ABHQXZW").find(toUpperASCII(c)) !=
           std::string_view::npos;
}

// The candidate that starts at i, upper-cased, or empty: family letter, three
// digits, an optional E, then the end of the text or anything but a digit.
std::string candidateAt(std::string_view s, size_t i) {
    if (i > 0 && isAlnum(s[i - 1])) return "";
    if (s.size() - i < 4 || !isFamilyLetter(s[i]) || !isDigit(s[i + 1]) || !isDigit(s[i + 2]) || !isDigit(s[i + 3]))
        return "";
    size_t end = i + 4;
    if (end < s.size() && (s[end] == 'E' || s[end] == 'e') && (end + 1 == s.size() || !isDigit(s[end + 1]))) ++end;
    else if (end < s.size() && isDigit(s[end])) return "";
    return toUpperASCII(s.substr(i, end - i));
}

std::string recognised(const std::string& candidate) {
    if (known(candidate)) return candidate;
    if (candidate.back() == 'E' && known(std::string_view(candidate).substr(0, candidate.size() - 1)))
        return candidate.substr(0, candidate.size() - 1);
    return "";
}

}  // namespace

std::string detectChipset(const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
        for (size_t i = 0; i < text.size(); ++i) {
            const std::string candidate = candidateAt(text, i);
            if (candidate.empty()) continue;
            if (std::string name = recognised(candidate); !name.empty()) return name;
            i += candidate.size() - 1;
        }
    }
    return "";
}

}  // namespace qv
