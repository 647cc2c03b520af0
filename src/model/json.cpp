#include "model/json.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "base/format.h"
#include "base/text.h"

namespace qv {

namespace {

// Compile-time test used by both directions to tell a List apart from a record, since a type that
// matches no earlier branch is treated as a record.
template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<List<T>> : std::true_type {};

// Same test for std::optional; the unwrapped type is then handled by a second call of value().
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Yields the tuple of Field entries for R. The null pointer only selects the overload by its type
// and is never dereferenced, which lets the reader evaluate the call as a constant.
template <class R>
constexpr auto fieldsOf() {
    return describe(static_cast<R*>(nullptr));
}

// ---------------------------------------------------------------- writing

class Encoder {
public:
    // Reserves 64 KiB up front so that the many small appends rarely reallocate.
    explicit Encoder(bool indent) : indent_(indent) { out_.reserve(1 << 16); }

    // A mutable reference, so the entry points can move the finished text out; the encoder must
    // not be used after that.
    std::string& out() { return out_; }
    const Error& error() const { return err_; }

    // Picks the JSON form from the static type alone. The order of branches matters: bool is an
    // integral type too, so it has to be tested before the integers or it would come out as 1 or
    // 0.
    template <class T>
    void value(const T& v) {
        if constexpr (std::is_same_v<T, std::string>) {
            string(v);
        } else if constexpr (std::is_same_v<T, Level>) {
            string(levelWord(v));
        } else if constexpr (std::is_same_v<T, Presence>) {
            string(presenceWord(v));
        } else if constexpr (std::is_same_v<T, bool>) {
            out_ += v ? "true" : "false";
        } else if constexpr (std::is_integral_v<T>) {
            // 24 bytes hold any 64-bit integer: the longest, such as -9223372036854775808, take 20
            // characters. to_chars writes no terminator, hence the append up to r.ptr.
            char buf[24];
            auto r = std::to_chars(buf, buf + sizeof buf, v);
            out_.append(buf, r.ptr);
        } else if constexpr (std::is_floating_point_v<T>) {
            // Every floating type goes through the double path, which also rejects NaN and
            // infinity.
            number(static_cast<double>(v));
        } else if constexpr (IsOptional<T>::value) {
            if (v) value(*v);
            else out_ += "null";
        } else if constexpr (IsList<T>::value) {
            list(v);
        } else {
            // A type that lacks describe() stops the build here instead of being written wrongly.
            static_assert(Record<T>, "type without a JSON description");
            record(v);
        }
    }

private:
    // Keeps three states apart: a null list becomes null, an empty one [] on the same line, and a
    // filled one gets a line per item when indenting.
    template <class T>
    void list(const List<T>& l) {
        if (l.isNull()) {
            out_ += "null";
            return;
        }
        if (l.empty()) {
            out_ += "[]";
            return;
        }
        out_ += '[';
        ++level_;
        bool first = true;
        for (const T& item : l) {
            if (!first) out_ += ',';
            first = false;
            newline();
            value(item);
        }
        // The level drops before the line break so that the closing bracket lines up with the line
        // that opened the list.
        --level_;
        newline();
        out_ += ']';
    }

    // Writes members in the order describe() lists them. The fold over the comma operator runs
    // strictly left to right, and the shared flag first tells each member whether a comma is due.
    template <class R>
    void record(const R& rec) {
        out_ += '{';
        ++level_;
        bool first = true;
        std::apply(
            [&](const auto&... f) {
                (member(rec.*(f.member), f.key, f.flags, first), ...);
            },
            fieldsOf<R>());
        --level_;
        // When every member was left out, nothing follows the brace and the record stays a compact
        // {}.
        if (!first) newline();
        out_ += '}';
    }

