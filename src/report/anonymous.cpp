/*
 * Replaces personal data in a report with keyed labels or empties it, following a text table of
 * paths and actions. PersonalTable::parse reads the table and refuses a path that reaches no
 * suitable field of the Report type; countFields makes that check, and walkValue later follows the
 * same paths over the values. anonymize first collects the key and the home folders, because the
 * rules may change the fields they come from, then applies the rules in table order through one
 * Anonymizer. That object holds the key, so equal accounts or folders get equal labels across
 * fields.
 */
#include "report/anonymous.h"

#include <algorithm>
#include <optional>
#include <random>
#include <span>
#include <tuple>
#include <type_traits>

#include "base/format.h"
#include "base/sha256.h"
#include "base/text.h"

namespace qv {

namespace {

using Action = PersonalTable::Action;
using Step = PersonalTable::Step;
using Steps = std::span<const Step>;

template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<List<T>> : std::true_type {
    using Item = T;
};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// The member types each action works on. Key and homes are read as texts,
// which is what FolderPath takes.
template <class M>
constexpr bool fits(Action a) {
    constexpr bool text = std::is_same_v<M, Text>, texts = std::is_same_v<M, List<Text>>;
    switch (a) {
        case Action::Drop:
        case Action::Account: return text || texts;
        case Action::FolderPath:
        case Action::FilePath: return text;
        case Action::FolderTree: return std::is_same_v<M, std::optional<FolderNode>>;
    }
    return false;
}

// ---- the paths of the table against the report's types

template <class V>
int countFields(Steps rest, Action a);

// A step with "[]" goes on with the list's item type and reaches nothing in a member that is no
// list. A step without it hands on the member itself, so a whole list can end a path.
template <class M>
int countMember(const Step& step, Steps rest, Action a) {
    if (!step.each) return countFields<M>(rest, a);
    if constexpr (IsList<M>::value) return countFields<typename IsList<M>::Item>(rest, a);
    else return 0;
}

// path must not be empty. "*" matches every key, so one step can lead to several members, and the
// sum is above 0 as soon as one of them fits.
template <class R>
int countInRecord(Steps path, Action a) {
    int n = 0;
    const Step& step = path.front();
    std::apply([&]<class... M>(const Field<R, M>&... f) {
        ((n += step.key == "*" || step.key == f.key ? countMember<M>(step, path.subspan(1), a) : 0), ...);
    }, describe(static_cast<R*>(nullptr)));
    return n;
}

template <class V>
int countFields(Steps rest, Action a) {
    // The end of the path is tested before an optional is opened, since FolderTree wants the
    // std::optional<FolderNode> itself. With steps left, an optional is entered without using one
    // up.
    if (rest.empty()) return fits<V>(a) ? 1 : 0;
    if constexpr (IsOptional<V>::value) return countFields<typename V::value_type>(rest, a);
    else if constexpr (Record<V>) return countInRecord<V>(rest, a);
    else return 0;
}

// ---- the same paths over a report's values

template <class V, class Fn>
void walkValue(V& v, Steps rest, Fn& fn);

template <class R, class M, class Fn>
void walkField(R& rec, const Field<R, M>& f, const Step& step, Steps rest, Fn& fn) {
    if (step.key != "*" && step.key != f.key) return;
    M& m = rec.*(f.member);
    if (!step.each) {
        walkValue(m, rest, fn);
    } else if constexpr (IsList<M>::value) {
        for (auto& item : m) walkValue(item, rest, fn);
    }
}

// Has to branch as countFields does, or a path accepted by the parser would reach other values
// here. fn gets whatever type ends the path, so it must compile for each of them. An empty
// optional with steps left ends the walk without a call.
template <class V, class Fn>
void walkValue(V& v, Steps rest, Fn& fn) {
    if (rest.empty()) {
        fn(v);
    } else if constexpr (IsOptional<V>::value) {
        if (v) walkValue(*v, rest, fn);
    } else if constexpr (Record<V>) {
        std::apply([&](const auto&... f) { (walkField(v, f, rest.front(), rest.subspan(1), fn), ...); },
                   describe(static_cast<V*>(nullptr)));
    }
}

// Calls fn with every text the path names.
template <class Fn>
void eachText(Report& r, const PersonalTable::Path& path, Fn&& fn) {
    auto onText = [&](auto& v) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(v)>, Text>) fn(v);
    };
    walkValue(r, Steps(path), onText);
}

// ---- parsing the table

