/*
 * Checks how uninstall keys in the registry become the list of installed programs, with an
 * in-memory registry in place of the machine's. Each test fills a fake registry through entry,
 * then either reads one key with uninstallEntry or runs the whole collector through collect. The
 * first two tests settle which keys count as programs and how their values are read. The others
 * check merging, sorting, scopes, denied keys and large input. Keys and denials have to be set up
 * before the call, because the report is built within it.
 */
#include "collectors/software.h"

#include <gtest/gtest.h>

#include "collectors/recorded.h"
#include "support/fake_registry.h"

namespace qv {
namespace {

using namespace qv::testing;

// Relative to a root: the tests use the same path under LocalMachine and under CurrentUser for
// per-user installs.
constexpr const char* kMachine = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// Where 64-bit Windows keeps the entries of 32-bit installers, so one program can be registered
// here and under kMachine.
constexpr const char* kMachine32 = "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// One registry value with its name, so that a whole entry can be written as a brace list in a test
// table.
struct Value {
    const char* name;
    RegValue value;
};

// Adds the key itself first, then its values, all under source\key. The values come in as a copy,
// so a const test table stays intact while this function moves from its own list.
void entry(FakeRegistry& reg, RegRoot root, const char* source, const std::string& key, std::vector<Value> values) {
    reg.addKey(root, std::string(source) + "\\" + key);
    for (Value& v : values) reg.set(root, std::string(source) + "\\" + key, v.name, std::move(v.value));
}

RegValue text(const char* s) { return RegValue::ofString(s); }

// Uses EXPECT, not ASSERT, because a fatal assertion can't return from a function that has a
// result. Only fits tests where the collector must succeed.
Report collect(FakeRegistry& reg) {
    Report r = freshReport();
    Error err = WindowsSoftwareCollector(reg).Collect(noDeadline(), r);
    EXPECT_FALSE(err) << err.message();
    return r;
}

// uninstallEntry answers whether the key is a program and fills its last argument. Here only the
// answer counts; the fields are checked in FieldsAndDates.
TEST(UninstallEntry, WhatCountsAsAProgram) {
    struct Case {
        const char* what;
        std::vector<Value> values;
        bool program;
    };
    // The value's type matters as much as its content: SystemComponent hides an entry as DWORD 1
    // but not as the text "1", and a name stored as raw bytes is no name. An empty ParentKeyName
    // is no parent, and release types match in any case, as HOTFIX shows.
    const Case cases[] = {
        {"name only", {{"DisplayName", text("Editor")}}, true},
        {"blank name", {{"DisplayName", text("   ")}}, false},
        {"no name", {{"DisplayVersion", text("1.0")}}, false},
        {"name as raw bytes", {{"DisplayName", RegValue::ofBinary({'A', 0, 'B', 0})}}, false},
        {"system component", {{"DisplayName", text("Runtime")}, {"SystemComponent", RegValue::ofDword(1)}}, false},
        {"not a system component", {{"DisplayName", text("Runtime")}, {"SystemComponent", RegValue::ofDword(0)}}, true},
        {"component flag as text", {{"DisplayName", text("Runtime")}, {"SystemComponent", text("1")}}, true},
        {"child of another entry", {{"DisplayName", text("KB1")}, {"ParentKeyName", text("Office")}}, false},
        {"empty parent", {{"DisplayName", text("KB1")}, {"ParentKeyName", text("")}}, true},
        {"security update", {{"DisplayName", text("KB2")}, {"ReleaseType", text("Security Update")}}, false},
        {"hotfix", {{"DisplayName", text("KB3")}, {"ReleaseType", text("HOTFIX")}}, false},
        {"other release type", {{"DisplayName", text("Beta")}, {"ReleaseType", text("Preview")}}, true},
    };
    for (const Case& c : cases) {
        // A new registry for each case, since they share the key "k" and values left from the case
        // before would change the answer.
        FakeRegistry reg;
        entry(reg, RegRoot::LocalMachine, kMachine, "k", c.values);
        InstalledProgram p;
        EXPECT_EQ(uninstallEntry(reg, RegRoot::LocalMachine, std::string(kMachine) + "\\k", p), c.program) << c.what;
    }
}

TEST(UninstallEntry, FieldsAndDates) {
    struct Case { const char* date; const char* want; };
    // Eight characters are cut 4-2-2 and joined with hyphens: "2023-1-5" has eight, so it splits
    // into "2023", "-1" and "-5" and gives "2023--1--5". "2023115" has seven and gives an empty
    // date.
    const Case dates[] = {{"20230115", "2023-01-15"}, {"2023115", ""}, {"2023-1-5", "2023--1--5"}, {"", ""}};
    for (const Case& c : dates) {
        FakeRegistry reg;
        entry(reg, RegRoot::LocalMachine, kMachine, "k",
              {{"DisplayName", text(" Planilha ")}, {"DisplayVersion", text(" 2.1 ")},
               {"Publisher", RegValue{RegType::ExpandString, " Fulano Ltda ", 0, {}, {}}},
               {"InstallDate", text(c.date)}, {"EstimatedSize", RegValue::ofDword(2048)}});
        InstalledProgram p;
        ASSERT_TRUE(uninstallEntry(reg, RegRoot::LocalMachine, std::string(kMachine) + "\\k", p));
        EXPECT_EQ(p.Name, "Planilha");
        EXPECT_EQ(p.Version, "2.1");
        EXPECT_EQ(p.Publisher, "Fulano Ltda");
        EXPECT_EQ(p.InstallDate, c.want) << c.date;
        // EstimatedSize is in KiB: 2048 * 1024 = 2097152 bytes.
        EXPECT_EQ(p.SizeBytes, 2097152u);
    }
    FakeRegistry reg;
    // Values of the wrong type don't reject the entry, they only leave their own field empty. The
    // name is good text, so the key still counts.
    entry(reg, RegRoot::LocalMachine, kMachine, "k",
          {{"DisplayName", text("X")}, {"EstimatedSize", text("2048")}, {"DisplayVersion", RegValue::ofDword(3)}});
    InstalledProgram p;
    ASSERT_TRUE(uninstallEntry(reg, RegRoot::LocalMachine, std::string(kMachine) + "\\k", p));
    EXPECT_EQ(p.SizeBytes, 0u) << "a size of the wrong type counts as absent";
    EXPECT_EQ(p.Version, "");
}

// Seven entries give four programs. The two {A} keys agree in name and version and merge, {B} has
// another version and stays, the two "planilha" keys differ only in case, accents included, and
// "negado" can't be opened.
TEST(WindowsSoftwareCollector, EachProgramOnceSortedWithItsScope) {
    FakeRegistry reg;
    entry(reg, RegRoot::LocalMachine, kMachine, "{A}", {{"DisplayName", text("Zeta Player")}, {"DisplayVersion", text("3")}});
    entry(reg, RegRoot::LocalMachine, kMachine32, "{A}", {{"DisplayName", text("Zeta Player")}, {"DisplayVersion", text("3")}});
    entry(reg, RegRoot::LocalMachine, kMachine32, "{B}", {{"DisplayName", text("Zeta Player")}, {"DisplayVersion", text("2")}});
    entry(reg, RegRoot::LocalMachine, kMachine, "planilha", {{"DisplayName", text("Planilha Fácil")}, {"DisplayVersion", text("1.0")}});
    entry(reg, RegRoot::CurrentUser, kMachine, "planilha", {{"DisplayName", text("PLANILHA FÁCIL")}, {"DisplayVersion", text("1.0")}});
    entry(reg, RegRoot::CurrentUser, kMachine, "app", {{"DisplayName", text("app do usuário")}});
    entry(reg, RegRoot::LocalMachine, kMachine, "negado", {{"DisplayName", text("Negado")}});
    // Denied after it was filled, so the key is there but can't be read. The collector passes over
    // it without an error and still lists the rest.
    reg.deny(RegRoot::LocalMachine, std::string(kMachine) + "\\negado", "Acesso negado.");
    Report r = collect(reg);
    const SoftwareSection& s = r.Software;
    ASSERT_EQ(s.Programs.size(), 4u);
    // Sorting ignores case: by plain bytes the lower-case "a" would come after "P" and "Z".
    EXPECT_EQ(s.Programs[0].Name, "app do usuário");
    EXPECT_EQ(s.Programs[0].Scope, "usuário atual");
    EXPECT_EQ(s.Programs[1].Name, "Planilha Fácil");
    EXPECT_EQ(s.Programs[1].Scope, "todos os usuários") << "the machine's entry comes first";
    EXPECT_EQ(s.Programs[2].Name, "Zeta Player");
    EXPECT_EQ(s.Programs[3].Name, "Zeta Player");
    // Both versions have to be there, but their order among equal names is left open.
    EXPECT_NE(s.Programs[2].Version, s.Programs[3].Version);
    EXPECT_EQ(s.Status, "");
    EXPECT_EQ(s.Source, "registro (chaves Uninstall, 64 e 32 bits, máquina e usuário atual)");
    EXPECT_EQ(s.Note, "Aplicativos da Microsoft Store e componentes do Windows não entram na lista.");
}

// The machine key is denied and the other places don't exist. Neither is an error, and the list
// ends up empty but not null.
TEST(WindowsSoftwareCollector, NothingReadableGivesAnEmptyListAndNoStatus) {
    FakeRegistry reg;
    reg.deny(RegRoot::LocalMachine, kMachine, "Acesso negado.");
    Report r = collect(reg);
    EXPECT_EQ(r.Software.Status, "");
    EXPECT_TRUE(r.Software.Programs.empty());
    EXPECT_FALSE(r.Software.Programs.isNull());
}

TEST(WindowsSoftwareCollector, ManyEntriesAndHugeNames) {
    FakeRegistry reg;
    // Names run against the order of insertion: i = 0 gives "Programa 9999" and i = 9999 gives
    // "Programa 0", so the first result shows that the list was sorted.
    for (int i = 0; i < 10000; ++i)
        entry(reg, RegRoot::LocalMachine, kMachine, "p" + std::to_string(i),
              {{"DisplayName", RegValue::ofString("Programa " + std::to_string(9999 - i))}});
    // A name of 1048576 characters must come through uncut. Its "x" sorts after "Programa", which
    // puts it last.
    entry(reg, RegRoot::CurrentUser, kMachine, "grande", {{"DisplayName", RegValue::ofString(std::string(1 << 20, 'x'))}});
    Report r = collect(reg);
    ASSERT_EQ(r.Software.Programs.size(), 10001u);
    EXPECT_EQ(r.Software.Programs[0].Name, "Programa 0");
    EXPECT_EQ(r.Software.Programs.back().Name.size(), 1u << 20);
}

}  // namespace
}  // namespace qv
