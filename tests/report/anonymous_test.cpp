/*
 * Makes anonymous copies of reports and checks which fields are emptied, which names turn into
 * labels and which facts stay. The rules come from a text table that PersonalTable::parse reads;
 * anonymize applies them to a Report in place and takes a callback that supplies a random key. The
 * tests load a fixture, anonymize it or a copy, and compare fields, folder trees or JSON text.
 * Labels must follow the report's HostID when it has one and the callback's key when it has none,
 * which is why the tests pass differing fixed keys.
 */
#include "report/anonymous.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <regex>
#include <set>

#include "base/file.h"
#include "base/text.h"
#include "model/json.h"

namespace qv {
namespace {

// When the file cannot be read, an empty JSON object is parsed instead. The missing fixture then
// shows as a failed expectation here, not as a dereference of a failed result.
Report load(const std::string& name) {
    auto text = readFile(std::string(QUORVEX_TEST_DATA) + "/" + name);
    EXPECT_TRUE(text.ok()) << name;
    Report r = NewReport(kToolName, kToolVersion);
    EXPECT_FALSE(fromJSON(text.ok() ? *text : "{}", r)) << name;
    return r;
}

// Parses the table on the first call and shares that one object for the rest of the run, so the
// reference stays valid across tests. A parse failure is reported in the test that happens to call
// first and leaves an empty table for the others.
const PersonalTable& shipped() {
    static const PersonalTable table = [] {
        auto t = PersonalTable::parse(embeddedPersonalTable());
        EXPECT_TRUE(t.ok()) << t.error().message();
        return t.ok() ? *t : PersonalTable{};
    }();
    return table;
}

// Different values of b give different keys, so a test can tell whether the callback's key had any
// effect on the labels.
AnonymousKey fixedKey(std::uint8_t b) {
    AnonymousKey k;
    k.fill(b);
    return k;
}

// A copy made with the shipped table; a random key, when one is needed, is
// all bytes b.
std::string copyOf(Report r, std::uint8_t b = 7) {
    // r was passed by value, so the caller's report keeps its personal data and can still serve as
    // the original.
    anonymize(r, shipped(), [b] { return fixedKey(b); });
    auto json = toJSON(r, true);
    EXPECT_TRUE(json.ok());
    return json.ok() ? *json : "";
}

// Returns the distinct tokens in sorted order. Matching ignores case but the spelling is kept, so
// "qxab1 qxab1 QXab1" gives two entries, "QXab1" and "qxab1". A token whose case was changed on
// the way to the copy is thus still found.
std::vector<std::string> tokensOf(const std::string& text) {
    std::set<std::string> found;
    static const std::regex token("qx[a-z0-9]+", std::regex::icase);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), token); it != std::sregex_iterator(); ++it)
        found.insert(it->str());
    return {found.begin(), found.end()};
}

// Every name in a folder tree, depth first, with its size.
void treeOf(const FolderNode& n, std::vector<std::pair<std::string, u64>>& out) {
    // The parent goes in before its children, so two trees of the same shape give lists in which
    // equal indexes mean the same folder.
    out.emplace_back(n.Name, n.Size);
    for (const FolderNode& c : n.Children) treeOf(c, out);
}

TEST(PersonalTable, TheShippedTableNamesRealFields) {
    EXPECT_FALSE(preparePersonalTable());
    // A lower bound leaves room for new rules while still catching a table that was cut short.
    EXPECT_GE(shipped().rules.size(), 20u);
}

TEST(PersonalTable, RefusesWhatItCannotFollow) {
    struct Case { const char* text; const char* why; };
    // Here why is a piece of the message expected. The same message covers a path that leads
    // nowhere, such as the misspelt hostnome, and a path to a field of the wrong kind, such as
    // folder-tree on the text field hostname or key on a number.
    const Case cases[] = {
        {"drop system.hostname\n", "falta a linha \"key\""},
        {"key system.hostId\nerase system.hostname\n", "linha 2: palavra desconhecida \"erase\""},
        {"key system.hostId\ndrop\n", "\"drop\" sem argumento"},
        {"key system.hostId\ndrop system..hostname\n", "caminho malformado"},
        {"key system.hostId\ndrop system.hostnome\n", "não leva a um campo"},
        {"key system.hostId\ndrop users[].name\n", "não leva a um campo"},
        {"key system.hostId\nfolder-tree system.hostname\n", "não leva a um campo"},
        {"key system.hostId\nfile-path network.interfaces[].ipv4\n", "não leva a um campo"},
        {"key memory.totalBytes\n", "não leva a um campo"},
    };
    for (const Case& c : cases) {
        auto t = PersonalTable::parse(c.text);
        ASSERT_FALSE(t.ok()) << c.text;
        EXPECT_NE(t.error().message().find(c.why), std::string::npos) << t.error().message();
    }
    // Accepts a comment, CRLF line ends, extra blanks, an empty line and * in a path. The key line
    // is not counted as a rule, so key, drop and account give a size of 2.
    auto ok = PersonalTable::parse("# comment\r\n  key  system.hostId \r\n\ndrop processes.*[].users\naccount *.user\n");
    ASSERT_TRUE(ok.ok()) << ok.error().message();
    EXPECT_EQ(ok->rules.size(), 2u);
}