Result<PersonalTable::Path> parsePath(std::string_view text) {
    PersonalTable::Path path;
    size_t start = 0;
    // <= rather than < gives a trailing dot its own empty part, which is then refused: "a." fails
    // like "a..b". "a[].b" yields the step a with each set, then b.
    while (start <= text.size()) {
        size_t dot = text.find('.', start);
        if (dot == std::string_view::npos) dot = text.size();
        std::string_view part = text.substr(start, dot - start);
        start = dot + 1;
        Step step;
        if (endsWith(part, "[]")) {
            step.each = true;
            part.remove_suffix(2);
        }
        if (part.empty() || part.find_first_of("[] \t") != std::string_view::npos)
            return Error(qv::sprintf("caminho malformado \"%.*s\"", static_cast<int>(text.size()), text.data()));
        step.key = std::string(part);
        path.push_back(std::move(step));
    }
    return path;
}

struct Word {
    std::string_view word;
    std::optional<Action> action;
};

constexpr Word kWords[] = {
    {"key", {}},
    {"homes", {}},
    {"drop", Action::Drop},
    {"account", Action::Account},
    {"folder-path", Action::FolderPath},
    {"file-path", Action::FilePath},
    {"folder-tree", Action::FolderTree},
    {"profiles", {}},
    {"keep-folder", {}},
    {"system-account", {}},
};

// ---- labels and paths

bool isHexLabel(std::string_view text, std::string_view kind) {
    // The 9 is a dash and eight hex digits, the form label writes: "pasta-0a1b2c3d" passes, and
    // upper-case digits do not.
    if (text.size() != kind.size() + 9 || !startsWith(text, kind) || text[kind.size()] != '-') return false;
    for (char c : text.substr(kind.size() + 1))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The non-empty parts of a path, as (start, length) in it.
std::vector<std::pair<size_t, size_t>> partsOf(std::string_view path) {
    // "C:\Users\ana" gives (0,2), (3,5), (9,3). Offsets rather than copies let Anonymizer::path
    // carry the separators over unchanged.
    std::vector<std::pair<size_t, size_t>> parts;
    size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && isSeparator(path[i])) ++i;
        size_t start = i;
        while (i < path.size() && !isSeparator(path[i])) ++i;
        if (i > start) parts.emplace_back(start, i - start);
    }
    return parts;
}

std::vector<std::string> segmentsOf(std::string_view path) {
    std::vector<std::string> segs;
    for (auto [start, len] : partsOf(path)) segs.emplace_back(path.substr(start, len));
    return segs;
}

constexpr std::string_view kUserKind = "usuário";
constexpr std::string_view kFolderKind = "pasta";

// Makes the labels for one report. An account and a profile folder of the same name come out
// alike, as both pass the same kind and lowercased name to label. profileIndexes and replaced need
// the original path parts, since a replaced part would change the labels of the folders below it.
class Anonymizer {
public:
    Anonymizer(const PersonalTable& table, std::vector<std::uint8_t> key, std::vector<std::vector<std::string>> homes)
        : table_(table), key_(std::move(key)), homes_(std::move(homes)) {}

    bool madeLabels() const { return made_; }

    std::string account(const std::string& text) {
        if (text.empty()) return text;
        // Without a backslash find_last_of gives npos, and npos + 1 is 0, so the whole text is the
        // name. "PC\Ana" and "ana" get the same label, and the part before the backslash is
        // dropped.
        std::string name = text.substr(text.find_last_of('\\') + 1);
        if (systemAccount(text) || systemAccount(name)) return text;
        return label(kUserKind, name, toLowerASCII(name));
    }

    // The path with its parts inside a user profile replaced; with keepLast,
    // its last part (a file) stays.
    std::string path(const std::string& text, bool keepLast) {
        // If the table lists Users under profiles, "C:\Users\ana\Docs\a.txt" has its profile at
        // index 2. The first two parts stay, ana becomes a usuário label and Docs a pasta label,
        // unless the table keeps those names; with keepLast a.txt stays as well.
        auto parts = partsOf(text);
        std::vector<std::string> segs;
        for (auto [start, len] : parts) segs.push_back(text.substr(start, len));
        std::vector<size_t> profiles = profileIndexes(segs);
        if (profiles.empty()) return text;
        std::string out;
        size_t at = 0;
        for (size_t k = 0; k < parts.size(); ++k) {
            out.append(text, at, parts[k].first - at);
            bool file = keepLast && k + 1 == parts.size();
            out += file ? segs[k] : replaced(segs, k, profiles);
            at = parts[k].first + parts[k].second;
        }
        out.append(text, at);
        return out;
    }

    // A folder-scan tree: its root is named by the volume's path, its other
    // nodes by their own names.
    void tree(FolderNode& root) {
        // Taken before the root is renamed, so that the children are judged and labelled by the
        // original path.
        std::vector<std::string> segs = segmentsOf(root.Name);
        root.Name = path(root.Name, false);
        children(root, segs);
    }

private:
    void children(FolderNode& node, std::vector<std::string>& segs) {
        for (FolderNode& child : node.Children) {
            // The loose-files and smaller-folders nodes carry no name of their own.
            if (!child.Kind.empty()) continue;
            // segs is one stack shared by the whole recursion and holds original names, so the
            // push comes before child.Name is overwritten and is undone after the subtree.
            segs.push_back(child.Name);
            std::vector<size_t> profiles = profileIndexes(segs);
            if (!profiles.empty()) child.Name = replaced(segs, segs.size() - 1, profiles);
            children(child, segs);
            segs.pop_back();
        }
    }

