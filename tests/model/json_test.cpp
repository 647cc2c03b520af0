/*
 * Pins the JSON form of a report in both directions. Writing is checked by looking for exact
 * fragments in the compact text, so member order, null against [] and number format all count.
 * Reading starts from a default report and lays the document over it, which is why the tests look
 * at what stays untouched as well as at what changes. Round trips tie the two together, and
 * malformed or deeply nested input must come back as an error.
 */
#include "model/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/file.h"
#include "support/fill.h"
#include "support/level_print.h"

namespace qv {
namespace {

std::string compact(const Report& r) {
    auto j = toJSON(r, false);
    EXPECT_TRUE(j.ok()) << j.error().message();
    return j.value();
}

bool has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// Some lists start as null and others as [], and the two must not be swapped. Counts not yet known
// are written as -1, so that they differ from a real 0.
TEST(ReportJSON, DefaultReportCarriesStatusTextsCountsAndListKinds) {
    std::string j = compact(NewReport("quorvex", "0.5.1"));
    EXPECT_TRUE(has(j, R"({"tool":{"name":"quorvex","version":"0.5.1"},"summary":{"hostname":"")")) << j.substr(0, 80);
    EXPECT_TRUE(has(j, R"("storage":{"disks":null,"disksStatus":"não coletado nesta versão","partitions":null})"));
    EXPECT_TRUE(has(j, R"("sataPortsTotal":-1,"sataPortsUsed":-1,"nvmeControllers":-1)"));
    EXPECT_TRUE(has(j, R"("flags":null)"));
    EXPECT_TRUE(has(j, R"("gpu":{"gpus":null,"status":"não coletado nesta versão"})"));
    EXPECT_TRUE(has(j, R"("folders":{"status":"não solicitada","partial":false,"partialReason":"","durationSeconds":0,"roots":[],"hints":[],"note":""})"));
    EXPECT_TRUE(has(j, R"("stress":{"status":"não solicitado")"));
    EXPECT_TRUE(has(j, R"("users":{"accounts":[],"status":""})"));
    EXPECT_TRUE(j.ends_with(R"("notes":[],"diagnostics":[]})"));
}

TEST(ReportJSON, OmittedAndNullableMembers) {
    Report r = NewReport("quorvex", "0.5.1");
    // An empty mode is left out altogether: the default report's tool object ends right after the
    // version.
    r.Tool.Mode = "usado";
    PhysicalDisk worn, unknown;
    // Zero wear is a real reading and must be written as 0; only the disk with no value set gives
    // null.
    worn.WearPercent = 0;
    r.Storage.Disks.push_back(worn);
    r.Storage.Disks.push_back(unknown);
    FolderRoot root;
    root.Path = "C:\\";
    // The values go to n, s, f, k and c in that order, and k and c are omitted when empty. The
    // children add up to the parent: 6 + 4 = 10 bytes, 1 + 1 = 2 files.
    FolderNode tree{"C:\\", 10, 2, "", {}};
    tree.Children.push_back(FolderNode{"Windows", 6, 1, "", {}});
    tree.Children.push_back(FolderNode{"(arquivos)", 4, 1, "files", {}});
    root.Tree = tree;
    r.Folders.Roots.push_back(root);
    r.Folders.Roots.push_back(FolderRoot{});
    std::string j = compact(r);
    EXPECT_TRUE(has(j, R"("tool":{"name":"quorvex","version":"0.5.1","mode":"usado"})"));
    EXPECT_TRUE(has(j, R"("wearPercent":0,)"));
    EXPECT_TRUE(has(j, R"("wearPercent":null,)"));
    // The J delimiter is needed because the text (arquivos)" would end a plain raw string early.
    EXPECT_TRUE(has(j, R"J("tree":{"n":"C:\\","s":10,"f":2,"c":[{"n":"Windows","s":6,"f":1},{"n":"(arquivos)","s":4,"f":1,"k":"files"}]})J"));
    EXPECT_TRUE(has(j, R"("tree":null})"));
}

TEST(ReportJSON, TextsAreSafeInsideAScriptElement) {
    Report r = NewReport("quorvex", "0.5.1");
    // Mixes markup, JSON escapes, a control byte, the line separators U+2028 and U+2029 in UTF-8,
    // and a lone 0xFF. That last byte is not valid UTF-8 and must come out as U+FFFD.
    r.System.Hostname = std::string("</script><b>&\"\\\n\t\x01 ação \xE2\x80\xA8\xE2\x80\xA9 \xFF");
    std::string j = compact(r);
    EXPECT_TRUE(has(j, R"("hostname":"\u003c/script\u003e\u003cb\u003e\u0026\"\\\n\t\u0001 ação \u2028\u2029 \ufffd")")) << j;
    EXPECT_FALSE(has(j, "<"));
    EXPECT_FALSE(has(j, ">"));
}

// The switch to exponents falls where JavaScript has it: 1e20 is written out in digits and 1e21 is
// not, 0.000001 stays plain and 1e-7 does not. Exponents carry no padding zeros.
TEST(ReportJSON, FloatsUseTheShortestRoundTripForm) {
    struct Case { double v; const char* want; };
    const Case cases[] = {
        {100.0, "100"}, {0.1, "0.1"}, {-2.5, "-2.5"}, {1e-7, "1e-7"}, {1e21, "1e+21"},
        {123456789.5, "123456789.5"}, {1e20, "100000000000000000000"}, {0.000001, "0.000001"},
        {1.5e-10, "1.5e-10"},
    };
    for (const Case& c : cases) {
        Report r = NewReport("q", "v");
        r.CPU.BaseMHz = c.v;
        // The comma closes the number; without it, a longer value such as 0.12 would pass for 0.1.
        EXPECT_TRUE(has(compact(r), std::string("\"baseMHz\":") + c.want + ",")) << c.want;
    }
}

// JSON has no way to write NaN or infinity, so the whole conversion fails instead of giving text
// that parsers reject.
TEST(ReportJSON, NonFiniteFloatIsRefused) {
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        Report r = NewReport("q", "v");
        r.Stress.MaxTempC = bad;
        auto j = toJSON(r, true);
        ASSERT_FALSE(j.ok());
        EXPECT_FALSE(j.error().message().empty());
    }
}

TEST(ReportJSON, IndentedFormUsesTwoBlanksAndCompactEmptyContainers) {
    auto j = toJSON(NewReport("quorvex", "0.5.1"), true);
    ASSERT_TRUE(j.ok());
    EXPECT_TRUE(j->starts_with("{\n  \"tool\": {\n    \"name\": \"quorvex\",\n    \"version\": \"0.5.1\"\n  },\n"));
    EXPECT_TRUE(has(*j, "\n  \"notes\": [],\n  \"diagnostics\": []\n}"));
    EXPECT_FALSE(j->ends_with("\n"));
}

// Compares texts, not structs. The second report starts from defaults, so a filled field that the
// reader drops shows up as its default in the second text.
TEST(ReportJSON, EveryFieldSurvivesARoundTrip) {
    Report full = testing::fullReport();
    for (bool indent : {false, true}) {
        std::string first = toJSON(full, indent).value();
        Report back = NewReport("quorvex", "0.5.1");
        Error err = fromJSON(first, back);
        ASSERT_FALSE(err) << err.message();
        EXPECT_EQ(toJSON(back, indent).value(), first);
    }
}

// A report written by an earlier run (-json) is read and written again
// unchanged, level words included: the page, -render and the comparison all
// take these bytes as they stand.
TEST(ReportJSON, StoredReportRoundTripsByteForByte) {
    // The macro has to be a string literal, since it is joined to the path at compile time.
    auto stored = readFile(QUORVEX_TEST_DATA "/report/full.json");
    ASSERT_TRUE(stored.ok()) << stored.error().message();
    Report r = NewReport("quorvex", "0.5.1");
    Error err = fromJSON(*stored, r);
    ASSERT_FALSE(err) << err.message();
    ASSERT_EQ(r.Upgrades.Items.size(), 4u);
    EXPECT_EQ(r.Upgrades.Items[3].Level, Level::Limited);
    EXPECT_EQ(r.License.Level, Level::Ok);
    EXPECT_EQ(r.Stress.Level, Level::None);
    // The stored file must therefore be in the indented form with no newline at the end; an editor
    // that adds one breaks this test.
    EXPECT_EQ(toJSON(r, true).value(), *stored);
}

// Level::None travels as an empty string and is not omitted, so each level has a word to be read
// back from.
TEST(ReportJSON, LevelsTravelAsTheirWords) {
    struct Case { Level level; const char* word; };
    const Case cases[] = {{Level::None, ""},         {Level::Ok, "ok"},           {Level::Fix, "fix"},
                          {Level::Warn, "warn"},     {Level::No, "no"},           {Level::Unknown, "unknown"},
                          {Level::Limited, "limited"}};
    for (const Case& c : cases) {
        Report r = NewReport("quorvex", "0.5.1");
        r.Purchase.Level = c.level;
        r.Windows11.Checks.push_back(Check{"TPM 2.0", "", "", c.level, ""});
        const std::string j = compact(r);
        EXPECT_TRUE(has(j, std::string(R"("purchase":{"level":")") + c.word + "\"")) << c.word;
        // Starting at "found" ties the match to the check's own level, as other objects have a
        // level member too.
        EXPECT_TRUE(has(j, std::string(R"("found":"","level":")") + c.word + "\"")) << c.word;
        Report back = NewReport("quorvex", "0.5.1");
        ASSERT_FALSE(fromJSON(j, back)) << c.word;
        EXPECT_EQ(back.Purchase.Level, c.level) << c.word;
        ASSERT_EQ(back.Windows11.Checks.size(), 1u);
        EXPECT_EQ(back.Windows11.Checks[0].Level, c.level) << c.word;
    }
}

// The page compares the words exactly, so a word read in another case or one
// from a later version is no known level: it reads as "could not be
// determined", which is also how the page shows a word it does not know.
TEST(ReportJSON, UnknownLevelWordsReadAsUnknownAndNonTextIsAnError) {
    // In the last word the escape stays as six characters for the JSON reader, which decodes it to
    // a zero byte after "ok". A comparison that stopped at the zero would wrongly accept it. The
    // stress level that follows shows that reading goes on after an unknown word.
    for (const char* word : {"OK", " ok", "bad", "limitado", R"(ok\u0000)"}) {
        Report r = NewReport("quorvex", "0.5.1");
        const std::string doc = std::string(R"({"license":{"level":")") + word + R"("},"stress":{"level":"warn"}})";
        ASSERT_FALSE(fromJSON(doc, r)) << word;
        EXPECT_EQ(r.License.Level, Level::Unknown) << word;
        EXPECT_EQ(r.Stress.Level, Level::Warn) << word;
    }
    Report r = NewReport("quorvex", "0.5.1");
    // Set to a value other than the default, so that a null which reset the level would be
    // noticed.
    r.Windows11.Level = Level::Fix;
    ASSERT_FALSE(fromJSON(R"({"windows11":{"level":null}})", r));
    EXPECT_EQ(r.Windows11.Level, Level::Fix);
    for (const char* doc : {R"({"windows11":{"level":3}})", R"({"windows11":{"level":["ok"]}})",
                            R"({"summary":{"win11Level":true}})"}) {
        Error err = fromJSON(doc, r);
        ASSERT_TRUE(err) << doc;
        EXPECT_NE(err.message().find("espera texto"), std::string::npos) << err.message();
    }
}

// Member names match in any case, and unknown members are skipped whatever they hold, nested
// values included. A list that is absent keeps its default, so Notes stays empty but not null,
// while an explicit null gives a null list.
TEST(ReportJSON, ReadingKeepsDefaultsIgnoresUnknownAndFoldsCase) {
    Report r = NewReport("quorvex", "0.5.1");
    Error err = fromJSON(R"({"SYSTEM":{"Hostname":"PC-SALA","novo":{"a":[1,{"b":null}]}},
        "extra":[true,false,null,"x",-1.5e3,{}],"cpu":{"flags":["sse2"],"model":null},
        "storage":{"partitions":null,"disks":[{"wearPercent":null},{"wearPercent":7}]}})", r);
    ASSERT_FALSE(err) << err.message();
    EXPECT_EQ(r.System.Hostname, "PC-SALA");
    EXPECT_EQ(r.License.Status, kNotCollected);
    EXPECT_EQ(r.Upgrades.SATAPortsTotal, -1);
    EXPECT_EQ(r.CPU.Flags.size(), 1u);
    EXPECT_TRUE(r.Storage.Partitions.isNull());
    ASSERT_EQ(r.Storage.Disks.size(), 2u);
    EXPECT_FALSE(r.Storage.Disks[0].WearPercent.has_value());
    EXPECT_EQ(r.Storage.Disks[1].WearPercent, 7);
    EXPECT_TRUE(r.Notes.items().empty());
    EXPECT_FALSE(r.Notes.isNull());
}

TEST(ReportJSON, BadInputIsAnErrorNeverACrash) {
    // Unclosed brackets in such number would exhaust the stack of a reader that recursed without a
    // limit.
    const std::string deep(100000, '[');
    // Covers cut-off documents, wrong types and bad syntax, and numbers just out of range:
    // 18446744073709551616 is 2^64, one more than 64 bits can hold, and 1e400 overflows a double.
    const char* cases[] = {
        "", "   ", "{", R"({"system":{"hostname":"x")", R"({"system":)", "<!DOCTYPE html><html>", "[]", "tru",
        R"({"cpu":{"sockets":1.5}})", R"({"cpu":{"sockets":"2"}})", R"({"memory":{"totalBytes":-1}})",
        R"({"memory":{"totalBytes":18446744073709551616}})", R"({"cpu":{"baseMHz":1e400}})", R"({"a":01})",
        R"({"a":"\x"})", "{\"a\":\"\x01\"}", R"({"a":1}x)", R"({"a" 1})", R"({"a":[1 2]})", R"({,})",
        R"({"notes":"texto"})",
    };
    for (const char* c : cases) {
        Report r = NewReport("quorvex", "0.5.1");
        EXPECT_TRUE(fromJSON(c, r)) << c;
    }
    // The nesting sits at the top level, inside an unknown member and inside the typed folder
    // tree, so that skipping and typed reading are both covered.
    for (const std::string& nested : {deep, "{\"x\":" + deep, "{\"folders\":{\"roots\":[{\"tree\":" +
                                                                std::string(50000, '{') }) {
        Report r = NewReport("quorvex", "0.5.1");
        Error err = fromJSON(nested, r);
        EXPECT_TRUE(err);
    }
    Report r = NewReport("quorvex", "0.5.1");
    std::string tree = R"({"folders":{"roots":[{"tree":)";
    // These 2000 nodes are well formed but never closed, so an error would come in either case.
    // Only the message shows that the depth limit stopped the reading, not the end of the text.
    for (int i = 0; i < 2000; ++i) tree += R"({"n":"d","c":[)";
    Error err = fromJSON(tree, r);
    ASSERT_TRUE(err);
    EXPECT_NE(err.message().find("aninhamento"), std::string::npos) << err.message();
}

// A null on a text or an object changes nothing, but on a list it replaces the content with null.
// A document that is just null is accepted too.
TEST(ReportJSON, NullLeavesScalarsAndResetsLists) {
    Report r = NewReport("quorvex", "0.5.1");
    ASSERT_FALSE(fromJSON(R"({"memory":{"modulesStatus":null},"notes":null,"tool":null})", r));
    EXPECT_EQ(r.Memory.ModulesStatus, kNotCollected);
    EXPECT_TRUE(r.Notes.isNull());
    EXPECT_EQ(r.Tool.Name, "quorvex");
    ASSERT_FALSE(fromJSON("null", r));
}

TEST(ReportJSON, EscapesAndSurrogatesDecode) {
    Report r = NewReport("quorvex", "0.5.1");
    // The pair d83d, de00 joins to U+1F600, the four bytes F0 9F 98 80. The lone d800 becomes
    // U+FFFD, and the x after it must not be swallowed.
    ASSERT_FALSE(fromJSON(R"({"system":{"hostname":"a\u003cb\u00e7\ud83d\ude00\ud800x\/"}})", r));
    EXPECT_EQ(r.System.Hostname, "a<bç\xF0\x9F\x98\x80\xEF\xBF\xBDx/");
}

}  // namespace
}  // namespace qv
