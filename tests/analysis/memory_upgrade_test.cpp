/*
 * Pins what the memory part of the upgrade analysis tells a buyer: the verdict, level, summary,
 * facts and advice from memoryUpgrade, and the isSolderedModule and replacementOptions helpers.
 * Small builders make modules and empty slots and wrap them in a report with a slot count, a
 * firmware maximum and a platform, and the tests compare what comes back. The Portuguese texts are
 * matched word for word, so a change of wording in the rules has to be made here too. No state is
 * shared between tests.
 */
#include <gtest/gtest.h>

#include "analysis/rules.h"
#include "support/level_print.h"

namespace qv {
namespace {

// The u64 operand keeps products such as 128 * GiB in 64-bit arithmetic, where int would overflow.
constexpr u64 GiB = u64{1} << 30;

// The defaults describe an ordinary removable module: neither the type, the form factor nor the
// slot name "DIMM" marks it as soldered. Cases override just the fields they are about.
MemoryModule module(u64 gib, const char* type = "DDR4", const char* form = "SODIMM", u32 speed = 3200) {
    MemoryModule m;
    m.Slot = "DIMM";
    m.CapacityBytes = gib * GiB;
    m.Type = type;
    m.FormFactor = form;
    m.SpeedMTs = speed;
    return m;
}

// The flag is what makes a slot empty, not a zero capacity: AbsurdCountsDoNotFault passes a module
// of 0 GiB without the flag and it still counts as in use.
MemoryModule emptySlot() {
    MemoryModule m;
    m.Empty = true;
    return m;
}

// A maxGiB of 0 stands for a firmware that reports no maximum, and a slotsTotal of 0 or less for
// one that gives no usable slot count. TotalBytes is not set, so the installed size expected in
// the facts has to come from the modules.
Report withModules(std::vector<MemoryModule> modules, i64 slotsTotal, u64 maxGiB, const char* platform = "desktop") {
    Report r = NewReport("quorvex", "test");
    for (auto& m : modules) r.Memory.Modules.push_back(m);
    r.Memory.SlotsTotal = slotsTotal;
    r.Memory.MaxCapacityBytes = maxGiB * GiB;
    r.Upgrades.Platform = platform;
    return r;
}

std::string fact(const UpgradeItem& item, const std::string& label) {
    for (const UpgradeFact& f : item.Facts)
        if (f.Label == label) return f.Value;
    return "<none>";
}

// A non-empty ModulesStatus means the module list could not be read. The reason is carried into
// the summary after the colon, and the level is Unknown rather than No.
TEST(MemoryUpgrade, UnreadableModules) {
    Report r = NewReport("quorvex", "test");
    r.Memory.ModulesStatus = "nenhum módulo informado pelo firmware (comum em máquinas virtuais)";
    // With no modules to add up, this total is the one source for the installed size, and it
    // becomes the single fact of the item.
    r.Memory.TotalBytes = 8 * GiB;
    UpgradeItem item = memoryUpgrade(r);
    EXPECT_EQ(item.Area, "Memória RAM");
    EXPECT_EQ(item.Verdict, "verificar");
    EXPECT_EQ(item.Level, Level::Unknown);
    EXPECT_EQ(item.Summary,
              "Não foi possível ler os pentes de memória: nenhum módulo informado pelo firmware (comum em máquinas "
              "virtuais)");
    // ASSERT rather than EXPECT, because indexing a shorter list below would read past its end.
    ASSERT_EQ(item.Advice.size(), 1u);
    EXPECT_EQ(item.Advice[0],
              "Rode o programa como administrador (Windows) ou com sudo (Linux) para ver slots e pentes.");
    ASSERT_EQ(item.Facts.size(), 1u);
    EXPECT_EQ(item.Facts[0].Label, "Instalada");
    EXPECT_EQ(item.Facts[0].Value, "8 GiB");
    EXPECT_TRUE(item.Links.empty());
}

TEST(MemoryUpgrade, OneModuleWithAFreeSlot) {
    UpgradeItem item = memoryUpgrade(withModules({module(8)}, 2, 32));
    // The order matters as well as the text, since the loop compares by position. One module in
    // two slots leaves one free, and 8 GiB is below the 32 GiB maximum, so adding is possible.
    const std::vector<UpgradeFact> want = {
        {"Instalada", "8 GiB em 1 pente(s)"},
        {"Slots", "1 em uso de 2 (1 livre)"},
        {"Tipo para comprar", "DDR4 SODIMM de 3200 MT/s ou mais"},
        {"Máximo suportado (firmware)", "32 GiB"},
        {"Dual channel", "não (só 1 pente)"},
    };
    ASSERT_EQ(item.Facts.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(item.Facts[i].Label, want[i].Label);
        EXPECT_EQ(item.Facts[i].Value, want[i].Value);
    }
    EXPECT_EQ(item.Verdict, "dá para adicionar");
    EXPECT_EQ(item.Level, Level::Ok);
    EXPECT_EQ(item.Summary, "1 slot(s) livre(s): dá para adicionar pentes sem tirar os atuais, até 32 GiB no total.");
    ASSERT_EQ(item.Advice.size(), 1u);
    EXPECT_EQ(item.Advice[0],
              "Adicione um pente igual ao atual (8 GiB DDR4 SODIMM) para ativar o dual channel; isso melhora bastante "
              "o desempenho, principalmente do vídeo integrado.");
}

// Covers the choice between adding, replacing, being at the maximum and having no upgrade. The
// advice list is compared whole, so an extra or reordered line fails just like a missing one.
TEST(MemoryUpgrade, VerdictsTable) {
    struct Case {
        const char* name;
        Report report;
        const char* verdict;
        Level level;
        std::vector<std::string> advice;
    };
    MemoryModule soldered8 = module(8, "LPDDR5", "Row of chips", 6400);
    // Type and form factor are those of a removable module on purpose, so the bank text set below
    // is what has to give it away as soldered.
    MemoryModule onboard8 = module(8, "DDR4", "SODIMM", 3200);
    onboard8.Slot = "ChannelA-DIMM0";
    // "Onboard" here marks the module as soldered although the slot name says DIMM. It takes one
    // of the two slots, so options cover one module: 16 GiB new + 8 GiB soldered = 24 GiB.
    onboard8.Bank = "BANK 0 Onboard";
    // Options must beat what is installed and stay within the maximum. From 8 + 8 = 16 GiB in two
    // slots, 2 × 16 = 32 fits a 32 GiB limit but 2 × 32 = 64 does not; without a limit both are
    // offered. From 32 + 32 = 64 with a limit of 96, 2 × 48 = 96 still fits. Reaching the maximum
    // wins over free slots: 16 + 16 = 32 of 32 is "já no máximo" with two slots open.
    const Case cases[] = {
        {"two modules fill both slots", withModules({module(8), module(8)}, 2, 32), "trocar pentes", Level::Limited,
         {"Opção: 2 × 16 GiB = 32 GiB DDR4 SODIMM de 3200 MT/s ou mais."}},
        {"no firmware maximum gives two options", withModules({module(8), module(8)}, 2, 0), "trocar pentes",
         Level::Limited,
         {"Opção: 2 × 16 GiB = 32 GiB DDR4 SODIMM de 3200 MT/s ou mais.",
          "Opção: 2 × 32 GiB = 64 GiB DDR4 SODIMM de 3200 MT/s ou mais."}},
        {"soldered LPDDR fills the only slot", withModules({soldered8}, 1, 0), "sem upgrade", Level::No, {}},
        {"soldered plus a full slot", withModules({onboard8, module(8)}, 2, 0), "trocar pentes", Level::Limited,
         {"Opção: 1 × 16 GiB = 24 GiB (somando a memória soldada) DDR4 SODIMM de 3200 MT/s ou mais.",
          "Opção: 1 × 32 GiB = 40 GiB (somando a memória soldada) DDR4 SODIMM de 3200 MT/s ou mais."}},
        {"at the firmware maximum even with free slots", withModules({module(16), module(16)}, 4, 32),
         "já no máximo", Level::No,
         {"Algumas placas aceitam mais do que o firmware informa; confira o manual se precisar ir além."}},
        {"mixed sizes with free slots", withModules({module(8, "DDR4", "DIMM"), module(4, "DDR4", "DIMM"), emptySlot()}, 3, 0),
         "dá para adicionar", Level::Ok,
         {"Use pentes DDR4 DIMM de 3200 MT/s ou mais, de preferência do mesmo tamanho e em pares.",
          "Os pentes atuais têm tamanhos diferentes; trocar por um par igual também melhora o desempenho (dual "
          "channel completo)."}},
        {"notebook with four slots listed", withModules({module(8), module(8)}, 4, 0, "notebook"),
         "dá para adicionar", Level::Ok,
         {"Use pentes DDR4 SODIMM de 3200 MT/s ou mais, de preferência do mesmo tamanho e em pares.",
          "Notebooks às vezes informam mais slots do que realmente têm; confirme no manual."}},
        {"notebook with two slots gets no slot warning", withModules({module(8), module(16)}, 2, 0, "notebook"),
         "trocar pentes", Level::Limited,
         {"Opção: 2 × 16 GiB = 32 GiB DDR4 SODIMM de 3200 MT/s ou mais.",
          "Opção: 2 × 32 GiB = 64 GiB DDR4 SODIMM de 3200 MT/s ou mais.",
          "Os pentes atuais têm tamanhos diferentes; trocar por um par igual também melhora o desempenho (dual "
          "channel completo)."}},
        {"full slots and no bigger option under the maximum", withModules({module(32), module(32)}, 2, 96),
         "trocar pentes", Level::Limited, {"Opção: 2 × 48 GiB = 96 GiB DDR4 SODIMM de 3200 MT/s ou mais."}},
    };
    for (const Case& c : cases) {
        UpgradeItem item = memoryUpgrade(c.report);
        EXPECT_EQ(item.Verdict, c.verdict) << c.name;
        EXPECT_EQ(item.Level, c.level) << c.name;
        EXPECT_EQ(item.Advice.items(), c.advice) << c.name;
        EXPECT_TRUE(item.Links.empty()) << c.name;
    }
}

TEST(MemoryUpgrade, SolderedFactsAndCounts) {
    UpgradeItem item = memoryUpgrade(withModules({module(8, "LPDDR5", "Row of chips", 6400)}, 1, 0));
    EXPECT_EQ(item.Summary, "A memória é soldada na placa: não há como aumentar.");
    EXPECT_EQ(fact(item, "Memória soldada"), "1 módulo(s) soldado(s) na placa");
    // A soldered module gives the type but not the form factor to buy.
    EXPECT_EQ(fact(item, "Tipo para comprar"), "LPDDR5 de 6400 MT/s ou mais");

    // Listed empty slots and slots the firmware counts beyond the list both count as free.
    item = memoryUpgrade(withModules({module(8), emptySlot()}, 4, 0));
    // 4 slots minus 1 in use gives 3 free, although the list shows one empty slot.
    EXPECT_EQ(fact(item, "Slots"), "1 em uso de 4 (3 livre)");
    EXPECT_EQ(fact(item, "Dual channel"), "não (só 1 pente)");
    // A total of 0 is below the two modules listed, so the list length is used instead and no slot
    // is free.
    item = memoryUpgrade(withModules({module(8), module(8)}, 0, 0));
    EXPECT_EQ(fact(item, "Slots"), "2 em uso de 2 (0 livre)");
    EXPECT_EQ(fact(item, "Dual channel"), "sim (pentes iguais)");
    // A maximum of 0 drops the row instead of printing "0 GiB".
    EXPECT_EQ(fact(item, "Máximo suportado (firmware)"), "<none>");
    EXPECT_EQ(fact(item, "Memória soldada"), "<none>");
}

TEST(MemoryUpgrade, IsSolderedModule) {
    struct Case {
        const char* type;
        const char* form;
        const char* slot;
        const char* bank;
        bool want;
    };
    // One marker is enough, and it may sit in the type, form factor, slot or bank. "Row of chips"
    // counts but a bare "chips" does not, both "Onboard" and "on board" are accepted, and a module
    // with no text at all is taken as removable.
    const Case cases[] = {
        {"lpddr4x", "", "", "", true},     {"DDR4", "Row of chips", "", "", true},
        {"DDR4", "FPBGA", "", "", true},   {"DDR4", "chips", "", "", false},
        {"DDR4", "SODIMM", "Onboard", "", true}, {"DDR4", "SODIMM", "DIMM 0", "BANK 0 on board", true},
        {"DDR4", "SODIMM", "Soldered", "", true}, {"DDR4", "SODIMM", "DIMM 0", "BANK 0", false},
        {"", "", "", "", false},
    };
    for (const Case& c : cases) {
        MemoryModule m;
        m.Type = c.type;
        m.FormFactor = c.form;
        m.Slot = c.slot;
        m.Bank = c.bank;
        EXPECT_EQ(isSolderedModule(m), c.want) << c.type << "/" << c.form << "/" << c.slot << "/" << c.bank;
    }
}

// The first argument is the installed size, the third the maximum (0 for none) and the fourth the
// number of slots. Zero or negative slots give no options.
TEST(MemoryUpgrade, ReplacementOptions) {
    EXPECT_TRUE(replacementOptions(16 * GiB, 0, 0, 0).empty());
    EXPECT_TRUE(replacementOptions(16 * GiB, 0, 0, -3).empty());
    // 2 × 8 = 16 GiB gains nothing and 2 × 32 = 64 GiB breaks the limit, which leaves one option.
    EXPECT_EQ(replacementOptions(16 * GiB, 0, 32 * GiB, 2), std::vector<std::string>{"2 × 16 GiB = 32 GiB"});
    // Two modules of 64 GiB would just equal the 128 GiB already there, and nothing larger is
    // offered.
    EXPECT_EQ(replacementOptions(128 * GiB, 0, 0, 2), std::vector<std::string>{});
    // An absurd slot count neither wraps around nor faults.
    auto huge = replacementOptions(16 * GiB, 0, 0, i64{1} << 62);
    ASSERT_EQ(huge.size(), 2u);
    // rfind with position 0 tests the prefix alone, so the printed total is left open.
    EXPECT_EQ(huge[0].rfind("4611686018427387904 × 8 GiB = ", 0), 0u) << huge[0];
}

TEST(MemoryUpgrade, AbsurdCountsDoNotFault) {
    // The negative slot count gives way to the two listed entries: the module in use and the empty
    // one.
    Report r = withModules({module(0, "", "", 0), emptySlot()}, -5, 0);
    UpgradeItem item = memoryUpgrade(r);
    EXPECT_EQ(fact(item, "Slots"), "1 em uso de 2 (1 livre)");
    EXPECT_EQ(fact(item, "Tipo para comprar"), "<none>");
    r = withModules({module(8)}, i64{1} << 60, 0);
    EXPECT_EQ(memoryUpgrade(r).Level, Level::Ok);
}

}  // namespace
}  // namespace qv
