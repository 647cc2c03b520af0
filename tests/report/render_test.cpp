/*
 * Builds the HTML page of a report and checks it from escaping and file names, through the
 * template engine, to the finished text. Render mostly gets a fixed time and writes into a
 * StringWriter, whose text is then searched, often with between. Report data reaches the page by
 * two routes: HTML-escaped in the title, sidebar and footer, and as JSON inside a script element.
 * Two failures are covered as well: a number that JSON cannot express and a writer that gives up.
 */
#include "report/render.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/json.h"
#include "report/page_template.h"

namespace qv {
namespace {

// std::tm counts years from 1900 and months from 0, so December 2026 is stored as tm_year 126 and
// tm_mon 11. Weekday, day of the year and the daylight-saving flag stay 0, so the result suits
// only code that does not read them.
std::tm at(int year, int month, int day, int hour, int minute) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    return t;
}

Report withHost(const std::string& host) {
    Report r = NewReport(kToolName, kToolVersion);
    r.System.Hostname = host;
    return r;
}

// Takes the text after the first open up to the next close: in "<b>x</b>" a moves from 0 to 3,
// close is found at 4, and one character, x, comes back. A missing open returns a text that names
// it, so the comparison fails with a reason. A missing close returns everything to the end.
std::string between(const std::string& s, const std::string& open, const std::string& close) {
    size_t a = s.find(open);
    if (a == std::string::npos) return "<missing " + open + ">";
    a += open.size();
    return s.substr(a, s.find(close, a) - a);
}

TEST(HtmlEscape, ReplacesExactlyFiveCharacters) {
    EXPECT_EQ(htmlEscape("a&b'c<d>e\"f"), "a&amp;b&#39;c&lt;d&gt;e&#34;f");
    // An entity already in the text is escaped again, so a value must pass through htmlEscape
    // exactly once.
    EXPECT_EQ(htmlEscape("&amp;"), "&amp;amp;");
    EXPECT_EQ(htmlEscape("João – {{.Title}} / \\ ` = ;"), "João – {{.Title}} / \\ ` = ;");
    EXPECT_EQ(htmlEscape(""), "");
}

TEST(DefaultFilename, ReducesTheHostToSafeCharacters) {
    struct Case { const char* host; const char* want; };
    // A run of other characters becomes a single hyphen, and dots and hyphens at the ends are
    // dropped. In "João's PC" the ã, the apostrophe and the blank give Jo-o-s-PC, with one hyphen
    // for ã although it takes two bytes in UTF-8. When nothing is left, desconhecido is used.
    const Case cases[] = {
        {"PC da Sala", "relatorio-PC-da-Sala-2026-12-01_1525.html"},
        {"João's PC", "relatorio-Jo-o-s-PC-2026-12-01_1525.html"},
        {"  DESKTOP-01\t", "relatorio-DESKTOP-01-2026-12-01_1525.html"},
        {"a..b_c", "relatorio-a..b_c-2026-12-01_1525.html"},
        {"-.srv.lan.-", "relatorio-srv.lan-2026-12-01_1525.html"},
        {"<x>/\\:*?\"|y", "relatorio-x-y-2026-12-01_1525.html"},
        {"..--..", "relatorio-desconhecido-2026-12-01_1525.html"},
        {"", "relatorio-desconhecido-2026-12-01_1525.html"},
        {"   ", "relatorio-desconhecido-2026-12-01_1525.html"},
        {"çãé", "relatorio-desconhecido-2026-12-01_1525.html"},
    };
    for (const Case& c : cases) EXPECT_EQ(DefaultFilename(withHost(c.host), at(2026, 12, 1, 15, 25)), c.want) << c.host;
}

TEST(DefaultFilename, PadsTheTimeToTwoDigits) {
    EXPECT_EQ(DefaultFilename(withHost("pc"), at(2027, 1, 2, 3, 4)), "relatorio-pc-2027-01-02_0304.html");
    EXPECT_EQ(DefaultFilename(withHost("pc"), at(2026, 12, 31, 0, 0)), "relatorio-pc-2026-12-31_0000.html");
}

TEST(PageTemplate, ShippedPageHoldsExactlyItsInsertionPoints) {
    ASSERT_FALSE(prepareTemplate()) << prepareTemplate().message();
    auto t = PageTemplate::parse(embeddedTemplate());
    ASSERT_TRUE(t.ok());
    // The vectors are compared element by element, so the order of the markers counts as well as
    // their names.
    EXPECT_EQ(t->insertionPoints(),
              (std::vector<std::string>{"Title", "Hostname", "GeneratedAt", "Version", "NotesKey", "JSON"}));
}

TEST(PageTemplate, SubstitutesVerbatimAndRefusesUnknownMarkers) {
    // Title stands in two places to show that one value can fill several markers.
    auto t = PageTemplate::parse("<t>{{.Title}}</t>{{.JSON}}{{.Title}}.");
    ASSERT_TRUE(t.ok()) << t.error().message();
    StringWriter out;
    PageValues v;
    v.Title = "a&b";
    v.JSON = "{\"k\":\"{{.Title}}\"}";
    ASSERT_FALSE(t->execute(out, v));
    // Values are not escaped by the engine, nor scanned again for markers.
    EXPECT_EQ(out.text(), "<t>a&b</t>{\"k\":\"{{.Title}}\"}a&b.");

    // In turn: an unknown name, blanks inside the braces, a missing dot, a marker left open and an
    // empty one. They fail in parse, before any output could be written.
    for (const char* bad : {"{{.Foo}}", "{{ .Title }}", "{{Title}}", "x {{.Title", "{{}}"}) {
        auto r = PageTemplate::parse(bad);
        EXPECT_FALSE(r.ok()) << bad;
        EXPECT_NE(r.error().message().find("modelo da página: "), std::string::npos) << r.error().message();
    }
}

TEST(Render, FillsTitleHostFooterAndData) {
    // This name holds all five characters that htmlEscape replaces, so one comparison covers them
    // all.
    Report r = withHost("PC <Sala> & \"Ana's\"");
    r.Tool.Version = "0.5.1<b>";
    StringWriter out;
    ASSERT_FALSE(Render(out, r, at(2026, 12, 1, 15, 5)));
    const std::string& page = out.text();

    EXPECT_EQ(between(page, "<title>", "</title>"),
              "Inventário de hardware – PC &lt;Sala&gt; &amp; &#34;Ana&#39;s&#34;");
    EXPECT_EQ(between(page, "<span class=\"brand-host\">", "</span>"), "PC &lt;Sala&gt; &amp; &#34;Ana&#39;s&#34;");
    EXPECT_EQ(between(page, "<div class=\"gen\">", "</div>"), "Gerado em 01/12/2026 15:05 · quorvex 0.5.1&lt;b&gt;");

    // Serialises the same report a second time to get the exact text expected in the page.
    auto json = toJSON(r, false);
    ASSERT_TRUE(json.ok());
    // The data element holds the compact JSON unchanged, right before the page's script.
    EXPECT_NE(page.find("<script id=\"report-data\" type=\"application/json\">" + *json + "</script>\n<script>"),
              std::string::npos);
    EXPECT_EQ(json->find('\n'), std::string::npos);
    // No marker may remain unfilled. The check works because this report's own texts contain no
    // double braces.
    EXPECT_EQ(page.find("{{"), std::string::npos);
}

TEST(Render, ReportTextsCannotCloseTheDataElement) {
    Report r = withHost("</script><script>alert(1)</script><!--");
    // HTML also accepts a closing tag in upper case or with a blank before the bracket, so this
    // form has to be escaped too. U+2028 and U+2029 are allowed in JSON strings but count as line
    // ends in older JavaScript.
    r.Notes.push_back("</SCRIPT >\u2028\u2029&");
    StringWriter out;
    ASSERT_FALSE(Render(out, r, at(2026, 1, 1, 0, 0)));
    std::string data = between(out.text(), "<script id=\"report-data\" type=\"application/json\">", "</script>");
    EXPECT_EQ(data.find_first_of("<>&"), std::string::npos);
    EXPECT_NE(data.find("\\u003c/script\\u003e"), std::string::npos);
    EXPECT_NE(data.find("\\u2028\\u2029\\u0026"), std::string::npos);
    // The page still has exactly its three script elements.
    size_t closes = 0;
    // Searching on from p + 1 steps past the match just counted; from p it would find the same one
    // for ever.
    for (size_t p = out.text().find("</script>"); p != std::string::npos; p = out.text().find("</script>", p + 1))
        ++closes;
    EXPECT_EQ(closes, 3u);
}

TEST(Render, EveryPageGetsANewNotesKey) {
    // Both pages are made from the same host and time, so a difference between the keys cannot
    // come from the input.
    StringWriter first, second;
    ASSERT_FALSE(Render(first, withHost("pc"), at(2026, 1, 1, 0, 0)));
    ASSERT_FALSE(Render(second, withHost("pc"), at(2026, 1, 1, 0, 0)));
    const std::string open = "<script id=\"notes-key\" type=\"application/json\">";
    std::string a = between(first.text(), open, "</script>"), b = between(second.text(), open, "</script>");
    // A JSON string of 32 bytes in hex, before the report's data.
    ASSERT_EQ(a.size(), 66u) << a;
    EXPECT_EQ(a.front(), '"');
    EXPECT_EQ(a.back(), '"');
    // The search starts at 1 to skip the opening quote, and the first character that is not a hex
    // digit must be the closing quote: 1 + 64 digits puts it at index 65.
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef", 1), 65u) << a;
    EXPECT_NE(a, b);
    EXPECT_LT(first.text().find(open), first.text().find("<script id=\"report-data\""));
}

// The policy is the head's first element and allows exactly what the page
// holds: a script or a style sheet changed after the build would not run.
TEST(Render, PageCarriesAStrictContentSecurityPolicy) {
    StringWriter out;
    ASSERT_FALSE(Render(out, withHost("pc"), at(2026, 1, 1, 0, 0)));
    const std::string& page = out.text();
    // Including the head tag in the search text proves the position. It matters because browsers
    // apply a policy given in a meta element only to what follows it.
    const std::string head = "<head>\n<meta http-equiv=\"Content-Security-Policy\" content=\"";
    ASSERT_NE(page.find(head), std::string::npos);
    std::string policy = between(page, head, "\">");
    for (const char* part : {"default-src 'none'; script-src 'sha256-", "; style-src 'sha256-", "connect-src 'none'",
                             "form-action 'none'", "base-uri 'none'"})
        EXPECT_NE(policy.find(part), std::string::npos) << part << " in " << policy;
    // As a substring, "http" rules out https addresses too, so the policy can name no outside
    // origin by URL.
    for (const char* never : {"unsafe-inline", "unsafe-eval", "http", "*"})
        EXPECT_EQ(policy.find(never), std::string::npos) << never << " in " << policy;
    // One source per script that runs and per style element (the page's and the laudo's).
    auto count = [&](const std::string& s, const std::string& what) {
        size_t n = 0;
        for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
        return n;
    };
    // between stops at the first semicolon, so each string holds the sources of one directive
    // only.
    std::string scripts = between(policy, "script-src ", ";"), styles = between(policy, "style-src ", ";");
    // Script elements of type application/json are data and do not run, so the page's three script
    // elements need just one hash.
    EXPECT_EQ(count(scripts, "'sha256-"), 1u) << scripts;
    EXPECT_EQ(count(styles, "'sha256-"), 2u) << styles;
    // The laudo's, the second, handed to the page's script.
    EXPECT_NE(page.find("data-hash=\"" + styles.substr(styles.find(' ') + 1) + "\""), std::string::npos) << styles;
}

// The title and the sidebar: "desconhecido" without a name, the copy's own
// words in an anonymous copy, and at most 200 characters of a long name (the
// data keeps it whole).
TEST(Render, HostLineOfUnknownAnonymousAndLongNames) {
    Report anonymous = withHost("");
    anonymous.Tool.Anonymous = true;
    // Far beyond the limit: 199 letters and one ellipsis make 200 characters, though 202 bytes in
    // UTF-8, so the limit counts characters and not bytes.
    const std::string longName = std::string(100000, 'H');
    struct Case { Report report; std::string want; };
    const Case cases[] = {
        {withHost(""), "desconhecido"},
        {anonymous, "cópia sem dados pessoais"},
        {withHost(longName), std::string(199, 'H') + "\u2026"},
    };
    for (const Case& c : cases) {
        StringWriter out;
        ASSERT_FALSE(Render(out, c.report, at(2026, 1, 1, 0, 0)));
        EXPECT_EQ(between(out.text(), "<title>", "</title>"), "Inventário de hardware – " + c.want);
        EXPECT_EQ(between(out.text(), "<span class=\"brand-host\">", "</span>"), c.want);
    }
    StringWriter out;
    ASSERT_FALSE(Render(out, withHost(longName), at(2026, 1, 1, 0, 0)));
    EXPECT_NE(out.text().find("\"hostname\":\"" + longName + "\""), std::string::npos);
}

TEST(DefaultFilename, AnAnonymousCopyCarriesNoComputerName) {
    // The host name is still set here, so the Anonymous flag alone must keep it out of the file
    // name.
    Report r = withHost("PC-JOAO");
    r.Tool.Anonymous = true;
    EXPECT_EQ(DefaultFilename(r, at(2026, 12, 1, 15, 25)), "relatorio-anonimo-2026-12-01_1525.html");
}

TEST(Render, NonFiniteFloatIsASerialisationErrorAndWritesNothing) {
    Report r = withHost("pc");
    // JSON has no notation for NaN, so the report cannot be serialised.
    r.CPU.BaseMHz = std::nan("");
    StringWriter out;
    Error err = Render(out, r, at(2026, 1, 1, 0, 0));
    ASSERT_TRUE(err);
    EXPECT_EQ(err.message().rfind("serializar relatório: ", 0), 0u) << err.message();
    // Nothing was written, so serialising has to come before the first write; otherwise a failure
    // would leave the start of a page behind.
    EXPECT_EQ(out.text(), "");
}

// Accepts okWrites calls and refuses those after them. It counts calls, not bytes, so the point of
// failure depends on how the page is split into writes.
class FailingWriter : public Writer {
public:
    explicit FailingWriter(size_t okWrites) : left_(okWrites) {}
    Error write(std::string_view) override {
        // Testing for 0 before the decrement keeps the unsigned counter from wrapping round to a
        // huge value.
        if (left_ == 0) return Error("disco cheio");
        --left_;
        return {};
    }

private:
    size_t left_;
};

TEST(Render, WriterErrorIsReturnedUnchanged) {
    // 0 fails the very first write and 3 fails the fourth, in the middle of the page. The second
    // case needs Render to make more than three writes; sending the page in one call would meet no
    // error and fail this test.
    for (size_t okWrites : {0, 3}) {
        FailingWriter out(okWrites);
        Error err = Render(out, withHost("pc"));
        ASSERT_TRUE(err);
        EXPECT_EQ(err.message(), "disco cheio");
    }
}

}  // namespace
}  // namespace qv