    template <class M>
    void member(const M& v, std::string_view key, unsigned flags, bool& first) {
        // Returning before first is touched means an omitted member leaves no stray comma, even
        // when it is the leading one.
        if ((flags & kOmitEmpty) && isEmpty(v)) return;
        if (!first) out_ += ',';
        first = false;
        newline();
        out_ += '"';
        // The key is copied without escaping, so keys given in describe() must not contain quotes,
        // backslashes or control characters.
        out_.append(key);
        out_ += indent_ ? "\": " : "\":";
        value(v);
    }

    // Only texts, lists and booleans can be empty. A number 0 or an optional without a value is
    // written even with kOmitEmpty set, the latter as null. A null list counts as empty if its
    // empty() says so.
    template <class M>
    static bool isEmpty(const M& v) {
        if constexpr (std::is_same_v<M, std::string> || IsList<M>::value) return v.empty();
        else if constexpr (std::is_same_v<M, bool>) return !v;
        else return false;
    }

    // Does nothing in compact mode, so callers need not check the mode; otherwise two spaces per
    // open container.
    void newline() {
        if (!indent_) return;
        out_ += '\n';
        out_.append(static_cast<size_t>(level_) * 2, ' ');
    }

    void number(double v) {
        // JSON has no form for NaN or infinity. The first such value is recorded as the error and
        // a 0 keeps the text well formed while encoding goes on; toJSON and jsonNumber then return
        // the error, not the text.
        if (!std::isfinite(v)) {
            if (!err_) err_ = Error(qv::sprintf("valor numérico não suportado: %g", v));
            out_ += '0';
            return;
        }
        // Plain decimals for everyday magnitudes, exponent form only for very
        // small or very large ones, always the shortest text that reads back.
        double a = std::fabs(v);
        // Zero is excluded explicitly, since it is below 1e-6 yet should read 0. So 0.000001 stays
        // in plain decimals, 0.0000001 takes the exponent form, and 1e21 is the first large value
        // to do so.
        bool exp = a != 0 && (a < 1e-6 || a >= 1e21);
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, v,
                               exp ? std::chars_format::scientific : std::chars_format::fixed);
        std::string_view s(buf, static_cast<size_t>(r.ptr - buf));
        // to_chars pads exponents to two digits. Only a negative one with a leading zero is
        // shortened: 1.5e-07 has 'e', '-' and '0' in these places, whereas 1e-10 has a '1' where
        // the zero is expected and 1e+21 has a plus sign, so both pass unchanged.
        if (exp && s.size() >= 4 && s[s.size() - 4] == 'e' && s[s.size() - 3] == '-' && s[s.size() - 2] == '0') {
            out_.append(s.substr(0, s.size() - 2));  // e-07 -> e-7
            out_ += s.back();
            return;
        }
        out_.append(s);
    }

    // Writes a quoted, escaped text in steps: a run of plain ASCII, one special ASCII character,
    // or one multi-byte sequence. Each step moves i forward, so malformed input cannot stall the
    // loop.
    void string(std::string_view s) {
        static const char hex[] = "0123456789abcdef";
        out_ += '"';
        size_t i = 0;
        while (i < s.size()) {
            // Plain ASCII needs no escape and is copied as one run.
            size_t run = i;
            while (run < s.size() && isPlain(static_cast<unsigned char>(s[run]))) ++run;
            if (run > i) {
                out_.append(s.substr(i, run - i));
                i = run;
                continue;
            }
            unsigned char c = static_cast<unsigned char>(s[i]);
            if (c < 0x80) {
                switch (c) {
                    case '"': out_ += "\\\""; break;
                    case '\\': out_ += "\\\\"; break;
                    case '\n': out_ += "\\n"; break;
                    case '\r': out_ += "\\r"; break;
                    case '\t': out_ += "\\t"; break;
                    default:
                        if (c < 0x20 || c == '<' || c == '>' || c == '&') {
                            out_ += "\\u00";
                            out_ += hex[c >> 4];
                            out_ += hex[c & 0xF];
                        } else {
                            out_ += static_cast<char>(c);
                        }
                }
                ++i;
                continue;
            }
            size_t n = utf8SequenceLength(s, i);
            // A byte that starts no valid sequence is replaced on its own and only that byte is
            // consumed, so valid text right after it survives.
            if (n == 0) {
                out_ += "\\ufffd";
                ++i;
                continue;
            }
            std::string_view seq = s.substr(i, n);
            // U+2028 and U+2029 are legal in JSON but were line terminators inside older
            // JavaScript string literals, so they are written as escapes.
            if (seq == "\xE2\x80\xA8") out_ += "\\u2028";
            else if (seq == "\xE2\x80\xA9") out_ += "\\u2029";
            else out_.append(seq);
            i += n;
        }
        out_ += '"';
    }