// Tokens planted in every personal field of a full report, nested ones and
// folder names included; none may survive anywhere in the copy.
TEST(Anonymize, LeavesNoTokenOfTheIdentifierFixture) {
    const Report original = load("report/identifier.json");
    auto plain = toJSON(original, true);
    ASSERT_TRUE(plain.ok());
    // Guards against a hollow pass: if the fixture lost its tokens, finding none in the copy would
    // prove nothing.
    ASSERT_GE(tokensOf(*plain).size(), 30u);
    const std::string copy = copyOf(original);
    EXPECT_EQ(tokensOf(copy), std::vector<std::string>{});

    // Repeats the work on a Report, since copyOf returns only text, so that members can be
    // compared one by one with the original.
    Report r = original;
    anonymize(r, shipped(), [] { return fixedKey(1); });
    EXPECT_TRUE(r.Tool.Anonymous);
    EXPECT_NE(copy.find(R"("anonymous": true)"), std::string::npos);
    // The facts stay: the hardware, the programs and every size of the folder tree.
    EXPECT_EQ(r.CPU.Model, original.CPU.Model);
    EXPECT_EQ(r.Memory.TotalBytes, original.Memory.TotalBytes);
    EXPECT_EQ(r.Storage.Disks[0].Model, original.Storage.Disks[0].Model);
    EXPECT_EQ(r.Processes.CPUNow[1].Exe, original.Processes.CPUNow[1].Exe);
    EXPECT_EQ(r.Software.Programs.size(), original.Software.Programs.size());
    EXPECT_EQ(r.Network.Interfaces[0].Name, original.Network.Interfaces[0].Name);
    EXPECT_EQ(r.Users.Accounts.size(), original.Users.Accounts.size());
    std::vector<std::pair<std::string, u64>> before, after;
    treeOf(*original.Folders.Roots[0].Tree, before);
    treeOf(*r.Folders.Roots[0].Tree, after);
    ASSERT_EQ(after.size(), before.size());
    // The message uses the name from the original, because the copy may hold only a label at that
    // index.
    for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].second, before[i].second) << before[i].first;
    // Emptied, not left with a marker a reader could take for a value.
    EXPECT_EQ(r.Board.SystemSerial, "");
    EXPECT_EQ(r.System.HostID, "");
    EXPECT_TRUE(r.Network.Interfaces[0].IPv4.empty());
    // Empty and null are different states of this list: the copy must have a list with nothing in
    // it, not lose the list.
    EXPECT_FALSE(r.Network.Interfaces[0].IPv4.isNull());
    // The machine identifier is there, so no note about random labels.
    EXPECT_EQ(r.Notes.size(), original.Notes.size());
}

// Where each field of the shared vectors lives in a report.
struct VectorField {
    // put writes a vector's input into a new report and appends the list element where the field
    // sits in a list. get reads element 0 back, so it is valid only after put.
    std::function<void(Report&, const std::string&)> put;
    std::function<std::string(const Report&)> get;
};
// The keys are the paths as spelled in the first column of labels.tsv. A path used there without
// an entry here stops the test.
const std::map<std::string, VectorField> kVectorFields = {
    {"system.user", {[](Report& r, const std::string& v) { r.System.User = v; }, [](const Report& r) { return r.System.User; }}},
    {"users.accounts[].name",
     {[](Report& r, const std::string& v) { r.Users.Accounts.push_back(UserAccount{.Name = v}); },
      [](const Report& r) { return r.Users.Accounts[0].Name; }}},
    {"users.accounts[].homeDir",
     {[](Report& r, const std::string& v) { r.Users.Accounts.push_back(UserAccount{.HomeDir = v}); },
      [](const Report& r) { return r.Users.Accounts[0].HomeDir; }}},
    {"folders.hints[].path",
     {[](Report& r, const std::string& v) { r.Folders.Hints.push_back(FolderHint{v, "", "", 1}); },
      [](const Report& r) { return r.Folders.Hints[0].Path; }}},
    {"processes.cpuNow[].path",
     {[](Report& r, const std::string& v) { r.Processes.CPUNow.push_back(ProgramUsage{.Path = v}); },
      [](const Report& r) { return r.Processes.CPUNow[0].Path; }}},
};

