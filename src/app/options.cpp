/*
 * Turns the argument list into an Options value by way of one table, whose rows tie an option's
 * name and kind to the Options member it fills. parseCommandLine splits an argument into name and
 * value, finds the row and has assign convert and store the value; optionList prints its help from
 * the same rows, so a new option needs a member and a row. Parsing stops at the first help request
 * or error, and later arguments are not looked at. Durations have their own parser and formatter,
 * both in whole nanoseconds.
 */
#include "app/options.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>

#include "base/format.h"
#include "base/text.h"

namespace qv {

namespace {

// The kind decides how a value is read and which member pointer is followed; a Switch alone may
// stand without a value.
enum class Kind { Text, Switch, Time };

// Every duration becomes a deadline on a clock that counts 64-bit
// nanoseconds from some moment in the past; a century is far beyond any run
// and far below where now plus it would overflow.
constexpr Duration kLongestDuration = std::chrono::hours(24 * 365 * 100);

// One row of the table. The member pointer that matches kind must be set: assign and the parser
// follow it without a null check, so a Time row, for instance, has to skip text and flag with
// nullptr to reach time.
struct OptionSpec {
    const char* name;
    Kind kind;
    const char* help;
    std::string Options::*text = nullptr;
    bool Options::*flag = nullptr;
    Duration Options::*time = nullptr;
};

const std::vector<OptionSpec>& declared() {
    // Built once and never changed afterwards, so the row pointers that find and optionList keep
    // stay valid.
    static const std::vector<OptionSpec> specs = {
        {"o", Kind::Text, "arquivo HTML de saída (padrão: relatorio-HOST-DATA.html na pasta do programa)", &Options::Output},
        {"json", Kind::Text, "também grava os dados brutos em JSON neste caminho", &Options::JSON},
        {"no-open", Kind::Switch, "não abre o relatório no navegador ao terminar", nullptr, &Options::NoOpen},
        {"render", Kind::Text, "(desenvolvimento) gera o HTML a partir de um JSON salvo com -json, sem coletar nada", &Options::Render},
        {"timeout", Kind::Time, "tempo máximo total de coleta", nullptr, nullptr, &Options::Timeout},
        {"v", Kind::Switch, "mostra diagnóstico de cada coletor", nullptr, &Options::Verbose},
        {"pastas", Kind::Switch, "também analisa as pastas que mais ocupam espaço, sem perguntar", nullptr, &Options::Folders},
        {"usado", Kind::Switch, "avaliação para compra: teste de temperatura e relatório aberto na seção de compra, sem perguntar", nullptr, &Options::Used},
        {"temperatura", Kind::Switch, "também faz o teste de temperatura (1 minuto com o processador em carga)", nullptr, &Options::Stress},
        {"temperatura-tempo", Kind::Time, "duração da carga no teste de temperatura", nullptr, nullptr, &Options::StressDuration},
        {"sem-pastas", Kind::Switch, "não analisa as pastas e não pergunta", nullptr, &Options::NoFolders},
        {"pastas-tempo", Kind::Time, "tempo máximo da análise de pastas", nullptr, nullptr, &Options::FoldersLimit},
        {"version", Kind::Switch, "mostra a versão e sai", nullptr, &Options::Version},
        {"anonimo", Kind::Switch, "grava uma cópia sem dados pessoais: sem nomes do computador, das contas e das pastas pessoais, números de série nem endereços de rede", nullptr, &Options::Anonymous},
    };
    return specs;
}

// The match is exact, letter case included; nullptr means that no option has this name.
const OptionSpec* find(std::string_view name) {
    for (const OptionSpec& s : declared())
        if (name == s.name) return &s;
    return nullptr;
}

Result<bool> parseBool(std::string_view v) {
    for (const char* t : {"1", "t", "T", "true", "TRUE", "True"})
        if (v == t) return true;
    for (const char* f : {"0", "f", "F", "false", "FALSE", "False"})
        if (v == f) return false;
    // An empty value ends here too: "-v=" is refused and does not count as a bare -v.
    return Error("use \"true\" para ligar ou \"false\" para desligar");
}

// Assigns value to the option; the error says why the value does not fit.
Error assign(Options& o, const OptionSpec& spec, const std::string& value) {
    switch (spec.kind) {
        case Kind::Text:
            o.*spec.text = value;
            return {};
        case Kind::Switch: {
            auto b = parseBool(value);
            if (!b.ok()) return b.error();
            o.*spec.flag = *b;
            return {};
        }
        case Kind::Time: {
            auto d = parseDuration(value);
            if (!d.ok()) return d.error();
            // Every duration is a span of work to come: none of zero or less
            // means anything but doing nothing.
            if (*d <= Duration::zero()) return Error("a duração precisa ser maior que zero");
            // parseDuration accepts up to the 64-bit limit, about 292 years, so this stricter
            // bound is what keeps now plus the duration from overflowing.
            if (*d > kLongestDuration)
                return Error(qv::sprintf("duração longa demais (no máximo %s)", formatDuration(kLongestDuration).c_str()));
            o.*spec.time = *d;
            return {};
        }
    }
    return {};
}

// Help as a Windows prompt teaches to ask for it; -h, -help and -? come
// through the dashed options.
bool asksForHelp(std::string_view arg) {
    for (std::string_view form : {"/?", "/h", "/H", "/help"})
        if (arg == form) return true;
    return false;
}

// Only text is folded to lower case, so suffix must be given in lower case already.
bool endsWithFold(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && toLowerASCII(std::string(text.substr(text.size() - suffix.size()))) == suffix;
}

// A word where an option was expected: it is named, with the option the
// user most likely meant when that can be told.
std::string strayWord(const std::string& word) {
    std::string hint;
    // The name without its value: "/json=a.json" gives "/json". Without "=", find returns npos and
    // substr keeps the whole word.
    std::string_view bare = std::string_view(word).substr(0, word.find('='));
    // Tested before the file endings, so "/json=a.json" is answered with "-json=a.json" and not
    // taken for the name of a JSON file. Skipping one character of word drops the slash and keeps
    // the value.
    if (bare.size() > 1 && bare[0] == '/' && find(bare.substr(1)))
        hint = qv::sprintf(" (as opções começam com -: -%s)", word.c_str() + 1);
    else if (endsWithFold(word, ".html") || endsWithFold(word, ".htm"))
        hint = qv::sprintf(" (para escolher o arquivo do relatório: -o %s)", word.c_str());
    else if (endsWithFold(word, ".json"))
        hint = qv::sprintf(" (para gravar também o JSON: -json %s)", word.c_str());
    return qv::sprintf("argumento não reconhecido: \"%s\"%s", word.c_str(), hint.c_str());
}

}  // namespace

ParsedCommandLine parseCommandLine(const std::vector<std::string>& args) {
    ParsedCommandLine result;
    // Marks the result as invalid and returns a copy of it; options assigned before the error
    // remain set in that copy.
    auto invalid = [&](std::string message) {
        result.outcome = ParsedCommandLine::Outcome::Invalid;
        result.message = std::move(message);
        return result;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Only arguments in option position get here. A value taken from the next argument is
        // skipped by the loop, so "-o /?" names a file and does not ask for help.
        if (asksForHelp(arg)) {
            result.outcome = ParsedCommandLine::Outcome::Help;
            return result;
        }
        if (arg == "--") {
            // The program takes no words at all, so nothing may follow.
            if (i + 1 < args.size()) return invalid(strayWord(args[i + 1]));
            break;
        }
        // An empty argument and a lone "-" count as stray words. The size test also guarantees
        // that arg[1] exists below.
        if (arg.size() < 2 || arg[0] != '-') return invalid(strayWord(arg));
        size_t dashes = arg[1] == '-' ? 2 : 1;
        std::string name = arg.substr(dashes);
        // Refuses what is left of forms such as "---o" (name "-o") and "-=x" (name "=x").
        if (name.empty() || name[0] == '-' || name[0] == '=')
            return invalid(qv::sprintf("sintaxe de opção inválida: %s", arg.c_str()));
        std::string value;
        bool hasValue = false;
        // The split is at the first "=", so the value may hold others: "-o=a=b.html" gives the
        // name "o" and the value "a=b.html".
        if (size_t eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
            hasValue = true;
        }
        const OptionSpec* spec = find(name);
        if (!spec) {
            // Looked at only after the table, so a declared option of the same name would win. The
            // value is already cut off, so "-h=x" asks for help as well.
            if (name == "h" || name == "help" || name == "?") {
                result.outcome = ParsedCommandLine::Outcome::Help;
                return result;
            }
            return invalid(qv::sprintf("opção não reconhecida: -%s", name.c_str()));
        }
        // A bare switch never takes the next argument: in "-v false" the word "false" is then
        // refused as a stray word. Turning a switch off needs "-v=false".
        if (spec->kind == Kind::Switch && !hasValue) {
            result.options.*spec->flag = true;
            continue;
        }
        if (!hasValue) {
            if (i + 1 >= args.size()) return invalid(qv::sprintf("a opção -%s precisa de um valor", name.c_str()));
            // The next argument is the value whatever it looks like, a leading dash included.
            // Advancing i keeps the loop from reading it again as an option.
            value = args[++i];
        }
        if (Error err = assign(result.options, *spec, value))
            return invalid(qv::sprintf("valor inválido \"%s\" para a opção -%s: %s", value.c_str(), name.c_str(),
                                       err.message().c_str()));
    }
    return result;
}

std::string optionList() {
    // Pointers are sorted, which leaves the table in its declared order.
    std::vector<const OptionSpec*> sorted;
    for (const OptionSpec& s : declared()) sorted.push_back(&s);
    // The string_view makes this a comparison of text; two bare const char* would be compared by
    // address.
    std::sort(sorted.begin(), sorted.end(),
              [](const OptionSpec* a, const OptionSpec* b) { return std::string_view(a->name) < b->name; });
    // A fresh Options supplies the defaults shown in the help, so they follow the initializers of
    // the struct.
    const Options defaults;
    std::string out = "Uso: quorvex [opções]\n";
    for (const OptionSpec* s : sorted) {
        out += "  -";
        out += s->name;
        if (s->kind == Kind::Text) out += " texto";
        if (s->kind == Kind::Time) out += " duração";
        out += "\n    \t";
        out += s->help;
        if (s->kind == Kind::Time) out += " (padrão " + formatDuration(defaults.*s->time) + ")";
        out += "\n";
    }
    return out;
}

// Reads pairs of number and unit and adds them up: "1m30s" is 60000000000 + 30000000000 =
// 90000000000 ns. One sign may lead and holds for the whole sum. The units may come in any order
// and may repeat.
Result<Duration> parseDuration(std::string_view text) {
    const std::string original(text);
    auto bad = [&] { return Error(qv::sprintf("duração inválida \"%s\" (exemplos: 90s, 2m, 1m30s)", original.c_str())); };
    std::string_view s = text;
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // Zero is the one number accepted without a unit, with or without a sign.
    if (s == "0") return Duration(0);
    if (s.empty()) return bad();
    struct Unit { std::string_view name; std::uint64_t nanos; };
    static const Unit units[] = {{"ns", 1}, {"us", 1000}, {"\xC2\xB5s", 1000}, {"\xCE\xBCs", 1000},
                                 {"ms", 1000000}, {"s", 1000000000}, {"m", 60000000000}, {"h", 3600000000000}};
    // Whole nanoseconds in integers: a sum that leaves the 64-bit range is
    // refused, never wrapped or rounded into a deadline in the past.
    constexpr std::uint64_t kLimit = std::numeric_limits<std::int64_t>::max();
    std::uint64_t total = 0;
    while (!s.empty()) {
        std::uint64_t whole = 0, fraction = 0;
        double scale = 1;
        bool digits = false;
        size_t i = 0;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, digits = true) {
            unsigned d = static_cast<unsigned>(s[i] - '0');
            // Checked before multiplying: whole * 10 + d stays within kLimit exactly when whole is
            // at most (kLimit - d) / 10.
            if (whole > (kLimit - d) / 10) return bad();
            whole = whole * 10 + d;
        }
        if (i < s.size() && s[i] == '.') {
            // Digits beyond what 64 bits hold cannot change the nanoseconds.
            for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, digits = true) {
                // Further digits are passed over, but fraction and scale must stop growing
                // together, or the value of the digits already read would shift.
                if (fraction > (kLimit - 9) / 10) continue;
                fraction = fraction * 10 + static_cast<unsigned>(s[i] - '0');
                scale *= 10;
            }
        }
        // "1.s" and ".5s" pass, since one side of the point has a digit; ".s" and "s" do not.
        if (!digits) return bad();
        s.remove_prefix(i);
        // The unit runs up to the next digit or point, so "1m30s" yields "m" and leaves "30s" for
        // the next round. A sign in the middle becomes part of the name: "1m-30s" yields "m-",
        // which matches no unit.
        size_t u = 0;
        while (u < s.size() && s[u] != '.' && (s[u] < '0' || s[u] > '9')) ++u;
        std::string_view unitName = s.substr(0, u);
        s.remove_prefix(u);
        const Unit* unit = nullptr;
        for (const Unit& candidate : units)
            if (candidate.name == unitName) unit = &candidate;
        // A number with no unit, such as "90", has an empty name and is refused here.
        if (!unit) return bad();
        // Tested by division, because the product itself could wrap.
        if (whole > kLimit / unit->nanos) return bad();
        std::uint64_t nanos = whole * unit->nanos;
        if (fraction > 0) {
            // For "1.5h", fraction is 5 and scale 10, so part is 5 * (3600000000000 / 10) =
            // 1800000000000 ns, half an hour, on top of the whole hour. The cast below drops what
            // is less than a nanosecond.
            double part = static_cast<double>(fraction) * (static_cast<double>(unit->nanos) / scale);
            // The limit may round up when turned into a double, so a part equal to it is refused
            // as well.
            if (part >= static_cast<double>(kLimit - nanos)) return bad();
            nanos += static_cast<std::uint64_t>(part);
        }
        if (nanos > kLimit - total) return bad();
        total += nanos;
    }
    auto nanos = static_cast<std::int64_t>(total);
    // total never exceeds the largest int64, so its negation always fits.
    return Duration(negative ? -nanos : nanos);
}