    // Must exclude every character the switch in string() escapes; one missing here would be
    // copied raw as part of a run.
    static bool isPlain(unsigned char c) {
        return c >= 0x20 && c < 0x80 && c != '"' && c != '\\' && c != '<' && c != '>' && c != '&';
    }


    std::string out_;
    bool indent_;
    // Number of open containers, used only for indentation.
    int level_ = 0;
    Error err_;
};

// ---------------------------------------------------------------- reading

// Nesting that a report can really have is shallow; the folder tree is the
// only recursive record and is pruned long before this depth.
constexpr int kMaxDepth = 512;

// Recursive-descent reader. Methods return false once an error is recorded, and callers pass that
// on without touching the cursor again, so the message keeps the position of the first problem.
// Members read before a failure stay stored in the target.
class Decoder {
public:
    explicit Decoder(std::string_view in) : in_(in) {}

    bool failed() const { return static_cast<bool>(err_); }
    const Error& error() const { return err_; }

    // The whole document: one value and nothing after it but white space.
    template <class T>
    bool document(T& v) {
        // The empty name marks the top level, which mismatch() words as the report itself instead
        // of a field.
        if (!value(v, "")) return false;
        skipSpace();
        if (pos_ < in_.size()) return fail(qv::sprintf("caractere inválido %s depois do valor principal", describeChar().c_str()));
        return true;
    }

    // Reads one value into v, checking its first character against what T expects. The name serves
    // error messages only.
    template <class T>
    bool value(T& v, std::string_view name) {
        skipSpace();
        if (pos_ >= in_.size()) return fail("fim inesperado do JSON");
        char c = in_[pos_];
        if (c == 'n') {
            // Handled before the type checks, so null is accepted for every type. A list becomes
            // null and an optional loses its value.
            if (!literal("null")) return false;
            if constexpr (IsList<T>::value) v.setNull();
            else if constexpr (IsOptional<T>::value) v.reset();
            return true;  // other kinds keep their value, as a missing member would
        }
        if constexpr (std::is_same_v<T, std::string>) {
            if (c != '"') return mismatch(name, "texto");
            return string(v);
        } else if constexpr (std::is_same_v<T, Level>) {
            if (c != '"') return mismatch(name, "texto");
            std::string word;
            if (!string(word)) return false;
            // The word is handed to the lookup as read; this branch reports no error for a word it
            // does not know.
            v = levelOfWord(word);
            return true;
        } else if constexpr (std::is_same_v<T, Presence>) {
            if (c != '"') return mismatch(name, "texto");
            std::string word;
            if (!string(word)) return false;
            v = presenceOfWord(word);
            return true;
        } else if constexpr (std::is_same_v<T, bool>) {
            if (c == 't') { if (!literal("true")) return false; v = true; return true; }
            if (c == 'f') { if (!literal("false")) return false; v = false; return true; }
            return mismatch(name, "verdadeiro/falso");
        } else if constexpr (std::is_integral_v<T> || std::is_floating_point_v<T>) {
            if (c != '-' && (c < '0' || c > '9')) return mismatch(name, "número");
            std::string_view tok;
            if (!numberToken(tok)) return false;
            return convertNumber(tok, v, name);
        } else if constexpr (IsOptional<T>::value) {
            // Parsed into a fresh object, so nothing from an earlier value of the optional is
            // merged in, and v changes only on success.
            typename T::value_type inner{};
            if (!value(inner, name)) return false;
            v = std::move(inner);
            return true;
        } else if constexpr (IsList<T>::value) {
            if (c != '[') return mismatch(name, "lista");
            return list(v, name);
        } else {
            static_assert(Record<T>, "type without a JSON description");
            if (c != '{') return mismatch(name, "objeto");
            return record(v);
        }
    }

private:
    // Records the message unless one is already held, adding the cursor as a byte position counted
    // from 1. It returns false so that callers can report and leave in one statement.
    bool fail(std::string message) {
        if (!err_) err_ = Error(message + qv::sprintf(" (posição %zu)", pos_ + 1));
        return false;
    }

