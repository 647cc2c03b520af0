/*
 * Checks the steps that turn a listing into the reported folder tree, without running a scan.
 * Entries are first sorted into kinds and sized; nodes then carry only their own bytes until
 * finish adds up the totals, which prune and the hint search read, so finish has to run first.
 * prune cuts the tree down to what is worth showing and folds the rest into summary entries. Other
 * tests cover space left unscanned per device, case-insensitive names, and finding well-known
 * folders by pattern or path.
 */
#include "folders/tree.h"

#include <gtest/gtest.h>

#include "model/json.h"
#include "support/fake_scan_lister.h"

namespace qv {
namespace {

constexpr std::uint64_t MB = 1'000'000, GB = 1'000'000'000;

// A node whose own bytes are given; totals come from finish.
Node folder(std::string name, std::uint64_t own, std::uint64_t files = 1) {
    // The file count defaults to 1 even when own is 0, so folders that only hold others still add
    // a file to the totals unless 0 is passed.
    Node n(std::move(name));
    n.own = own;
    n.files = files;
    return n;
}

// The comma fold pushes the children left to right, so they keep the argument order, which matters
// where equal sizes are compared. Taking them by value lets each one be moved in, where an
// initializer list would copy whole subtrees.
template <class... C>
Node with(Node n, C... children) {
    (n.children.push_back(std::move(children)), ...);
    return n;
}

// The same tag can give different kinds: 0x9000601A on a directory is a Folder, since its contents
// live under that path, but on a file it is Other. A directory whose tag stands for another place
// is Other, and so is one with no tag at all, which keeps the walk from following links.
TEST(EntryKind, AttributesAndTags) {
    struct Case {
        std::uint32_t attributes, tag;
        EntryKind kind;
        const char* what;
    } cases[] = {
        {kAttrDirectory, 0, EntryKind::Folder, "folder"},
        {kAttrDirectory | kAttrReparsePoint, kTagMountPoint, EntryKind::Other, "junction or mounted volume"},
        {kAttrDirectory | kAttrReparsePoint, kTagSymlink, EntryKind::Other, "link to a folder"},
        {kAttrDirectory | kAttrReparsePoint, 0x9000601A, EntryKind::Folder, "cloud folder (no name surrogate)"},
        {kAttrDirectory | kAttrReparsePoint, 0, EntryKind::Other, "reparse point without a tag (a Unix link under Wine)"},
        {kAttrNormal, 0, EntryKind::File, "file"},
        {0x20, 0, EntryKind::File, "archive attribute only"},
        {kAttrReparsePoint, kTagSymlink, EntryKind::Other, "link to a file"},
        {kAttrReparsePoint, kTagDedup, EntryKind::File, "deduplicated file"},
        {kAttrReparsePoint, 0x9000601A, EntryKind::Other, "cloud placeholder"},
        {kAttrDevice, 0, EntryKind::Other, "pipe or device"},
    };
    for (const Case& c : cases) EXPECT_EQ(entryKind(ScanEntry{"x", c.attributes, c.tag, 10}), c.kind) << c.what;
}

// The second value of the pair says whether the size counts. Any one of the three attributes is
// enough to make it false, even with a size of 123 given.
TEST(FileSize, DataNotOnTheDiskDoesNotCount) {
    EXPECT_EQ(fileSize(ScanEntry{"a", kAttrNormal, 0, 123}), (std::pair<std::uint64_t, bool>(123, true)));
    for (std::uint32_t a : {kAttrOffline, kAttrRecallOnOpen, kAttrRecallOnDataAccess})
        EXPECT_FALSE(fileSize(ScanEntry{"a", kAttrNormal | a, 0, 123}).second) << a;
}

TEST(Finish, SumsDeepTreesWithoutRecursion) {
    Node root = folder("/", 5);
    root.children.push_back(with(folder("a", 7), folder("b", 11), folder("c", 13, 2)));
    root.children.push_back(folder("d", 0, 0));
    // A chain of 100,000 folders hangs under d, one byte each.
    Node* at = &root.children[1];
    // Each step takes a pointer into a children list that doesn't grow afterwards. Adding another
    // child to root after this point could move d and leave the pointer dangling.
    for (int i = 0; i < 100000; ++i) {
        at->children.push_back(folder("x", 1));
        at = &at->children[0];
    }
    // By hand, a is 7 + 11 + 13 = 31 bytes in 1 + 1 + 2 = 4 files. The root is 5 + 31 + 100,000 =
    // 100,036 bytes, and 1 + 4 + 100,000 = 100,005 files.
    finish(root);
    EXPECT_EQ(root.children[0].total, 31u);
    EXPECT_EQ(root.children[0].totalFiles, 4u);
    EXPECT_EQ(root.children[1].total, 100000u);
    EXPECT_EQ(root.total, 100036u);
    EXPECT_EQ(root.totalFiles, 100005u);
    FolderNode pruned = prune(root, root.total, 0);
    EXPECT_EQ(pruned.Size, 100036u);
    // root is dropped here; its destructor must not recurse 100,000 levels.
}

TEST(Prune, ThresholdsOrderAndSummaries) {
    {  // 500 GB root: the threshold is 1.5 GB.
        // The kept folders need at least 1.5 GB, so media with 1 GB and pequena with 10 MB are
        // folded into one entry of 1.01 GB and two files. The filler added below brings the root
        // to exactly 500 GB.
        Node root = with(folder("C:\\", 0), folder("grande", 2 * GB), folder("media", GB), folder("pequena", 10 * MB));
        root.children[0].own = 2 * GB;
        Node extra = folder("resto", 497 * GB - 10 * MB);
        root.children.push_back(std::move(extra));
        finish(root);
        ASSERT_EQ(root.total, 500 * GB);
        FolderNode t = prune(root, root.total, 0);
        ASSERT_EQ(t.Children.size(), 3u);
        EXPECT_EQ(t.Children[0].Name, "resto");
        EXPECT_EQ(t.Children[1].Name, "grande");
        EXPECT_EQ(t.Children[2].Name, "(2 pastas menores)");
        EXPECT_EQ(t.Children[2].Size, GB + 10 * MB);
        EXPECT_EQ(t.Children[2].Files, 2u);
        EXPECT_EQ(t.Children[2].Kind, "other");
    }
    {  // 10 GB root: the threshold is 64 MiB, not 30 MB.
        // A share of 0.3% would be 30 MB here and keep both a and b. The floor of 64 MiB,
        // 67,108,864 bytes, keeps a at 70 MB and folds b at 60 MB, and a single folded folder gets
        // the singular label.
        Node root = with(folder("D:\\", 0), folder("a", 70 * MB), folder("b", 60 * MB), folder("c", 10 * GB - 130 * MB));
        finish(root);
        FolderNode t = prune(root, root.total, 0);
        ASSERT_EQ(t.Children.size(), 3u);
        EXPECT_EQ(t.Children[1].Name, "a");
        EXPECT_EQ(t.Children[2].Name, "(1 pasta menor)");
        EXPECT_EQ(t.Children[2].Size, 60 * MB);
    }
}

TEST(Prune, FourteenPlacesThenOthersAndOwnFiles) {
    Node root = folder("E:\\", 0);
    Node big = folder("big", 2 * GB, 3);
    // Twenty folders of 10 GB all pass the 3 GB threshold of a 1000 GB root, so only the limit of
    // 14 cuts them: s0 to s13 stay and s14 to s19 make the 60 GB summary.
    for (int i = 0; i < 20; ++i) big.children.push_back(folder("s" + std::to_string(i), 10 * GB));
    root.children.push_back(std::move(big));
    // big totals 20 × 10 + 2 = 202 GB, so this sibling has 798 GB and sorts ahead of it, which is
    // why big is read from index 1.
    root.children.push_back(folder("fill", 1000 * GB - 202 * GB));
    finish(root);
    ASSERT_EQ(root.total, 1000 * GB);
    FolderNode t = prune(root, root.total, 0);
    const FolderNode& b = t.Children[1];
    ASSERT_EQ(b.Name, "big");
    ASSERT_EQ(b.Children.size(), 16u);
    // Summaries are placed by size like real folders, so 60 GB comes before the 10 GB ones. The
    // folder's own files come last with 2 GB and are listed although that is under the threshold.
    EXPECT_EQ(b.Children[0].Name, "(6 pastas menores)");
    EXPECT_EQ(b.Children[0].Size, 60 * GB);
    EXPECT_EQ(b.Children[0].Files, 6u);
    for (int i = 1; i <= 14; ++i) EXPECT_EQ(b.Children[i].Kind, "") << i;
    EXPECT_EQ(b.Children[1].Name, "s0") << "equal sizes keep the earlier order";
    EXPECT_EQ(b.Children[15].Name, "(arquivos nesta pasta)");
    EXPECT_EQ(b.Children[15].Size, 2 * GB);
    EXPECT_EQ(b.Children[15].Files, 3u);
    EXPECT_EQ(b.Children[15].Kind, "files");
}

// vazia is below the threshold but holds nothing, so a summary for it would only show zero bytes.
// grande has 5 GB of its own files, yet with no child kept an entry for them would just repeat its
// size.
TEST(Prune, NoSummariesWithoutKeptChildrenAndNoEmptyOthers) {
    Node root = with(folder("F:\\", 5 * GB), folder("vazia", 0, 0), folder("grande", 5 * GB));
    finish(root);
    FolderNode t = prune(root, root.total, 0);
    ASSERT_EQ(t.Children.size(), 2u) << "empty small folders give no others entry";
    EXPECT_EQ(t.Children[0].Name, "grande");
    EXPECT_EQ(t.Children[1].Kind, "files");
    EXPECT_TRUE(t.Children[0].Children.empty()) << "nothing qualifies below: neither files nor others";
}

TEST(Prune, DepthEightEndsTheTreeAndTheJSONHasNoChildKey) {
    Node root = folder("G:\\", 0);
    Node* at = &root;
    for (int depth = 1; depth <= 10; ++depth) {
        // Only n10 holds data, one file of 1 GB. The levels above have no files of their own, so
        // each shows exactly one child and no files entry.
        at->children.push_back(folder("n" + std::to_string(depth), depth == 10 ? GB : 0, depth == 10 ? 1 : 0));
        at = &at->children[0];
    }
    finish(root);
    FolderNode t = prune(root, root.total, 0);
    const FolderNode* n = &t;
    for (int depth = 0; depth < 8; ++depth) {
        ASSERT_EQ(n->Children.size(), 1u) << depth;
        n = &n->Children[0];
    }
    EXPECT_EQ(n->Name, "n8");
    EXPECT_TRUE(n->Children.empty());
    // Cutting at n8 loses no bytes: its size still includes n9 and n10, because totals were summed
    // before pruning.
    EXPECT_EQ(n->Size, GB);
    Report report = NewReport("quorvex", "0");
    FolderRoot fr;
    fr.Tree = *n;
    report.Folders.Roots.push_back(fr);
    std::string json = toJSON(report, false).value();
    EXPECT_NE(json.find(R"("tree":{"n":"n8","s":1000000000,"f":1})"), std::string::npos) << json;
}

// The byte FF can't occur in UTF-8, so it is replaced by U+FFFD, encoded as EF BF BD. Left as it
// was, it would make the JSON text invalid.
TEST(Prune, NamesBecomeValidUTF8) {
    Node root = folder(std::string("ra\xFFiz"), 1);
    finish(root);
    EXPECT_EQ(prune(root, root.total, 0).Name, "ra\xEF\xBF\xBDiz");
}

TEST(Unscanned, GroupsByDevice) {
    auto fr = [](std::string path, std::string device, std::uint64_t used, std::uint64_t scanned) {
        FolderRoot r;
        r.Path = std::move(path);
        r.Device = std::move(device);
        r.UsedBytes = used;
        r.ScannedBytes = scanned;
        return r;
    };
    // Roots on /dev/sda1 both report the 500 bytes used on the whole device. Subtracting 200 and
    // 250 leaves 50, given to the first root, and the second gets 0 so the gap isn't reported
    // twice. D: has scanned 70 of 50 used; the result must stop at 0, as an unsigned subtraction
    // would wrap to a huge number.
    List<FolderRoot> roots{fr("C:\\", "C:", 100, 60),   fr("/", "/dev/sda1", 500, 200), fr("D:\\", "D:", 50, 70),
                           fr("/srv", "/dev/sda1", 500, 250), fr("X", "", 40, 0),         fr("Y", "", 0, 0)};
    unscanned(roots);
    EXPECT_EQ(roots[0].Unscanned, 40u);
    EXPECT_EQ(roots[1].Unscanned, 50u) << "both roots of the device count against the first one's used bytes";
    EXPECT_EQ(roots[2].Unscanned, 0u) << "hard links counted twice can exceed the used space";
    EXPECT_EQ(roots[3].Unscanned, 0u);
    EXPECT_EQ(roots[4].Unscanned, 40u) << "a refused root leaves all its used space unscanned";
    EXPECT_EQ(roots[5].Unscanned, 0u);
}

// Simple folding maps one character to one character, so the Kelvin sign equals "k" although their
// UTF-8 lengths differ, while "ß" never becomes "ss". The Kelvin literal is split in two because
// the "e" that follows would otherwise be read as part of the hex escape.
TEST(EqualFold, SimpleCaseFolding) {
    struct Case {
        const char *a, *b;
        bool equal;
    } cases[] = {
        {"Downloads", "downloads", true}, {"APPDATA", "AppData", true}, {"Users", "User", false},
        {"ÁRVORE", "árvore", true},        {"Ñandú", "ñANDÚ", true},     {"ŁÓDŹ", "łódź", true},
        {"ΣΟΦΊΑ", "σοφία", true},          {"ПАПКА", "папка", true},     {"Ёж", "ёЖ", true},
        {"\xE2\x84\xAA" "elvin", "kelvin", true},  // KELVIN SIGN
        {"Mi\xC5\xBF", "MIS", true},                // LONG S
        {"a\xFF", "A\xFF", true},                   // invalid bytes compare as themselves
        {"a\xFF", "a\xFE", false},
        {"ß", "ss", false},  // full folding only
        {"", "", true},
    };
    for (const Case& c : cases) EXPECT_EQ(equalFold(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

class HintsTest : public ::testing::Test {
protected:
    // C:\Users\{ana,bia}\Downloads, a lower-case "downloads" for caio, a small
    // one for dora, and a Windows\Temp.
    void SetUp() override {
        root_ = folder("C:\\", 0);
        Node users = folder("Users", 0);
        users.children.push_back(with(folder("ana", 0), folder("Downloads", 3 * GB)));
        users.children.push_back(with(folder("bia", 0), folder("Downloads", 3 * GB)));
        users.children.push_back(with(folder("caio", 0), folder("downloads", 200 * MB)));
        users.children.push_back(with(folder("dora", 0), folder("Downloads", 90 * MB)));
        root_.children.push_back(std::move(users));
        root_.children.push_back(with(folder("WINDOWS", 0), folder("temp", 500 * MB)));
        // Must come after the last folder is attached, since hints are sized by total, and every
        // parent here has 0 bytes of its own.
        finish(root_);
        // The tree holds folders only, so hints for single files ask the lister for the size by
        // full path.
        lister_.files["C:\\hiberfil.sys"] = 6 * GB;
        lister_.files["C:\\pagefile.sys"] = 50 * MB;
    }
    Node root_;
    FakeScanLister lister_{'\\'};
};

TEST_F(HintsTest, KnownPlacesFoundSizedAndSorted) {
    // The search holds a pointer to the tree, so root_ has to stay alive and unchanged while the
    // nodes are in use.
    RootNodes nodes{{"C:\\", &root_}};
    // Four Downloads folders, one temp folder and two system files make seven, still in the order
    // of the known places and with the names spelled as in the tree.
    std::vector<FolderHint> all = knownHints(nodes, lister_);
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all[0].Path, "C:\\Users\\ana\\Downloads");
    EXPECT_EQ(all[3].Path, "C:\\Users\\dora\\Downloads");
    EXPECT_EQ(all[4].Path, "C:\\WINDOWS\\temp");
    EXPECT_EQ(all[4].Label, "Temporários do Windows");
    EXPECT_EQ(all[5].Path, "C:\\hiberfil.sys");
    EXPECT_EQ(all[6].Label, "Arquivo de paginação");

    // Now sorted by size, largest first. ana stays ahead of bia at 3 GB each, and dora's 90 MB and
    // the 50 MB page file are gone while caio's 200 MB remains.
    std::vector<FolderHint> hints = findHints(nodes, lister_);
    std::vector<std::pair<std::string, std::uint64_t>> got;
    for (const FolderHint& h : hints) got.emplace_back(h.Path, h.Size);
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::uint64_t>>{
                       {"C:\\hiberfil.sys", 6 * GB},
                       {"C:\\Users\\ana\\Downloads", 3 * GB},
                       {"C:\\Users\\bia\\Downloads", 3 * GB},
                       {"C:\\WINDOWS\\temp", 500 * MB},
                       {"C:\\Users\\caio\\downloads", 200 * MB},
                   }));
    EXPECT_EQ(hints[1].Label, "Downloads");
    EXPECT_EQ(hints[1].Advice, "Arquivos baixados: confira e apague o que não precisa mais.");
}

TEST_F(HintsTest, ExpandAndLookup) {
    // The star stands for exactly one level. Names match regardless of case, but the returned path
    // has the tree's own spelling, as caio's "downloads" shows; a pattern with no match gives an
    // empty list.
    std::vector<Match> m = expand(root_, "Users/*/Downloads");
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[2].rel, "Users/caio/downloads");
    EXPECT_EQ(m[2].n->total, 200 * MB);
    EXPECT_TRUE(expand(root_, "Users/*/AppData/Local/Temp").empty());
    EXPECT_TRUE(expand(root_, "Nada/*").empty());
    ASSERT_EQ(expand(root_, "Users/*").size(), 4u);

    // lookup accepts either slash and skips empty parts, so an empty path means the root itself.
    // It returns a pointer into the tree, not a copy, and null when a part isn't found.
    EXPECT_EQ(lookup(root_, "users\\ANA/downloads"), &root_.children[0].children[0].children[0]);
    EXPECT_EQ(lookup(root_, "//Users//"), &root_.children[0]);
    EXPECT_EQ(lookup(root_, ""), &root_);
    EXPECT_EQ(lookup(root_, "Users/eva"), nullptr);
}

}  // namespace
}  // namespace qv
