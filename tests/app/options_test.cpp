/*
 * Checks the command line parser and the duration notation its time options use. parseCommandLine
 * takes the arguments without the program name and yields Run with filled options, Help, or
 * Invalid with a message that names the culprit. parseDuration and formatDuration are also tested
 * on their own, because the limits on timeouts depend on exact nanoseconds and the option list
 * shows its defaults in the same notation.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <limits>

namespace qv {
namespace {

using namespace std::chrono_literals;
using Outcome = ParsedCommandLine::Outcome;

// One or two dashes are equal, a value follows either "=" or as the next argument, and a switch
// may stand alone or take true, false or 1. Contradictory switches such as -pastas and -sem-pastas
// are both stored; the parser does not choose between them.
TEST(CommandLine, AcceptsEveryWrittenForm) {
    auto p = parseCommandLine({"--o", "a.html", "-json=r.json", "-no-open", "-v=false", "-pastas=true", "-timeout",
                               "1m30s", "--temperatura-tempo=500ms", "-usado", "-sem-pastas=1", "-anonimo", "--"});
    ASSERT_EQ(p.outcome, Outcome::Run) << p.message;
    const Options& o = p.options;
    EXPECT_EQ(o.Output, "a.html");
    EXPECT_EQ(o.JSON, "r.json");
    EXPECT_TRUE(o.NoOpen);
    EXPECT_FALSE(o.Verbose);
    EXPECT_TRUE(o.Folders);
    EXPECT_EQ(o.Timeout, 90s);
    EXPECT_EQ(o.StressDuration, 500ms);
    EXPECT_TRUE(o.Used);
    EXPECT_TRUE(o.NoFolders);
    EXPECT_TRUE(o.Anonymous);
    EXPECT_FALSE(o.Version);
    // No argument sets this one, so it shows the default of 15 minutes surviving the parse.
    EXPECT_EQ(o.FoldersLimit, 900s);
}

TEST(CommandLine, HelpAndMistakes) {
    for (const char* help : {"-h", "--help", "-help", "-?", "--?", "/?", "/h", "/H", "/help"}) {
        EXPECT_EQ(parseCommandLine({help}).outcome, Outcome::Help) << help;
        // Help wins over the unknown option that follows it, so the user gets the list and not an
        // error.
        EXPECT_EQ(parseCommandLine({"-usado", help, "-nada"}).outcome, Outcome::Help) << help;
    }
    // The text in says is only a fragment that the message must contain, usually the offending
    // argument or the suggested spelling.
    struct Case { std::vector<std::string> args; const char* says; };
    const Case cases[] = {
        {{"-nada"}, "-nada"},
        {{"-timeout", "abc"}, "\"abc\""},
        {{"-timeout=10"}, "-timeout"},
        {{"-no-open=talvez"}, "use \"true\" para ligar ou \"false\" para desligar"},
        {{"-o"}, "-o"},
        {{"---x"}, "---x"},
        {{"-=x"}, "-=x"},
        // Words where options belong are named, never skipped with every
        // option after them; the likely intent comes as a hint.
        {{"-sem-pastas", "relatorio.html", "-usado"}, "\"relatorio.html\" (para escolher o arquivo do relatório: -o relatorio.html)"},
        {{"dados.JSON"}, "-json dados.JSON"},
        {{"/usado"}, "\"/usado\" (as opções começam com -: -usado)"},
        {{"/o=r.html"}, "-o=r.html"},
        {{"/x"}, "\"/x\""},
        {{"-"}, "\"-\""},
        {{""}, "\"\""},
        {{"--", "-v"}, "\"-v\""},
        {{"-o", "r.html", "sobra"}, "\"sobra\""},
        // Zero or less of any duration would collect, scan or load nothing.
        {{"-timeout", "0"}, "maior que zero"},
        {{"-timeout=-1s"}, "-timeout"},
        {{"-temperatura-tempo", "0s"}, "-temperatura-tempo"},
        {{"-pastas-tempo=-5m"}, "-pastas-tempo"},
    };
    for (const Case& c : cases) {
        auto p = parseCommandLine(c.args);
        EXPECT_EQ(p.outcome, Outcome::Invalid) << c.args[0];
        EXPECT_NE(p.message.find(c.says), std::string::npos) << p.message;
    }
    // A value may itself start with a dash; "--" at the end ends nothing.
    EXPECT_EQ(parseCommandLine({"-o", "-v"}).options.Output, "-v");
    EXPECT_EQ(parseCommandLine({"-v", "--"}).outcome, Outcome::Run);
    // The lower bound is strict: 0 is refused, but a single nanosecond is accepted.
    EXPECT_EQ(parseCommandLine({"-timeout", "1ns"}).options.Timeout, 1ns);
}

TEST(CommandLine, OptionListIsSortedByName) {
    std::string list = optionList();
    // The line break or blank after some names keeps a search from stopping at a longer name:
    // "-pastas\n" cannot match -pastas-tempo, nor "-v\n" match -version.
    const char* order[] = {"-anonimo\n", "-json ", "-no-open", "-o ", "-pastas\n", "-pastas-tempo", "-render", "-sem-pastas",
                           "-temperatura\n", "-temperatura-tempo", "-timeout", "-usado", "-v\n", "-version"};
    // Starting at 0 with a strict comparison also means that some text must stand before the first
    // option.
    size_t last = 0;
    for (const char* name : order) {
        size_t at = list.find(std::string("  ") + name);
        ASSERT_NE(at, std::string::npos) << name;
        EXPECT_GT(at, last) << name;
        last = at;
    }
    EXPECT_NE(list.find("tempo máximo total de coleta (padrão 1m0s)"), std::string::npos);
    EXPECT_NE(list.find("(padrão 15m0s)"), std::string::npos);
}

// The longest duration accepted is 876,000 hours, which is 36,500 days or 100 years of 365 days.
// That is about 3.15e18 ns, roughly a third of the signed 64-bit range, so adding it to the
// current time still fits.
TEST(CommandLine, DurationsThatWouldOverflowADeadlineAreRefused) {
    struct Case { std::vector<std::string> args; bool ok; };
    const Case cases[] = {
        {{"-timeout", "9223372036854775807ns"}, false},   // fits 64 bits, but not added to the clock
        {{"-timeout", "9223372036854775808ns"}, false},   // one past 64 bits
        {{"-timeout=-9223372036854775807ns"}, false},
        {{"-pastas-tempo", "2562047h47m16.854775808s"}, false},  // the sum passes 64 bits
        {{"-pastas-tempo", "9999999999999999999999h"}, false},
        {{"-temperatura-tempo", "876000h1ns"}, false},    // just over a century
        {{"-temperatura-tempo", "876000h"}, true},
        {{"-timeout", "-876000h"}, false},
    };
    for (const Case& c : cases) {
        auto p = parseCommandLine(c.args);
        EXPECT_EQ(p.outcome == Outcome::Run, c.ok) << c.args[0] << " " << c.args.back() << ": " << p.message;
        if (!c.ok) {
            // Cuts "-timeout=-9..." down to "-timeout"; without an "=" find returns npos and
            // substr keeps the whole argument.
            EXPECT_NE(p.message.find(c.args[0].substr(0, c.args[0].find('='))), std::string::npos) << p.message;
        }
    }
}

// The largest value, 2^63 - 1 ns, equals 2562047h47m16.854775807s and must come out exact, which a
// double could not hold. Digits beyond the ninth decimal are accepted without changing the result.
TEST(Durations, ParseLikeTheUsualNotation) {
    struct Case { const char* text; Duration want; };
    const Case good[] = {{"90s", 90s}, {"2m", 2min}, {"1m30s", 90s}, {"500ms", 500ms}, {"1.5h", 90min},
                         {"0", 0s}, {"10us", 10us}, {"10µs", 10us}, {"3ns", 3ns}, {"-1s", -1s}, {".5s", 500ms},
        // Exact to the nanosecond at the ends of the range, with no detour through floating point.
        {"9223372036854775807ns", Duration(std::numeric_limits<std::int64_t>::max())},
        {"2562047h47m16.854775807s", Duration(std::numeric_limits<std::int64_t>::max())},
        {"-9223372036854775807ns", Duration(-std::numeric_limits<std::int64_t>::max())},
        {"1.000000001s", 1000000001ns}, {"0.1234567891234567890123s", 123456789ns}};
    for (const Case& c : good) {
        auto d = parseDuration(c.text);
        ASSERT_TRUE(d.ok()) << c.text;
        EXPECT_EQ(*d, c.want) << c.text;
    }
    // A bare number needs a unit unless it is 0. In the last text the first part makes 2^64 - 16
    // seconds, and another 3,600 would wrap an unsigned 64-bit sum round to 3,584, so overflow has
    // to be caught while adding up and not from the total.
    for (const char* bad : {"", "10", "s", "1x", "1.s5", "--1s", "9999999999h", ".", "9223372036854775808ns",
                            "9223372036.854775808s", "5124095576030431h1h"})
        EXPECT_FALSE(parseDuration(bad).ok()) << bad;
    EXPECT_EQ(formatDuration(60s), "1m0s");
    EXPECT_EQ(formatDuration(1500ms), "1.5s");
    // A zero between larger and smaller units is kept: 3,607 s is 1 h, 0 min and 7 s.
    EXPECT_EQ(formatDuration(3607s), "1h0m7s");
    EXPECT_EQ(formatDuration(0s), "0s");
}

}  // namespace
}  // namespace qv
