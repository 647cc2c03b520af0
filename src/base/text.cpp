/*
 * Text helpers for bytes and UTF-8, in which walks over the code points of a UTF-8 text go through
 * decodeUTF8. That function gives a length even when it fails, so its callers add len to their
 * index and reach the end on any input. The ASCII helpers change only A-Z and a-z and leave bytes
 * from 0x80 up alone, which keeps UTF-8 sequences whole. On the way back from UTF-16 or wide text
 * appendUTF8 is the encoder, and the lone argument is handed down to decide what becomes of an
 * unpaired surrogate.
 */
#include "base/text.h"
#include "base/utf16.h"

#include <algorithm>
#include <cctype>

namespace qv {

namespace {

bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
char lowerASCII(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool isSurrogate(unsigned long cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

// Decodes one code point at s[i]; returns the code point or -1 for an invalid
// sequence, and the number of bytes consumed (at least 1). An encoded
// surrogate is invalid unless lone says to keep it.
long decodeUTF8(std::string_view s, size_t i, size_t& len, LoneSurrogates lone = LoneSurrogates::Replace) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // A failure consumes one byte, so callers always move forward and the next byte is looked at
    // afresh: E2 82 41 gives two failures and then 'A'.
    len = 1;
    if (c < 0x80) return c;
    size_t need;
    long cp;
    long min;
    // The lead byte gives the number of continuation bytes and the top bits: for E2 82 AC need is
    // 2 and cp starts at 2, then becomes 0x82 and 0x20AC.
    if ((c & 0xE0) == 0xC0) { need = 1; cp = c & 0x1F; min = 0x80; }
    else if ((c & 0xF0) == 0xE0) { need = 2; cp = c & 0x0F; min = 0x800; }
    else if ((c & 0xF8) == 0xF0) { need = 3; cp = c & 0x07; min = 0x10000; }
    else return -1;
    // The last byte needed is s[i + need], so a sequence cut off by the end of the text fails
    // before the loop reads it.
    if (i + need >= s.size()) return -1;
    for (size_t k = 1; k <= need; ++k) {
        unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (d & 0x3F);
    }
    // min refuses overlong forms: C0 80 decodes to 0, which is below 0x80 and belongs in one byte.
    if (cp < min || cp > 0x10FFFF) return -1;
    if (isSurrogate(static_cast<unsigned long>(cp)) && lone == LoneSurrogates::Replace) return -1;
    len = need + 1;
    return cp;
}


}  // namespace

// Does not check cp: a surrogate is written as three bytes, 0xD800 as ED A0 80, which is what
// LoneSurrogates::Keep relies on. Callers replace what they do not want before the call.
void appendUTF8(std::string& out, unsigned long cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

size_t utf8SequenceLength(std::string_view s, size_t i) {
    size_t len;
    return decodeUTF8(s, i, len) < 0 ? 0 : len;
}

std::string lastPathElement(std::string_view path) {
    // A path that ends in a separator gives an empty text; one without separators comes back
    // whole.
    size_t cut = path.find_last_of("\\/");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string trimSpace(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && isSpace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && isSpace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

std::string toLowerASCII(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lowerASCII(c);
    return out;
}

char toUpperASCII(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string toUpperASCII(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = toUpperASCII(c);
    return out;
}

bool equalFoldASCII(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerASCII(a[i]) != lowerASCII(b[i])) return false;
    return true;
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool endsWith(std::string_view s, std::string_view suffix) {
    // The size test must come first: with a longer suffix the unsigned subtraction would wrap and
    // substr would throw.
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool containsFold(std::string_view haystack, std::string_view needle) {
    return toLowerASCII(haystack).find(toLowerASCII(needle)) != std::string::npos;
}

std::vector<std::string> splitFields(std::string_view s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isSpace(static_cast<unsigned char>(s[i]))) ++i;
        size_t b = i;
        while (i < s.size() && !isSpace(static_cast<unsigned char>(s[i]))) ++i;
        // Trailing white space leaves i at b, and no empty field is added.
        if (i > b) out.emplace_back(s.substr(b, i - b));
    }
    return out;
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += sep;
        out += parts[i];
    }
    return out;
}

std::string joinSentence(const std::vector<std::string>& parts) {
    if (parts.empty()) return {};
    if (parts.size() == 1) return parts[0];
    std::vector<std::string> head(parts.begin(), parts.end() - 1);
    return join(head, ", ") + " e " + parts.back();
}

size_t utf8Length(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size();) {
        size_t len;
        decodeUTF8(s, i, len);
        i += len;
        ++n;
    }
    return n;
}

std::string validUTF8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        size_t len;
        long cp = decodeUTF8(s, i, len);
        // Each failing byte becomes three, so the text can outgrow the reserve; valid sequences
        // are copied as they stand.
        if (cp < 0) out += "\xEF\xBF\xBD";
        else out.append(s.substr(i, len));
        i += len;
    }
    return out;
}

std::string capText(std::string_view s, size_t maxChars) {
    // Cheap for the texts that fit, which is nearly all of them.
    if (s.size() <= maxChars) return std::string(s);
    size_t i = 0, n = 0;
    size_t keep = 0;  // bytes of the first maxChars - 1 code points
    while (i < s.size()) {
        // Reached only with bytes still left after maxChars code points, so a text of exactly
        // maxChars comes back whole. With maxChars 4, "coleta" has keep at 3 and gives "col…".
        if (n == maxChars) return std::string(s.substr(0, keep)) + "\u2026";
        size_t len;
        decodeUTF8(s, i, len);
        i += len;
        if (++n == maxChars - 1) keep = i;
    }
    return std::string(s);
}

namespace {

// UTF-8 to UTF-16 code units in any 16-bit character type.
template <class S>
S toUTF16Units(std::string_view utf8, LoneSurrogates lone) {
    S out;
    // Enough for any input: no sequence gives more units than it has bytes, and four bytes give
    // two.
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        size_t len;
        long cp = decodeUTF8(utf8, i, len, lone);
        i += len;
        if (cp < 0) cp = 0xFFFD;
        if (cp >= 0x10000) {
            // Splits the 20 bits left after the subtraction: U+1F600 leaves 0xF600, whose top ten
            // bits 0x3D give D83D and whose low ten 0x200 give DE00.
            cp -= 0x10000;
            out += static_cast<typename S::value_type>(0xD800 + (cp >> 10));
            out += static_cast<typename S::value_type>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<typename S::value_type>(cp);
        }
    }
    return out;
}

// UTF-16 code units to UTF-8.
template <class C>
std::string fromUTF16Units(std::basic_string_view<C> text, LoneSurrogates lone) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned long cp = static_cast<unsigned long>(text[i]) & 0xFFFF;
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size()) {
            unsigned long lo = static_cast<unsigned long>(text[i + 1]) & 0xFFFF;
            // Only a high half directly followed by a low one is joined and skips a unit.
            // Otherwise the next unit gets its own turn, so a valid pair after a stray high half
            // survives.
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
            }
        }
        if (isSurrogate(cp) && lone == LoneSurrogates::Replace) cp = 0xFFFD;
        appendUTF8(out, cp);
    }
    return out;
}

}  // namespace