std::string formatDuration(Duration d) {
    std::int64_t ns = d.count();
    if (ns == 0) return "0s";
    std::string sign = ns < 0 ? "-" : "";
    // The smallest int64 has no positive counterpart, so one is added before negating and again
    // afterwards in unsigned arithmetic: -5 becomes -(-4) + 1 = 5.
    std::uint64_t u = ns < 0 ? static_cast<std::uint64_t>(-(ns + 1)) + 1 : static_cast<std::uint64_t>(ns);
    if (u < 1000000000ULL) {
        // Below a second: the largest unit that keeps a whole or decimal number.
        const char* unit = "ns";
        double v = static_cast<double>(u);
        // 1500000 ns is divided once and prints as "1.5ms"; 1500 ns fails the first test and
        // prints as "1.5µs".
        if (u >= 1000000) { v /= 1e6; unit = "ms"; }
        else if (u >= 1000) { v /= 1e3; unit = "µs"; }
        std::string num = qv::sprintf("%.9g", v);
        return sign + num + unit;
    }
    std::uint64_t hours = u / 3600000000000ULL;
    u %= 3600000000000ULL;
    std::uint64_t minutes = u / 60000000000ULL;
    u %= 60000000000ULL;
    std::string seconds = qv::sprintf("%.9g", static_cast<double>(u) / 1e9);
    std::string out = sign;
    if (hours) out += std::to_string(hours) + "h";
    // Minutes are written even when zero once there are hours: 3600 s gives "1h0m0s", and 90 s
    // gives "1m30s".
    if (hours || minutes) out += std::to_string(minutes) + "m";
    return out + seconds + "s";
}

}  // namespace qv