// The same cases the page's test checks, with labels worked out apart from
// either implementation.
TEST(Anonymize, MakesTheLabelsOfTheSharedVectors) {
    auto text = readFile(std::string(QUORVEX_TEST_DATA) + "/anonymous/labels.tsv");
    ASSERT_TRUE(text.ok());
    int seen = 0;
    size_t at = 0;
    while (at < text->size()) {
        size_t end = text->find('\n', at);
        // The last line may lack a line end. end then becomes the size, at moves one past it, and
        // the loop stops.
        if (end == std::string::npos) end = text->size();
        const std::string line = text->substr(at, end - at);
        at = end + 1;
        if (line.empty() || line[0] == '#') continue;
        // Without any tab t1 is npos, and t1 + 1 wraps to 0. The second search then starts at the
        // front and finds nothing either, so the check on t2 catches both a missing first tab and
        // a missing second one.
        const size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
        ASSERT_NE(t2, std::string::npos) << line;
        // For a line "a", tab, "b", tab, "c", t1 is 1 and t2 is 3: field is 1 character from 0, in
        // is 3 - 1 - 1 = 1 character from 2, and want is the rest from 4.
        const std::string field = line.substr(0, t1), in = line.substr(t1 + 1, t2 - t1 - 1), want = line.substr(t2 + 1);
        auto slot = kVectorFields.find(field);
        ASSERT_NE(slot, kVectorFields.end()) << "campo sem caso no teste: " << field;
        // A new report for each line keeps the index 0 read by get on the element that this line
        // added.
        Report r = NewReport(kToolName, kToolVersion);
        // The expected labels depend on this identifier, so changing it means working out the
        // labels in the file again.
        r.System.HostID = "4c4c4544-0042-3510-8052-b4c04f4e3532";
        slot->second.put(r, in);
        anonymize(r, shipped(), [] { return fixedKey(0); });
        const std::string got = slot->second.get(r);
        EXPECT_EQ(got, want) << field << " " << in;
        ++seen;
    }
    // A file that is empty or holds only comments would otherwise pass without a single
    // comparison.
    EXPECT_GE(seen, 10);
}