    bool mismatch(std::string_view name, const char* want) {
        std::string what = name.empty() ? std::string("o relatório") : "o campo \"" + std::string(name) + "\"";
        return fail(qv::sprintf("%s não cabe em %s, que espera %s", kindHere(), what.c_str(), want));
    }

    // Judges the kind from the first character alone, so the cursor must still stand on the value
    // and inside the input.
    const char* kindHere() const {
        switch (in_[pos_]) {
            case '{': return "objeto";
            case '[': return "lista";
            case '"': return "texto";
            case 't': case 'f': return "valor lógico";
            default: return "número";
        }
    }

    // Shows printable ASCII in quotes and any other byte as hex, such as 0xc3, so a message never
    // contains half a UTF-8 sequence. The cursor must be inside the input.
    std::string describeChar() const {
        unsigned char c = static_cast<unsigned char>(in_[pos_]);
        if (c >= 0x20 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
        return qv::sprintf("0x%02x", c);
    }

    void skipSpace() {
        while (pos_ < in_.size()) {
            char c = in_[pos_];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
            ++pos_;
        }
    }

    // Skips white space, then consumes exactly the given character; where completes the error
    // message.
    bool expect(char c, const char* where) {
        skipSpace();
        if (pos_ >= in_.size()) return fail("fim inesperado do JSON");
        if (in_[pos_] != c) return fail(qv::sprintf("caractere inválido %s %s", describeChar().c_str(), where));
        ++pos_;
        return true;
    }

    bool literal(const char* word) {
        size_t n = std::strlen(word);
        if (in_.substr(pos_, n) != word) {
            // Tells a cut-off document from a wrong word: with "tru" at the very end the rest is a
            // prefix of "true", so the end is reported as unexpected, while "trux" is reported as
            // an invalid character.
            std::string_view rest = in_.substr(pos_);
            if (rest.size() < n && std::string_view(word).substr(0, rest.size()) == rest)
                return fail("fim inesperado do JSON");
            return fail(qv::sprintf("caractere inválido %s procurando o início de um valor", describeChar().c_str()));
        }
        pos_ += n;
        return true;
    }

    // Counts one more open container and bounds the recursion, protecting the call stack. The
    // matching decrement happens only on success, because a failure ends the whole read.
    bool enter() {
        if (++depth_ > kMaxDepth) return fail(qv::sprintf("aninhamento maior que %d níveis", kMaxDepth));
        return true;
    }

    // Collects the items in a local vector and assigns it only after the closing bracket, so a
    // failure midway leaves the target list as it was. A repeated key replaces the list and does
    // not extend it.
    template <class T>
    bool list(List<T>& l, std::string_view name) {
        if (!enter()) return false;
        ++pos_;  // '['
        std::vector<T> items;
        skipSpace();
        if (pos_ < in_.size() && in_[pos_] == ']') {
            ++pos_;
        } else {
            for (;;) {
                T item{};
                // Items carry the list's own name, so a wrong item is reported against the field
                // that holds the list. A trailing comma leads here with ']' under the cursor,
                // which no item type accepts.
                if (!value(item, name)) return false;
                items.push_back(std::move(item));
                skipSpace();
                if (pos_ >= in_.size()) return fail("fim inesperado do JSON");
                if (in_[pos_] == ',') { ++pos_; continue; }
                if (in_[pos_] == ']') { ++pos_; break; }
                return fail(qv::sprintf("caractere inválido %s depois de um elemento de lista", describeChar().c_str()));
            }
        }
        l = List<T>(std::move(items));
        --depth_;
        return true;
    }

    // Fills the record in place. Members that do not appear keep the values they had, and a key
    // that appears twice is applied twice in order of appearance.
    template <class R>
    bool record(R& rec) {
        if (!enter()) return false;
        ++pos_;  // '{'
        skipSpace();
        if (pos_ < in_.size() && in_[pos_] == '}') {
            ++pos_;
            --depth_;
            return true;
        }
        std::string key;
        for (;;) {
            skipSpace();
            if (pos_ >= in_.size()) return fail("fim inesperado do JSON");
            // Also catches a trailing comma: after it, '}' is not the start of a key.
            if (in_[pos_] != '"') return fail(qv::sprintf("caractere inválido %s procurando o nome de um membro", describeChar().c_str()));
            if (!string(key)) return false;
            if (!expect(':', "depois do nome de um membro")) return false;
            if (!member(rec, key)) return false;
            skipSpace();
            if (pos_ >= in_.size()) return fail("fim inesperado do JSON");
            if (in_[pos_] == ',') { ++pos_; continue; }
            if (in_[pos_] == '}') { ++pos_; break; }
            return fail(qv::sprintf("caractere inválido %s depois de um membro de objeto", describeChar().c_str()));
        }
        --depth_;
        return true;
    }

    // Exact key first, then one that differs only in letter case; a member
    // the record does not know is skipped.
    template <class R>
    bool member(R& rec, const std::string& key) {
        // Both passes run over the field tuple, and matched stops the later tests after the first
        // hit, so one JSON member is stored in at most one field. Finishing the exact pass first
        // keeps a field whose key differs only in case from taking a value meant for another.
        constexpr auto fields = fieldsOf<R>();
        bool matched = false, ok = true;
        std::apply([&](const auto&... f) {
            ((!matched && f.key == key ? (matched = true, ok = value(rec.*(f.member), f.key)) : false), ...);
        }, fields);
        if (!matched) {
            std::apply([&](const auto&... f) {
                ((!matched && equalFoldASCII(f.key, key) ? (matched = true, ok = value(rec.*(f.member), f.key)) : false), ...);
            }, fields);
        }
        if (!matched) return skip();
        return ok;
    }

    // Skips one value of any shape without recursion, checking its syntax.
    bool skip() {
        std::vector<char> stack;  // the closing bracket each open container expects
        for (;;) {
            skipSpace();
            if (pos_ >= in_.size()) return fail("fim inesperado do JSON");
            char c = in_[pos_];
            if (c == '{' || c == '[') {
                // Counts the containers already open around the skipped value, so both ways of
                // nesting share one limit. With depth_ at 3, the skipped value may open 509 levels
                // of its own.
                if (stack.size() + static_cast<size_t>(depth_) >= static_cast<size_t>(kMaxDepth))
                    return fail(qv::sprintf("aninhamento maior que %d níveis", kMaxDepth));
                stack.push_back(c == '{' ? '}' : ']');
                ++pos_;
                skipSpace();
                // An empty container is complete at once and falls through to the closing loop
                // below. Otherwise the outer loop goes on to the first element.
                if (pos_ < in_.size() && in_[pos_] == stack.back()) {
                    ++pos_;
                    stack.pop_back();
                } else if (c == '{') {
                    // Consumes the key and its colon, so the outer loop always starts at a value,
                    // in objects and arrays alike.
                    if (!objectKey()) return false;
                    continue;
                } else {
                    continue;
                }
            } else if (c == '"') {
                std::string ignored;
                if (!string(ignored)) return false;
            } else if (c == 't') {
                if (!literal("true")) return false;
            } else if (c == 'f') {
                if (!literal("false")) return false;
            } else if (c == 'n') {
                if (!literal("null")) return false;
            } else if (c == '-' || (c >= '0' && c <= '9')) {
                std::string_view tok;
                if (!numberToken(tok)) return false;
            } else {
                return fail(qv::sprintf("caractere inválido %s procurando o início de um valor", describeChar().c_str()));
            }
            // After a complete value: close containers or move to the next element.
            for (;;) {
                // No container is left open, so the value being skipped is complete; the cursor
                // stands right after it, where record() expects a comma or brace.
                if (stack.empty()) return true;
                skipSpace();
                if (pos_ >= in_.size()) return fail("fim inesperado do JSON");
                char d = in_[pos_];
                if (d == stack.back()) {
                    ++pos_;
                    stack.pop_back();
                    continue;
                }
                if (d != ',') return fail(qv::sprintf("caractere inválido %s dentro de um valor", describeChar().c_str()));
                ++pos_;
                // In an object a comma must be followed by another key; in an array the next value
                // comes directly. A comma before a closing bracket therefore fails in either case.
                if (stack.back() == '}' && !objectKey()) return false;
                break;
            }
        }
    }

    bool objectKey() {
        skipSpace();
        if (pos_ >= in_.size()) return fail("fim inesperado do JSON");
        if (in_[pos_] != '"') return fail(qv::sprintf("caractere inválido %s procurando o nome de um membro", describeChar().c_str()));
        std::string ignored;
        if (!string(ignored)) return false;
        return expect(':', "depois do nome de um membro");
    }

    // Checks the JSON number grammar and returns the token as a view of the input, without
    // converting it. The caller has already seen a '-' or a digit under the cursor.
    bool numberToken(std::string_view& tok) {
        size_t start = pos_;
        auto digit = [&] { return pos_ < in_.size() && in_[pos_] >= '0' && in_[pos_] <= '9'; };
        if (in_[pos_] == '-') ++pos_;
        if (!digit()) return pos_ >= in_.size() ? fail("fim inesperado do JSON") : fail("número malformado");
        // A leading zero stands alone. From "012" the token is just "0", and the caller then
        // rejects the '1' that follows.
        if (in_[pos_] == '0') ++pos_;
        else while (digit()) ++pos_;
        if (pos_ < in_.size() && in_[pos_] == '.') {
            ++pos_;
            if (!digit()) return fail("número malformado");
            while (digit()) ++pos_;
        }
        if (pos_ < in_.size() && (in_[pos_] == 'e' || in_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < in_.size() && (in_[pos_] == '+' || in_[pos_] == '-')) ++pos_;
            if (!digit()) return fail("número malformado");
            while (digit()) ++pos_;
        }
        tok = in_.substr(start, pos_ - start);
        return true;
    }

    // Converts the whole token or fails. Since from_chars stops at a character the type cannot
    // use, "1.5" and "1e3" do not fit an integer field, "-1" does not fit an unsigned one, and a
    // value out of range is refused instead of wrapped.
    template <class T>
    bool convertNumber(std::string_view tok, T& v, std::string_view name) {
        const char* b = tok.data();
        const char* e = b + tok.size();
        T parsed{};
        std::from_chars_result r = std::from_chars(b, e, parsed);
        if (r.ec != std::errc() || r.ptr != e) {
            // Moves back to the start of the token so that the reported position points at the
            // number, not behind it.
            pos_ -= tok.size();
            return fail(qv::sprintf("o número %.*s não cabe no campo \"%.*s\"", static_cast<int>(tok.size()), tok.data(),
                                    static_cast<int>(name.size()), name.data()));
        }
        v = parsed;
        return true;
    }

    static int hexValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Reads exactly four hex digits and moves the cursor only when all are valid.
    bool hex4(unsigned& out) {
        if (pos_ + 4 > in_.size()) return fail("fim inesperado do JSON");
        out = 0;
        for (int k = 0; k < 4; ++k) {
            int h = hexValue(in_[pos_ + static_cast<size_t>(k)]);
            if (h < 0) return fail("escape \\u malformado");
            out = out * 16 + static_cast<unsigned>(h);
        }
        pos_ += 4;
        return true;
    }


    // Decodes a text whose opening quote is under the cursor. Stretches without escapes are
    // remembered by their start and copied in one go at the next backslash or the closing quote.
    // Both are ASCII, so a cut never splits a valid multi-byte character.
    bool string(std::string& out) {
        out.clear();
        ++pos_;  // opening quote
        size_t runStart = pos_;
        for (;;) {
            if (pos_ >= in_.size()) return fail("fim inesperado do JSON");
            unsigned char c = static_cast<unsigned char>(in_[pos_]);
            if (c == '"') {
                appendRaw(out, in_.substr(runStart, pos_ - runStart));
                ++pos_;
                return true;
            }
            // Raw line breaks and other control characters are not allowed inside a JSON text;
            // they must come as escapes.
            if (c < 0x20) return fail("caractere de controle dentro de um texto");
            if (c != '\\') {
                ++pos_;
                continue;
            }
            appendRaw(out, in_.substr(runStart, pos_ - runStart));
            ++pos_;
            if (pos_ >= in_.size()) return fail("fim inesperado do JSON");
            char esc = in_[pos_++];
            switch (esc) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    unsigned cp;
                    if (!hex4(cp)) return false;
                    unsigned long full = cp;
                    if (cp >= 0xD800 && cp <= 0xDBFF && in_.substr(pos_, 2) == "\\u") {
                        size_t save = pos_;
                        pos_ += 2;
                        unsigned lo;
                        if (!hex4(lo)) return false;
                        if (lo >= 0xDC00 && lo <= 0xDFFF) full = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                        else pos_ = save;  // the next escape stands on its own
                    }
                    if (full >= 0xD800 && full <= 0xDFFF) full = 0xFFFD;  // lone surrogate
                    appendUTF8(out, full);
                    break;
                }
                default:
                    // The cursor has already passed the letter, so it steps back to have the
                    // message show and locate that letter.
                    --pos_;
                    return fail(qv::sprintf("escape inválido %s dentro de um texto", describeChar().c_str()));
            }
            runStart = pos_;
        }
    }

