/*
 * Pins down how a processor name becomes a Windows 11 answer. One table sends whole names through
 * win11CPU and compares both the level and the exact sentence; the other three exercise helpers
 * alone: name clean-up, word-bounded search and reading a generation from a model number. Each
 * test is a table of literal rows walked by a loop of non-fatal EXPECT checks, so a wrong row does
 * not stop the later ones, and its input is printed with the failure. The tests share no state and
 * need no order.
 */
#include <gtest/gtest.h>

#include "analysis/rules.h"
#include "support/level_print.h"

namespace qv {
namespace {

// Many rows are near pairs on opposite sides of a rule: Celeron 3867U is accepted and 3865U
// refused, Pentium 4415U accepted and 4405U refused. Dropping one half of a pair leaves that rule
// pinned from one side.
TEST(Win11CPU, ModelsTable) {
    struct Case {
        const char* model;
        // Unknown covers more than an unreadable name. A virtual processor, a maker outside the
        // lists and the i7-7820HQ, which is accepted in some machines, expect it instead of No.
        Level level;
        // Compared in full, so new wording in the rules must be copied here. It also tells which
        // rule answered: 5600X is Ok through the list, 5500GT because series 5000 is accepted
        // although the model is not listed.
        const char* reason;
    };
    // Specific rules must win over the general generation rule. i7-7700K is generation 7 and No,
    // while i9-7900X and i7-7800X are Ok as series 7000X; i7-7740X also ends in X but stays No, so
    // the suffix alone cannot decide. Likewise Ryzen 5 2600 is Ok and 2400G is No, both in series
    // 2000.
    const Case cases[] = {
        {"", Level::Unknown, "o modelo do processador não foi identificado"},
        {"   ", Level::Unknown, "o modelo do processador não foi identificado"},
        {"(R)(TM)", Level::Unknown, "o modelo do processador não foi identificado"},
        {"QEMU Virtual CPU version 2.5+", Level::Unknown,
         "processador virtual (máquina virtual): vale o processador real do computador hospedeiro"},
        {"Common KVM processor", Level::Unknown,
         "processador virtual (máquina virtual): vale o processador real do computador hospedeiro"},
        {"AMD Ryzen 5 5600X 6-Core Processor", Level::Ok, "está na lista de processadores AMD aceitos"},
        {"AMD Ryzen 7 5800H with Radeon Graphics", Level::Ok, "está na lista de processadores AMD aceitos"},
        {"AMD Athlon Gold 3150U with Radeon Graphics", Level::Ok, "está na lista de processadores AMD aceitos"},
        {"AMD Athlon Gold 3000G", Level::Ok, "está na lista de processadores AMD aceitos"},
        {"AMD Athlon Silver 3050U", Level::Ok, "está na lista de processadores AMD aceitos"},
        {"AMD Ryzen 5 1600 Six-Core Processor", Level::No,
         "AMD Ryzen série 1000 (1ª geração): a lista começa na série 2000"},
        {"AMD Ryzen 5 2400G with Radeon Vega Graphics", Level::No,
         "AMD Ryzen série 2000 fora da lista: desta série só entram os de 2ª geração (2300X, 2500X, 2600, 2700 e "
         "variações)"},
        {"AMD Ryzen 5 2600 Six-Core Processor", Level::Ok, "está na lista de processadores AMD aceitos"},
        {"AMD Ryzen 7 8700G w/ Radeon 780M Graphics", Level::Ok,
         "AMD Ryzen série 8000, mais nova que a lista, que vale como aceita"},
        {"AMD Ryzen 9 9950X 16-Core Processor", Level::Ok,
         "AMD Ryzen série 9000, mais nova que a lista, que vale como aceita"},
        {"AMD Ryzen 5 5500GT with Radeon Graphics", Level::Ok,
         "AMD Ryzen série 5000: o modelo não aparece na lista, mas a série é aceita"},
        {"AMD Ryzen AI 9 HX 370 w/ Radeon 890M", Level::Ok,
         "AMD Ryzen de geração mais nova que a lista, que vale como aceita"},
        {"AMD Ryzen Z2 Extreme", Level::Ok, "AMD Ryzen de geração mais nova que a lista, que vale como aceita"},
        {"AMD Ryzen Z1 Extreme", Level::Ok, "está na lista de processadores AMD aceitos"},
        {"AMD EPYC 7551 32-Core Processor", Level::No, "AMD EPYC de 1ª geração: a lista começa na 2ª"},
        {"AMD EPYC 7543 32-Core Processor", Level::Ok, "está na lista de processadores AMD aceitos"},
        {"AMD EPYC 9654 96-Core Processor", Level::Ok, "AMD EPYC de 2ª geração ou mais nova"},
        {"AMD Athlon 200GE with Radeon Vega Graphics", Level::No,
         "AMD Athlon fora da lista: só entram os Athlon 3000G, 300GE, Gold/Silver 3000 e 7120/7220"},
        {"AMD FX-8350 Eight-Core Processor", Level::No,
         "processador AMD anterior ao Ryzen (série A, FX, Phenom ou semelhante)"},
        {"AMD Ryzen Embedded V1605B", Level::No, "AMD Ryzen fora da lista de modelos aceitos"},
        {"Snapdragon (TM) 8cx Gen 3 @ 3.0 GHz", Level::Ok, "processador Qualcomm Snapdragon aceito para Windows em ARM"},
        {"Microsoft SQ2 @ 3.15 GHz", Level::Ok, "processador Qualcomm Snapdragon aceito para Windows em ARM"},
        {"Apple M2", Level::Unknown, "processador fora das listas publicadas (Intel, AMD e Qualcomm)"},
        {"Intel(R) Core(TM) Ultra 7 155H", Level::Ok, "Intel Core Ultra ou Core (Series 1/2): aceito"},
        {"Intel(R) Core(TM) 7 150U", Level::Ok, "Intel Core Ultra ou Core (Series 1/2): aceito"},
        {"Intel(R) N100", Level::Ok, "Intel de baixo consumo (série N/300) de geração aceita"},
        {"Intel(R) Core(TM) i3-N305", Level::Ok, "Intel de baixo consumo (série N/300) de geração aceita"},
        {"Intel(R) Processor U300", Level::Ok, "Intel de baixo consumo (série N/300) de geração aceita"},
        {"Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz", Level::Ok, "Intel Core 8ª geração: aceito"},
        {"Intel(R) Core(TM) i7-12700K", Level::Ok, "Intel Core 12ª geração: aceito"},
        {"Intel(R) Core(TM) i5-1035G1 CPU @ 1.00GHz", Level::Ok, "Intel Core 10ª geração: aceito"},
        {"Intel(R) Core(TM) i7-7700K CPU @ 4.20GHz", Level::No, "Intel Core 7ª geração: a lista começa na 8ª"},
        {"Intel(R) Core(TM) i9-7900X CPU @ 3.30GHz", Level::Ok, "Intel Core série 7000X: aceito"},
        {"Intel(R) Core(TM) i7-7800X CPU @ 3.50GHz", Level::Ok, "Intel Core série 7000X: aceito"},
        {"Intel(R) Core(TM) i7-7740X CPU @ 4.30GHz", Level::No, "Intel Core 7ª geração: a lista começa na 8ª"},
        {"Intel(R) Core(TM) i7-7820HQ CPU @ 2.90GHz", Level::Unknown,
         "Intel Core i7-7820HQ: aceito só em alguns equipamentos (como o Surface Studio 2)"},
        {"Intel(R) Core(TM) i5-3470 CPU @ 3.20GHz", Level::No, "Intel Core 3ª geração: a lista começa na 8ª"},
        {"Intel(R) Core(TM) i7 CPU 920 @ 2.67GHz", Level::No, "Intel Core de 1ª geração: a lista começa na 8ª"},
        {"Intel(R) Core(TM) i5 CPU M 520 @ 2.40GHz", Level::No, "Intel Core de 1ª geração: a lista começa na 8ª"},
        {"Intel(R) Core(TM) i3-530", Level::No, "Intel Core 1ª geração: a lista começa na 8ª"},
        {"Intel(R) Core(TM) m3-8100Y CPU @ 1.10GHz", Level::Ok, "Intel Core m 8ª geração: aceito"},
        {"Intel(R) Core(TM) m3-7Y30 CPU @ 1.00GHz", Level::No, "Intel Core m 7ª geração: a lista começa na 8ª"},
        {"Intel(R) Celeron(R) CPU 3867U @ 1.80GHz", Level::Ok, "Intel Celeron de série aceita"},
        {"Intel(R) Celeron(R) N4020 CPU @ 1.10GHz", Level::Ok, "Intel Celeron de série aceita"},
        {"Intel(R) Celeron(R) CPU N3060 @ 1.60GHz", Level::No, "Intel Celeron de geração anterior às aceitas"},
        {"Intel(R) Celeron(R) G4900 CPU @ 3.10GHz", Level::Ok, "Intel Celeron de série aceita"},
        {"Intel(R) Celeron(R) CPU G3930 @ 2.90GHz", Level::No, "Intel Celeron de geração anterior às aceitas"},
        {"Intel(R) Celeron(R) CPU 3865U @ 1.80GHz", Level::No, "Intel Celeron de geração anterior às aceitas"},
        {"Intel(R) Pentium(R) Gold G5400 CPU @ 3.70GHz", Level::Ok, "Intel Pentium de série aceita"},
        {"Intel(R) Pentium(R) CPU G4560 @ 3.50GHz", Level::No, "Intel Pentium de geração anterior às aceitas"},
        {"Intel(R) Pentium(R) CPU 4415U @ 2.30GHz", Level::Ok, "Intel Pentium de série aceita"},
        {"Intel(R) Pentium(R) Gold 4417U CPU @ 2.30GHz", Level::Ok, "Intel Pentium de série aceita"},
        {"Intel(R) Pentium(R) Silver N5000 CPU @ 1.10GHz", Level::Ok, "Intel Pentium de série aceita"},
        {"Intel(R) Pentium(R) CPU 4405U @ 2.10GHz", Level::No, "Intel Pentium de geração anterior às aceitas"},
        {"Intel(R) Xeon(R) Gold 6248R CPU @ 3.00GHz", Level::Ok, "Intel Xeon de série aceita"},
        {"Intel(R) Xeon(R) W-2245 CPU @ 3.90GHz", Level::Ok, "Intel Xeon de série aceita"},
        {"Intel(R) Xeon(R) CPU E5-2680 v4 @ 2.40GHz", Level::No, "Intel Xeon de geração anterior às aceitas"},
        {"Intel(R) Xeon(R) CPU X5670 @ 2.93GHz", Level::No, "Intel Xeon de geração anterior às aceitas"},
        {"Intel(R) Xeon(R) Phi", Level::Unknown, "Intel Xeon: confira o modelo na lista da Microsoft"},
        {"Intel(R) Core(TM)2 Duo CPU E8400 @ 3.00GHz", Level::No, "processador Intel anterior às gerações aceitas"},
        {"Intel(R) Atom(TM) CPU Z3735F @ 1.33GHz", Level::No, "processador Intel anterior às gerações aceitas"},
        {"Intel(R) Genuine processor", Level::Unknown, "não deu para reconhecer a geração do processador"},
        {"VIA Nano", Level::Unknown, "processador fora das listas publicadas (Intel, AMD e Qualcomm)"},
    };
    for (const Case& c : cases) {
        Win11CPU got = win11CPU(c.model);
        EXPECT_EQ(got.Level, c.level) << c.model;
        // Checked apart from the level, because a name can reach the right level through the wrong
        // rule: Ryzen 5 1600 and FX-8350 are both No, for different reasons.
        EXPECT_EQ(got.Reason, c.reason) << c.model;
    }
}

// The clean-up lowers the case, drops trademark marks, clock, core count and graphics suffix, and
// collapses runs of blanks and tabs.
TEST(Win11CPU, NormalizeCPUName) {
    struct Case {
        const char* in;
        const char* want;
    };
    // CPU goes when it is left at the end, as in the first row, but stays inside a name: i7 CPU
    // 920 keeps it. A mark leaves a blank behind, which is why Pentium(c)@3GHz gains a space
    // before the @. In the row with byte escapes, the blank before Core also ends the hex escape;
    // without it the C would be read as one more hex digit.
    const Case cases[] = {
        {"Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz", "intel core i7-8700"},
        {"AMD Ryzen 7 5800H with Radeon Graphics", "amd ryzen 7 5800h"},
        {"AMD Ryzen 5 5600X 6-Core Processor", "amd ryzen 5 5600x"},
        {"AMD Ryzen 5 2400G w/ Radeon Vega Graphics", "amd ryzen 5 2400g"},
        {"Intel\xC2\xAE Core\xE2\x84\xA2 i5-1135G7 @ 2.40GHz", "intel core i5-1135g7"},
        {"Intel(R) Core(TM) i7 CPU 920 @ 2.67GHz", "intel core i7 cpu 920"},
        {"  AMD\tEPYC   7302  16-Core Processor ", "amd epyc 7302"},
        {"Pentium(c)@3GHz", "pentium @3ghz"},  // an @ not between blanks stays
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(normalizeCPUName(c.in), c.want) << c.in;
}

// Both rules want a boundary on each side of the phrase, and the edges of the text count as one. A
// blank is also a non-word character, so a row that is true under the first rule must be true
// under the second.
TEST(ContainsWord, BlankOrWordCharacterBoundaries) {
    struct Case {
        const char* text;
        const char* phrase;
        bool blank, nonWordChar;  // the answer under each boundary rule
    };
    // The search has to go on after a rejected hit: in "epyc 7302p epyc 7302" the hit at offset 0
    // is followed by p, and the one at offset 11 ends the text. An empty phrase counts as not
    // found.
    const Case cases[] = {
        {"amd ryzen 5 5600x", "ryzen 5 5600x", true, true},
        {"amd ryzen 5 5600x", "ryzen 5 5600", false, false},  // a letter after it
        {"ryzen 5 5600 ryzen 5 5600x", "ryzen 5 5600x", true, true},
        // The first hit is glued to the next word; a later one stands alone.
        {"epyc 7302p epyc 7302", "epyc 7302", true, true},
        {"xepyc 7302", "epyc 7302", false, false},
        {"amd-ryzen 5 5600", "ryzen 5 5600", false, true},  // a hyphen separates only as \b does
        {"I7-7700 CPU", "7700", false, true},
        {"I7-77000", "7700", false, false},                 // a digit after it
        {"17700", "7700", false, false},                    // a digit before it
        {"7700K_X", "7700K", false, false},                 // '_' is a word character
        {"(7700K)", "7700K", false, true},
        {"7700", "7700", true, true},                       // start and end of the text
        {"", "x", false, false},
        {"x", "", false, false},
    };
    for (const Case& c : cases) {
        // Called without a third argument, which pins the default rule to blanks.
        EXPECT_EQ(containsWord(c.text, c.phrase), c.blank) << c.text << " | " << c.phrase;
        EXPECT_EQ(containsWord(c.text, c.phrase, WordBoundary::NonWordChar), c.nonWordChar)
            << c.text << " | " << c.phrase;
    }
}

// The number of digits decides how many of them form the generation. Three digits mean generation
// 1 (920), five give their first two (12700 is 12), and four give the first (8700 is 8), or the
// first two when the number starts with 1 (1035 is 10, 1185 is 11).
TEST(Win11CPU, IntelGen) {
    struct Case {
        const char* digits;
        // Zero means no generation could be read; the rows with no digits, one digit and six
        // digits expect it.
        int want;
    };
    const Case cases[] = {{"920", 1}, {"8700", 8}, {"1035", 10}, {"1185", 11}, {"12700", 12},
                          {"14900", 14}, {"7", 0}, {"123456", 0}, {"", 0}};
    for (const Case& c : cases) EXPECT_EQ(intelGen(c.digits), c.want) << c.digits;
}

}  // namespace
}  // namespace qv