    // Which parts of the path are user profiles' folders: the last part of
    // every home folder the path lies in, and the part after a profiles
    // folder right under the volume. Profiles may nest; a drive is never one.
    std::vector<size_t> profileIndexes(const std::vector<std::string>& segs) const {
        std::vector<size_t> out;
        auto add = [&](size_t j) {
            if (j < segs.size() && !endsWith(segs[j], ":") && std::find(out.begin(), out.end(), j) == out.end())
                out.push_back(j);
        };
        for (const auto& home : homes_) {
            if (home.size() > segs.size()) continue;
            bool inside = true;
            for (size_t k = 0; k < home.size() && inside; ++k) inside = equalFoldASCII(home[k], segs[k]);
            if (inside) add(home.size() - 1);
        }
        // Skips a drive part, so that "C:\Users\ana" and "/Users/ana" are both tested at Users.
        size_t i = !segs.empty() && endsWith(segs[0], ":") ? 1 : 0;
        if (segs.size() > i + 1 && listed(table_.profiles, segs[i])) add(i + 1);
        // replaced takes front() as the outermost profile, so the order matters.
        std::sort(out.begin(), out.end());
        return out;
    }

    // Part k of a path whose profile folders are at `profiles` (not empty):
    // parts before the first profile stay, a profile's folder becomes an
    // account's label and a folder inside one a folder's label, except the
    // names the table keeps.
    std::string replaced(const std::vector<std::string>& segs, size_t k, const std::vector<size_t>& profiles) {
        const std::string& s = segs[k];
        // This test comes before the profile test, so a profile folder with a kept name stays too.
        if (k < profiles.front() || listed(table_.keptFolders, s)) return s;
        if (std::find(profiles.begin(), profiles.end(), k) != profiles.end())
            return systemAccount(s) ? s : label(kUserKind, s, toLowerASCII(s));
        // The whole path goes into the label, joined with "/" whatever separator the text used.
        // The same folder gets one label everywhere, while a folder named Docs in two places gives
        // two different inputs.
        std::string canonical;
        for (size_t i = 0; i <= k; ++i) {
            if (i) canonical += '/';
            canonical += segs[i];
        }
        return label(kFolderKind, s, toLowerASCII(canonical));
    }

    // A label already made stays as it is, so that a copy of a copy is the same copy.
    std::string label(std::string_view kind, const std::string& shown, const std::string& input) {
        if (isHexLabel(shown, kind)) return shown;
        made_ = true;
        // The kind is part of the message, so an account and a folder with equal text are hashed
        // as different messages. The first 4 bytes of the digest give the 8 digits isHexLabel
        // expects; a byte 0xa3 becomes "a3".
        std::string message = std::string(kind) + "\n" + input;
        Sha256Digest mac = hmacSha256(key_, bytesOf(message));
        static const char digits[] = "0123456789abcdef";
        std::string out = std::string(kind) + "-";
        for (int b = 0; b < 4; ++b) {
            out += digits[mac[static_cast<size_t>(b)] >> 4];
            out += digits[mac[static_cast<size_t>(b)] & 15];
        }
        return out;
    }

    static bool listed(const std::vector<std::string>& list, std::string_view s) {
        for (const std::string& e : list)
            if (equalFoldASCII(e, s)) return true;
        return false;
    }

    // An entry ending in "*" stands for every text that starts like it.
    bool systemAccount(std::string_view s) const {
        for (std::string_view e : table_.systemAccounts) {
            if (!endsWith(e, "*")) {
                if (equalFoldASCII(e, s)) return true;
                continue;
            }
            // "svc*" leaves the prefix "svc", which matches "SVC01" as well as "svc" itself.
            std::string_view prefix = e.substr(0, e.size() - 1);
            if (s.size() >= prefix.size() && equalFoldASCII(s.substr(0, prefix.size()), prefix)) return true;
        }
        return false;
    }

    // A reference, so the table must outlive this object.
    const PersonalTable& table_;
    std::vector<std::uint8_t> key_;
    std::vector<std::vector<std::string>> homes_;
    bool made_ = false;
};

}  // namespace

