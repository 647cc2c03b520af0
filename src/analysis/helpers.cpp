/*
 * Builds locale-independent regexes, limits the text they scan, finds whole words or phrases, and
 * turns a query into a search link.
 */
#include <locale>

#include "analysis/rules.h"

namespace qv {

namespace {

constexpr size_t kRegexInputMax = 256;

bool isBoundary(char c, WordBoundary boundary) {
    if (boundary == WordBoundary::Blank) return c == ' ';
    bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    return !word;
}

}  // namespace

std::regex asciiRegex(const char* pattern, bool icase) {
    std::regex re;
    // The locale has to be set before assign: it is used while the pattern is compiled, and imbue
    // discards a pattern already loaded.
    re.imbue(std::locale::classic());
    auto flags = std::regex::ECMAScript;
    if (icase) flags |= std::regex::icase;
    re.assign(pattern, flags);
    return re;
}

// std::regex can recurse once per character, so the cap bounds stack use; shorter text is returned
// whole.
std::string regexInput(std::string_view s) { return std::string(s.substr(0, kRegexInputMax)); }

bool containsWord(std::string_view text, std::string_view phrase, WordBoundary boundary) {
    if (phrase.empty()) return false;
    // A hit that fails the boundary test moves the search on by one character, so a later whole
    // word is still found.
    for (size_t at = text.find(phrase); at != std::string_view::npos; at = text.find(phrase, at + 1)) {
        size_t end = at + phrase.size();
        if ((at == 0 || isBoundary(text[at - 1], boundary)) && (end == text.size() || isBoundary(text[end], boundary)))
            return true;
    }
    return false;
}

std::string searchURL(const std::string& query) {
    static const char* hex = "0123456789ABCDEF";
    std::string q;
    // Unsigned bytes keep c >> 4 within 0 to 15; a UTF-8 "é" becomes %C3%A9.
    for (unsigned char c : query) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.' || c == '~';
        if (plain) q += static_cast<char>(c);
        else if (c == ' ') q += '+';
        else {
            q += '%';
            q += hex[c >> 4];
            q += hex[c & 15];
        }
    }
    return "https://www.google.com/search?q=" + q;
}

}  // namespace qv