    // Pure ASCII is appended directly; only a run with high bytes pays for the UTF-8 check and the
    // extra string it builds.
    static void appendRaw(std::string& out, std::string_view raw) {
        bool ascii = true;
        for (char ch : raw)
            if (static_cast<unsigned char>(ch) >= 0x80) { ascii = false; break; }
        if (ascii) out.append(raw);
        else out += validUTF8(raw);
    }

    // A view, not a copy: the caller's text must outlive the decoder.
    std::string_view in_;
    size_t pos_ = 0;
    // Containers open in list() and record(); skip() adds its own stack to this count.
    int depth_ = 0;
    Error err_;
};

}  // namespace

// Returns either the full text or the first number that could not be written, never a partly valid
// text.
Result<std::string> toJSON(const Report& report, bool indent) {
    Encoder enc(indent);
    enc.value(report);
    if (enc.error()) return enc.error();
    return std::move(enc.out());
}

// The result of document() can be dropped because the same outcome is held in the error, which
// stays unset on success. After a failure the report may be partly filled.
Error fromJSON(std::string_view json, Report& into) {
    Decoder dec(json);
    dec.document(into);
    return dec.error();
}

// Gives a single text as a quoted JSON literal. The copy to std::string is needed because value()
// has no branch for a view, and no error check is needed because only numbers can fail.
std::string jsonText(std::string_view text) {
    Encoder enc(false);
    enc.value(std::string(text));
    return std::move(enc.out());
}

// Formats one number by the same rules as inside a report, with an error for NaN and infinity.
Result<std::string> jsonNumber(double value) {
    Encoder enc(false);
    enc.value(value);
    if (enc.error()) return enc.error();
    return std::move(enc.out());
}

}  // namespace qv