std::wstring widen(std::string_view utf8, LoneSurrogates lone) {
    if constexpr (sizeof(wchar_t) == 2) return toUTF16Units<std::wstring>(utf8, lone);
    std::wstring out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        size_t len;
        long cp = decodeUTF8(utf8, i, len, lone);
        i += len;
        out += static_cast<wchar_t>(cp < 0 ? 0xFFFD : cp);
    }
    return out;
}

std::string narrow(std::wstring_view wide, LoneSurrogates lone) {
    if constexpr (sizeof(wchar_t) == 2) return fromUTF16Units(wide, lone);
    std::string out;
    out.reserve(wide.size());
    for (wchar_t c : wide) {
        unsigned long cp = static_cast<unsigned long>(c);
        // A wide unit is a whole code point here, so even two adjacent halves count as lone ones.
        // Values above U+10FFFF are replaced because appendUTF8 takes none.
        if ((isSurrogate(cp) && lone == LoneSurrogates::Replace) || cp > 0x10FFFF) cp = 0xFFFD;
        appendUTF8(out, cp);
    }
    return out;
}

std::u16string utf16(std::string_view utf8, LoneSurrogates lone) { return toUTF16Units<std::u16string>(utf8, lone); }

std::string fromUTF16(std::u16string_view text, LoneSurrogates lone) { return fromUTF16Units(text, lone); }

}  // namespace qv