// Engineers comparing two folder scans of one machine need the same labels
// in both copies, and different names must keep different labels.
TEST(Anonymize, LabelsHoldAcrossCopiesOfOneMachineAndOnlyThere) {
    Report first = load("report/identifier.json");
    Report later = first;
    // later stands for a second scan of the same machine: a new time and one folder 5000000000
    // bytes larger, neither of which may alter a label.
    later.System.CollectedAt = "2026-06-01T10:00:00-03:00";
    later.Folders.Roots[0].Tree->Children[0].Children[0].Size += 5000000000;
    Report other = first;
    other.System.HostID = "another-machine";
    // The three keys differ on purpose. If first and later agree in spite of keys 1 and 2, their
    // labels cannot come from the callback.
    anonymize(first, shipped(), [] { return fixedKey(1); });
    anonymize(later, shipped(), [] { return fixedKey(2); });
    anonymize(other, shipped(), [] { return fixedKey(3); });
    std::vector<std::pair<std::string, u64>> a, b, c;
    treeOf(*first.Folders.Roots[0].Tree, a);
    treeOf(*later.Folders.Roots[0].Tree, b);
    treeOf(*other.Folders.Roots[0].Tree, c);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].first, b[i].first);
    EXPECT_EQ(first.Users.Accounts[0].Name, later.Users.Accounts[0].Name);
    EXPECT_NE(first.Users.Accounts[0].Name, other.Users.Accounts[0].Name);

    // C:\Users: the account's profile, a removed account's profile, Public.
    const FolderNode& users = first.Folders.Roots[0].Tree->Children[0];
    const std::string account = first.Users.Accounts[0].Name;
    // A label is a word for the kind of name plus eight lower-case hex digits, such as
    // usuário-0a1b2c3d. regex_match demands the whole string, so a remnant of the real name beside
    // the label fails.
    static const std::regex userLabel("usuário-[0-9a-f]{8}"), folderLabel("pasta-[0-9a-f]{8}");
    EXPECT_TRUE(std::regex_match(account, userLabel)) << account;
    // One person gets one label wherever the name occurs: the profile folder, System.User, the
    // home path and the process owner. Readers of the copy can still connect these entries without
    // knowing the name.
    EXPECT_EQ(users.Children[0].Name, account);
    EXPECT_EQ(first.System.User, account);
    EXPECT_EQ(first.Users.Accounts[0].HomeDir, "C:\\Users\\" + account);
    EXPECT_EQ(first.Processes.CPUNow[0].Users[0], account);
    EXPECT_TRUE(std::regex_match(users.Children[1].Name, userLabel)) << users.Children[1].Name;
    // Public names no person and stays as it is, but the folder inside it is labelled.
    EXPECT_EQ(users.Children[2].Name, "Public");
    EXPECT_TRUE(std::regex_match(users.Children[2].Children[0].Name, folderLabel));
    const FolderNode& docs = users.Children[0].Children[1];
    // Standard folder names such as Documents stay readable inside a labelled profile; the names
    // below it do not.
    EXPECT_EQ(docs.Name, "Documents");
    EXPECT_TRUE(std::regex_match(docs.Children[0].Name, folderLabel));
    EXPECT_NE(docs.Children[0].Name, docs.Children[0].Children[0].Name);
    EXPECT_EQ(docs.Children[1].Kind, "files");
    // A profile outside C:\Users, known from its account's home folder.
    const FolderNode& perfis = first.Folders.Roots[1].Tree->Children[0];
    EXPECT_EQ(perfis.Name, "Perfis");
    EXPECT_EQ(perfis.Children[0].Name, first.Users.Accounts[1].Name);
    EXPECT_EQ(perfis.Children[0].Children[0].Name, "Downloads");
    // Jogos lies outside the profile on this root, so its name is kept, as is that of Perfis.
    EXPECT_EQ(first.Folders.Roots[1].Tree->Children[1].Name, "Jogos");
    // In a path only the account's part is replaced, and by the same label that the folder tree
    // shows, so hint and tree still match.
    EXPECT_EQ(first.Folders.Hints[2].Path, "D:\\Perfis\\" + first.Users.Accounts[1].Name + "\\Downloads");
    // The system's own accounts keep their names.
    EXPECT_EQ(first.Users.Accounts[4].Name, "SYSTEM");
    EXPECT_EQ(first.Users.Accounts[4].HomeDir, "C:\\Windows\\system32\\config\\systemprofile");
}

TEST(Anonymize, WithoutAMachineIdentifierTheLabelsAreRandomAndTheCopySaysSo) {
    Report r = load("report/identifier.json");
    r.System.HostID = "";
    Report a = r, b = r;
    anonymize(a, shipped(), [] { return fixedKey(1); });
    anonymize(b, shipped(), [] { return fixedKey(2); });
    // Without a HostID the callback's key decides, so keys 1 and 2 give one person two labels, and
    // such copies cannot be matched by name.
    EXPECT_NE(a.Users.Accounts[0].Name, b.Users.Accounts[0].Name);
    ASSERT_EQ(a.Notes.size(), r.Notes.size() + 1);
    EXPECT_EQ(a.Notes.back(), kRandomLabelsNote);

    // Nothing to label: nothing to say.
    Report bare = NewReport(kToolName, kToolVersion);
    // A host name is emptied, not labelled. No key is needed for that, so the note stays away
    // although this report was given no identifier.
    bare.System.Hostname = "PC";
    anonymize(bare, shipped(), [] { return fixedKey(1); });
    EXPECT_TRUE(bare.Notes.empty());
    EXPECT_EQ(bare.System.Hostname, "");
}

// A copy of a copy (from -render of an anonymous JSON, or the page's button
// on an anonymous page) has no machine identifier left; its labels stay.
TEST(Anonymize, ACopyOfACopyIsTheSameCopy) {
    Report r = load("report/identifier.json");
    anonymize(r, shipped(), [] { return fixedKey(1); });
    auto once = toJSON(r, true);
    // The new key 9 would change any label made afresh. Equal JSON therefore shows that existing
    // labels were recognised and kept, and that no second note was added.
    anonymize(r, shipped(), [] { return fixedKey(9); });
    auto twice = toJSON(r, true);
    ASSERT_TRUE(once.ok() && twice.ok());
    EXPECT_EQ(*twice, *once);
}

}  // namespace
}  // namespace qv
