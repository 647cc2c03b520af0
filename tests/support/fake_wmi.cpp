/*
 * Answers WMI queries from a map filled by add, by fail or by parsing recorded text. load reads a
 * file and passes it to loadText, which goes line by line and keeps a current answer and a current
 * row. The part of a line after "=" goes through a small recursive parser working on a Cursor.
 * query then looks the answer up under the same key that was used to store it.
 */
#include "support/fake_wmi.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "base/text.h"

namespace qv {

namespace {

// A read position in a text it does not own, so the line must outlive it. eat skips blanks even
// when it then finds another character.
struct Cursor {
    std::string_view s;
    size_t pos = 0;

    void skipSpace() {
        while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) ++pos;
    }
    bool eat(char c) {
        skipSpace();
        if (pos < s.size() && s[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    bool atEnd() {
        skipSpace();
        return pos >= s.size();
    }
};

// Declared ahead because parseList and parseValue call each other, which is what allows lists
// inside lists.
Result<WmiValue> parseValue(Cursor& c);

// Starts just past the opening quote and keeps blanks as they are.
Result<WmiValue> parseQuoted(Cursor& c) {
    std::string out;
    while (c.pos < c.s.size()) {
        char ch = c.s[c.pos++];
        if (ch == '"') return WmiValue::ofText(std::move(out));
        if (ch == '\\' && c.pos < c.s.size()) ch = c.s[c.pos++];
        out += ch;
    }
    return Error("texto sem aspas de fechamento");
}

Result<WmiValue> parseList(Cursor& c) {
    std::vector<WmiValue> items;
    // Only an empty list may close here. In "[1,]" the comma demands another value, and the empty
    // word found there is refused.
    if (c.eat(']')) return WmiValue::ofList(std::move(items));
    for (;;) {
        auto item = parseValue(c);
        if (!item.ok()) return item.error();
        items.push_back(std::move(*item));
        if (c.eat(']')) return WmiValue::ofList(std::move(items));
        if (!c.eat(',')) return Error("lista sem vírgula ou ]");
    }
}

Result<WmiValue> parseWord(Cursor& c) {
    size_t start = c.pos;
    while (c.pos < c.s.size() && c.s[c.pos] != ',' && c.s[c.pos] != ']' && c.s[c.pos] != ' ' && c.s[c.pos] != '\t')
        ++c.pos;
    std::string_view w = c.s.substr(start, c.pos - start);
    if (w == "null") return WmiValue::null();
    if (w == "true") return WmiValue::ofBool(true);
    if (w == "false") return WmiValue::ofBool(false);
    const char* b = w.data();
    const char* e = w.data() + w.size();
    // The dot is tested before the sign, so "-1.5" is a Real and "-1" an Int. Each branch accepts
    // the number only if it used up the whole word: "4GB" and "1e3" fall through to the error, as
    // does an integer too large for 64 bits.
    if (w.find('.') != std::string_view::npos) {
        double d = 0;
        auto [p, ec] = std::from_chars(b, e, d);
        if (ec == std::errc() && p == e) return WmiValue::ofReal(d);
    } else if (!w.empty() && w[0] == '-') {
        std::int64_t i = 0;
        auto [p, ec] = std::from_chars(b, e, i);
        if (ec == std::errc() && p == e) return WmiValue::ofInt(i);
    } else {
        std::uint64_t u = 0;
        auto [p, ec] = std::from_chars(b, e, u);
        if (ec == std::errc() && p == e) return WmiValue::ofUInt(u);
    }
    return Error("valor não reconhecido: " + std::string(w));
}

Result<WmiValue> parseValue(Cursor& c) {
    if (c.eat('"')) return parseQuoted(c);
    if (c.eat('[')) return parseList(c);
    c.skipSpace();
    return parseWord(c);
}

}  // namespace

// Namespaces match in any ASCII case, but the WQL must match exactly, spaces included. The line
// break keeps the two parts apart.
std::string FakeWmi::key(std::string_view wmiNamespace, std::string_view wql) {
    return toLowerASCII(wmiNamespace) + "\n" + std::string(wql);
}

void FakeWmi::add(std::string_view wmiNamespace, std::string_view wql, std::vector<WmiRow> rows) {
    answers_[key(wmiNamespace, wql)] = Answer{std::move(rows), Error()};
}

void FakeWmi::fail(std::string_view wmiNamespace, std::string_view wql, std::string errorText) {
    answers_[key(wmiNamespace, wql)] = Answer{{}, Error(std::move(errorText))};
}

Result<std::vector<WmiRow>> FakeWmi::query(const Context&, std::string_view wmiNamespace, std::string_view wql) {
    // Noted before the lookup, so asked() also shows queries that had no recorded answer.
    asked_.emplace_back(std::string(wmiNamespace), std::string(wql));
    auto it = answers_.find(key(wmiNamespace, wql));
    if (it == answers_.end())
        return Error("consulta WMI não gravada no teste: " + std::string(wmiNamespace) + " " + std::string(wql));
    // An error wins over any rows recorded for the same query.
    if (it->second.error) return it->second.error;
    return it->second.rows;
}

Error FakeWmi::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Error("abrir " + path + ": arquivo não encontrado");
    std::stringstream ss;
    ss << in.rdbuf();
    return loadText(ss.str()).wrap(path + ": ");
}

// Stops at the first bad line; the answers read before it stay stored.
Error FakeWmi::loadText(std::string_view text) {
    Answer* current = nullptr;
    WmiRow* row = nullptr;
    size_t lineNo = 0;
    size_t start = 0;
    // The end position itself is allowed, so a text ending in a line break gets one last empty
    // line, which is skipped. start then becomes size + 1 and ends the loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line = trimSpace(text.substr(start, end - start));
        start = end + 1;
        ++lineNo;
        auto fail = [&](const std::string& why) { return Error(qv::sprintf("linha %zu: %s", lineNo, why.c_str())); };
        if (line.empty() || line[0] == '#') continue;
        if (startsWith(line, "query ")) {
            std::string rest = trimSpace(std::string_view(line).substr(6));
            size_t space = rest.find(' ');
            if (space == std::string::npos) return fail("query sem namespace e WQL");
            // The pointer stays valid while later queries are added, because a map does not move
            // its elements. Repeating a query discards its earlier answer.
            current = &answers_[key(rest.substr(0, space), trimSpace(std::string_view(rest).substr(space + 1)))];
            *current = Answer{};
            // Without this reset, a value placed before the first "row" would land in the previous
            // query's last row.
            row = nullptr;
        } else if (!current) {
            return fail("linha antes da primeira query");
        } else if (line == "row") {
            // Growing rows may move the older ones, so row is pointed at the new element each
            // time.
            row = &current->rows.emplace_back();
        } else if (startsWith(line, "error ")) {
            current->error = Error(trimSpace(std::string_view(line).substr(6)));
        } else {
            // The first "=" splits the line, so a quoted value may contain more of them.
            size_t eq = line.find('=');
            if (!row || eq == std::string::npos) return fail("esperava row, error ou Nome = valor");
            Cursor c{std::string_view(line), eq + 1};
            auto value = parseValue(c);
            if (!value.ok()) return fail(value.error().message());
            // Refuses leftovers such as "4 5", and also a comment after a value: "#" counts only
            // at the start of a line.
            if (!c.atEnd()) return fail("texto após o valor");
            row->set(trimSpace(std::string_view(line).substr(0, eq)), std::move(*value));
        }
    }
    return Error();
}

}  // namespace qv