Result<PersonalTable> PersonalTable::parse(std::string_view text) {
    PersonalTable table;
    int number = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line = trimSpace(text.substr(start, end - start));
        start = end + 1;
        ++number;
        if (line.empty() || line[0] == '#') continue;
        auto fail = [&](const std::string& why) {
            return Error(qv::sprintf("tabela de dados pessoais, linha %d: %s", number, why.c_str()));
        };
        size_t blank = line.find_first_of(" \t");
        std::string word = line.substr(0, blank);
        std::string arg = blank == std::string::npos ? std::string() : trimSpace(std::string_view(line).substr(blank));
        const Word* w = nullptr;
        for (const Word& known : kWords)
            if (known.word == word) w = &known;
        if (!w) return fail("palavra desconhecida \"" + word + "\"");
        if (arg.empty()) return fail("\"" + word + "\" sem argumento");
        if (word == "profiles") table.profiles.push_back(arg);
        else if (word == "keep-folder") table.keptFolders.push_back(arg);
        else if (word == "system-account") table.systemAccounts.push_back(arg);
        else {
            auto path = parsePath(arg);
            if (!path.ok()) return fail(path.error().message());
            Action a = w->action.value_or(Action::FolderPath);
            // Counted over the Report type and not over values, so a misspelt field name is
            // refused at parse time instead of quietly matching nothing in a report.
            if (countFields<Report>(Steps(*path), a) == 0)
                return fail("o caminho \"" + arg + "\" não leva a um campo que \"" + word + "\" saiba tratar");
            if (word == "key") table.key = std::move(*path);
            else if (word == "homes") table.homes = std::move(*path);
            else table.rules.push_back({a, std::move(*path), arg});
        }
    }
    if (table.key.empty()) return Error("tabela de dados pessoais: falta a linha \"key\"");
    return table;
}

namespace {

const Result<PersonalTable>& preparedTable() {
    static const Result<PersonalTable> prepared = PersonalTable::parse(embeddedPersonalTable());
    return prepared;
}

}  // namespace

Error preparePersonalTable() { return preparedTable().error(); }

AnonymousKey randomAnonymousKey() {
    std::random_device rd;
    AnonymousKey key;
    // Each draw fills 4 bytes, lowest first: 0x11223344 gives 44, 33, 22, 11. The key's size must
    // therefore be a multiple of 4.
    for (size_t i = 0; i < key.size(); i += 4) {
        unsigned v = rd();
        for (size_t b = 0; b < 4; ++b) key[i + b] = static_cast<std::uint8_t>(v >> (8 * b));
    }
    return key;
}

Error anonymize(Report& report) {
    const auto& table = preparedTable();
    if (!table.ok()) return table.error();
    anonymize(report, *table, randomAnonymousKey);
    return {};
}

void anonymize(Report& report, const PersonalTable& table, const std::function<AnonymousKey()>& randomKey) {
    std::vector<std::uint8_t> key;
    eachText(report, table.key, [&](const Text& t) {
        // The first text that is not empty becomes the key and later ones are ignored. With a key
        // from the report, the same account gets the same label in every report that holds that
        // key text.
        if (key.empty()) key.assign(t.begin(), t.end());
    });
    const bool random = key.empty();
    if (random) {
        AnonymousKey k = randomKey();
        key.assign(k.begin(), k.end());
    }
    std::vector<std::vector<std::string>> homes;
    if (!table.homes.empty()) {
        eachText(report, table.homes, [&](const Text& t) {
            if (auto segs = segmentsOf(t); !segs.empty()) homes.push_back(std::move(segs));
        });
    }
    Anonymizer anon(table, std::move(key), std::move(homes));
    for (const PersonalTable::Rule& rule : table.rules) {
        // Called with whatever type ends the rule's path, hence the tests on V. A rule over "*"
        // can also meet members its action does not suit, and they stay untouched.
        auto apply = [&](auto& v) {
            using V = std::remove_cvref_t<decltype(v)>;
            if constexpr (std::is_same_v<V, Text>) {
                switch (rule.action) {
                    case Action::Drop: v.clear(); break;
                    case Action::Account: v = anon.account(v); break;
                    case Action::FolderPath: v = anon.path(v, false); break;
                    case Action::FilePath: v = anon.path(v, true); break;
                    case Action::FolderTree: break;
                }
            } else if constexpr (std::is_same_v<V, List<Text>>) {
                // A null list stays null; only a list that is present is emptied.
                if (rule.action == Action::Drop && !v.isNull()) v.setEmpty();
                if (rule.action == Action::Account)
                    for (Text& t : v) t = anon.account(t);
            } else if constexpr (std::is_same_v<V, std::optional<FolderNode>>) {
                if (rule.action == Action::FolderTree && v) anon.tree(*v);
            }
        };
        walkValue(report, Steps(rule.path), apply);
    }
    report.Tool.Anonymous = true;
    // Labels from a random key do not match those of another run, so the note is added only when
    // such labels were made.
    if (random && anon.madeLabels()) report.Notes.emplace_back(kRandomLabelsNote);
}

}  // namespace qv
