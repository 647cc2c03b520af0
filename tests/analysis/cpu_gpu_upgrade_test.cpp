/*
 * Checks the upgrade advice for the processor and the graphics card: verdict, level, Portuguese
 * summary, facts, advice and links. Small builders fill a Report or GPUInfo with the fields a case
 * needs, tables run many machines through cpuUpgrade and gpuUpgrade, and separate tests compare
 * complete fact and advice lists. The helper rules isTopCPU and isIntegratedGPU get tables of
 * their own for boundary cases. The platform is written straight into the report, so platform
 * detection plays no part.
 */
#include <gtest/gtest.h>

#include "analysis/rules.h"
#include "support/level_print.h"

namespace qv {
namespace {

// The u64 type matters for the products below: 4 * GiB is 2^32, which no longer fits in 32 bits.
constexpr u64 GiB = u64{1} << 30;

// Returns the first match, so a label that occurs twice, as Atual does with several graphics
// cards, gives the earlier value. The fallback text keeps a missing fact apart from one whose
// value is empty.
std::string fact(const UpgradeItem& item, const std::string& label) {
    for (const UpgradeFact& f : item.Facts)
        if (f.Label == label) return f.Value;
    return "<none>";
}

// Maker and product are filled in because the support-list link is built from them. ChipsetSource
// is set even with an empty chipset; the Chipset fact then stays out of the list.
Report board(const char* model, const char* chipset, const char* platform = "desktop") {
    Report r = NewReport("quorvex", "test");
    r.CPU.Model = model;
    r.Board.Manufacturer = "ASUSTeK COMPUTER INC.";
    r.Board.Product = "PRIME B460M-A";
    r.Board.Chipset = chipset;
    r.Board.ChipsetSource = "ID PCI do controlador LPC";
    r.Upgrades.Platform = platform;
    return r;
}

// Advice and links follow the outcome: a replaceable processor gives three tips, or four when the
// chipset is empty, an uncertain one gives no tips but a link to look it up, and Level::No gives
// neither.
TEST(CPUUpgrade, VerdictsTable) {
    struct Case {
        const char* model;
        const char* chipset;
        const char* platform;
        const char* verdict;
        Level level;
        const char* summary;
        size_t advice, links;
    };
    // Name and platform can each rule out a swap: i5-8250U counts as soldered although the
    // platform says desktop, and i5-8400 counts as soldered in a notebook. The i9-10900 on B460 is
    // at the top because it is among the best models named for that board, Core i9-10900 /
    // i7-10700, while the i5-10400 is not.
    const Case cases[] = {
        {"Intel(R) Core(TM) i5-10400 CPU @ 2.90GHz", "B460", "desktop", "dá para trocar", Level::Ok,
         "Soquete LGA1200: aceita Intel Core 10ª geração (não aceita a 11ª).", 3, 1},
        {"Intel(R) Core(TM) i9-10900 CPU @ 2.80GHz", "B460", "desktop", "já no topo", Level::Ok,
         "O processador atual já está entre os melhores desta plataforma.", 3, 1},
        {"AMD Ryzen 5 5600X 6-Core Processor", "", "desktop", "dá para trocar", Level::Limited,
         "Soquete AM4: aceita AMD Ryzen 1000 a 5000 (depende do chipset e da BIOS).", 4, 1},
        // The chipset wins over the socket the processor name suggests.
        {"AMD Ryzen 5 5600X 6-Core Processor", "B650", "desktop", "dá para trocar", Level::Ok,
         "Soquete AM5: aceita AMD Ryzen 7000, 8000G e 9000 (a série 9000 exige BIOS atualizada).", 3, 1},
        {"Intel(R) Core(TM) i7-7820X CPU @ 3.60GHz", "", "desktop", "verificar", Level::Unknown,
         "Processador de servidor/estação de trabalho: a compatibilidade depende muito da placa; consulte a lista do "
         "fabricante.",
         0, 1},
        {"Intel(R) Core(TM) i5-3470 CPU @ 3.20GHz", "H61", "desktop", "plataforma antiga", Level::No,
         "Plataforma antiga: trocar só o processador não compensa. O upgrade indicado é placa-mãe, processador e "
         "memória novos.",
         0, 0},
        {"Intel(R) Core(TM) i5-8400", "", "notebook", "soldado", Level::No,
         "Processador de notebook, soldado na placa (BGA): não é possível trocar.", 0, 0},
        {"Intel(R) Core(TM) i5-8250U CPU", "", "desktop", "soldado", Level::No,
         "Processador de notebook, soldado na placa (BGA): não é possível trocar.", 0, 0},
        {"Intel(R) Core(TM) i5-8400", "", "mini PC", "geralmente soldado", Level::No,
         "Em mini PC o processador quase sempre é soldado ou o projeto não permite troca.", 0, 0},
        {"Intel(R) Core(TM) i5-8400", "", "all-in-one", "geralmente soldado", Level::No,
         "Em all-in-one o processador quase sempre é soldado ou o projeto não permite troca.", 0, 0},
        {"Some Unknown CPU", "", "desktop", "verificar", Level::Unknown,
         "Não foi possível identificar o soquete com segurança.", 0, 1},
        {"", "b460", "desktop", "verificar", Level::Unknown, "Não foi possível identificar o soquete com segurança.", 0, 1},
        {"Intel(R) Core(TM) i7-14700K", "Z790", "desktop", "já no topo", Level::Ok,
         "O processador atual já está entre os melhores desta plataforma.", 3, 1},
    };
    for (const Case& c : cases) {
        UpgradeItem item = cpuUpgrade(board(c.model, c.chipset, c.platform));
        EXPECT_EQ(item.Area, "Processador");
        EXPECT_EQ(item.Verdict, c.verdict) << c.model << " / " << c.chipset;
        EXPECT_EQ(item.Level, c.level) << c.model << " / " << c.chipset;
        EXPECT_EQ(item.Summary, c.summary) << c.model << " / " << c.chipset;
        EXPECT_EQ(item.Advice.size(), c.advice) << c.model << " / " << c.chipset;
        EXPECT_EQ(item.Links.size(), c.links) << c.model << " / " << c.chipset;
        // The row with an empty model passes through here too: the Atual fact must be present with
        // an empty value.
        EXPECT_EQ(fact(item, "Atual"), c.model);
    }
}

TEST(CPUUpgrade, SocketFactsAdviceAndLink) {
    UpgradeItem item = cpuUpgrade(board("AMD Ryzen 5 5600X 6-Core Processor", ""));
    using F = std::vector<std::pair<std::string, std::string>>;
    F got;
    for (const UpgradeFact& f : item.Facts) got.emplace_back(f.Label, f.Value);
    // Compared as an ordered list of pairs, so a moved, extra or missing fact fails too. No
    // Chipset fact appears, since the chipset is empty.
    EXPECT_EQ(got, (F{{"Atual", "AMD Ryzen 5 5600X 6-Core Processor"},
                      {"Família", "AMD Ryzen série 5000"},
                      {"Soquete", "AM4"},
                      {"Aceita", "AMD Ryzen 1000 a 5000 (depende do chipset e da BIOS)"},
                      {"Melhor upgrade típico", "Ryzen 7 5800X3D / Ryzen 9 5950X"}}));
    // The first tip is the extra one for an unidentified chipset, which accounts for four tips
    // against three in the table above.
    EXPECT_EQ(item.Advice.items(),
              (std::vector<std::string>{
                  "O chipset não foi identificado: a lista abaixo vale para o soquete, mas alguns chipsets aceitam "
                  "menos gerações.",
                  "Atualize a BIOS antes de instalar o processador novo.",
                  "Confira a lista oficial de CPUs suportadas da placa: varia por modelo e versão de BIOS.",
                  "Processadores mais fortes podem exigir cooler e fonte melhores."}));
    ASSERT_EQ(item.Links.size(), 1u);
    EXPECT_EQ(item.Links[0].Label, "Lista de CPUs suportadas pela ASUSTeK COMPUTER INC. PRIME B460M-A");
    // The search text is maker, product and a fixed ending, with spaces turned into plus signs.
    EXPECT_EQ(item.Links[0].URL, "https://www.google.com/search?q=ASUSTeK+COMPUTER+INC.+PRIME+B460M-A+CPU+support+list");

    item = cpuUpgrade(board("Intel(R) Core(TM) i5-10400", "B460"));
    EXPECT_EQ(fact(item, "Chipset"), "B460 (identificado pelo ID PCI do controlador LPC)");
    EXPECT_EQ(fact(item, "Melhor upgrade típico"), "Core i9-10900 / i7-10700");

    // The same processor gets one link in the table above; with neither maker nor product there is
    // nothing to search for, and the link is left out.
    Report r = board("Intel(R) Core(TM) i7-7820X", "");
    r.Board.Manufacturer.clear();
    r.Board.Product.clear();
    EXPECT_TRUE(cpuUpgrade(r).Links.empty());
}

TEST(CPUUpgrade, IsTopCPU) {
    struct Case {
        const char* model;
        const char* best;
        bool want;
    };
    // Whole model numbers have to match, without regard to case: 5800X is not 5800X3D, and
    // i7-77000 does not pass for i7-7700K. Models in brackets count as well, so both i7-7700 and
    // i7-7700K are top for the first text. An empty processor name matches nothing.
    const Case cases[] = {
        {"Intel(R) Core(TM) i7-7700 CPU", "Core i7-7700 (i7-7700K em placas Z170)", true},
        {"Intel(R) Core(TM) i7-7700K CPU", "Core i7-7700 (i7-7700K em placas Z170)", true},
        {"Intel(R) Core(TM) i5-7170", "Core i7-7700 (i7-7700K em placas Z170)", false},  // Z170 is no token
        {"Intel(R) Core(TM) i7-77000", "Core i7-7700K", false},
        {"AMD Ryzen 7 5800X3D 8-Core Processor", "Ryzen 7 5800X3D / Ryzen 9 5950X", true},
        {"AMD Ryzen 7 5800X 8-Core Processor", "Ryzen 7 5800X3D / Ryzen 9 5950X", false},
        {"amd ryzen 9 5950x", "Ryzen 7 5800X3D / Ryzen 9 5950X", true},
        {"Intel(R) Core(TM) Ultra 9 285K", "Core Ultra 9 285K / Core Ultra 7 265K", true},
        {"", "Core i9-9900K", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isTopCPU(c.model, c.best), c.want) << c.model << " | " << c.best;
}

GPUInfo gpu(const char* model, const char* vendor, u64 vram, const char* note = "") {
    GPUInfo g;
    g.Model = model;
    g.Vendor = vendor;
    g.VRAMBytes = vram;
    g.VRAMNote = note;
    return g;
}

TEST(GPUUpgrade, IsIntegratedGPU) {
    struct Case {
        GPUInfo gpu;
        bool want;
    };
    // For the RX 6600 the limit is 1 GiB inclusive: 1073741824 bytes count as integrated, one byte
    // more as dedicated. A size of 0 is not treated as small, so the name then decides, and the
    // Vega 8 and 610M still count as integrated. The shared-memory note is enough for a name that
    // says nothing, and the Arc A750 is dedicated although its vendor is Intel.
    const Case cases[] = {
        {gpu("Intel(R) UHD Graphics 630", "Intel", 0), true},
        {gpu("Intel(R) Arc(TM) A750 Graphics", "Intel", 8 * GiB), false},
        {gpu("Some adapter", "", 0, "compartilhada com o sistema"), true},
        {gpu("AMD Radeon(TM) Graphics", "AMD", 512u << 20), true},
        {gpu("AMD Radeon RX 6600", "AMD", 512u << 20), true},
        {gpu("AMD Radeon RX 6600", "AMD", GiB), true},
        {gpu("AMD Radeon RX 6600", "AMD", GiB + 1), false},
        {gpu("AMD Radeon RX 6600", "AMD", 2 * GiB), false},
        {gpu("AMD Radeon RX 6600", "AMD", 0), false},
        {gpu("AMD RADEON VEGA 8 GRAPHICS", "", 0), true},
        {gpu("Radeon 610M", "", 0), true},
        {gpu("Intel Iris Xe", "", 0), true},
        {gpu("NVIDIA GeForce GTX 1650", "NVIDIA", 4 * GiB), false},
        {gpu("Microsoft Basic Display Adapter", "", 0), false},
    };
    // The size is printed too, because five rows share the name RX 6600.
    for (const Case& c : cases) EXPECT_EQ(isIntegratedGPU(c.gpu), c.want) << c.gpu.Model << " " << c.gpu.VRAMBytes;
}

TEST(GPUUpgrade, VerdictsTable) {
    struct Case {
        const char* name;
        const char* platform;
        std::vector<GPUInfo> gpus;
        std::vector<SystemSlot> slots;
        const char* verdict;
        Level level;
        const char* summary;
    };
    const SystemSlot freeX16{"PCIEX16_1", "PCIe x16", "", "", "", true};
    const SystemSlot usedX16{"PCIEX16_1", "PCIe x16", "", "", "", false};
    const GPUInfo uhd = gpu("Intel(R) UHD Graphics 630", "Intel", 0);
    // The platform is judged before the slots: the notebook has a free x16 slot and still gets no
    // upgrade. One free slot is enough, even listed after a taken one. An empty slot list reads as
    // unknown and gives the cautious verdict, not as proof that no slot exists. Card A and Card B
    // both have 0 bytes, and the later one is named.
    const Case cases[] = {
        {"dedicated card", "desktop", {uhd, gpu("NVIDIA GeForce GTX 1650", "NVIDIA", 4 * GiB)}, {}, "dá para trocar",
         Level::Ok, "Já existe placa de vídeo dedicada (NVIDIA GeForce GTX 1650): dá para trocar por uma mais forte."},
        {"later adapter wins a tie", "desktop", {gpu("Card A", "", 0), gpu("Card B", "", 0)}, {}, "dá para trocar",
         Level::Ok, "Já existe placa de vídeo dedicada (Card B): dá para trocar por uma mais forte."},
        {"notebook", "notebook", {uhd}, {freeX16}, "sem upgrade", Level::No,
         "Em notebooks o vídeo é soldado na placa. A única alternativa é uma placa externa (eGPU) via "
         "Thunderbolt/USB4, quando o notebook tem essa porta."},
        {"all-in-one", "all-in-one", {uhd}, {}, "geralmente não", Level::No,
         "Em all-in-one normalmente não há espaço nem slot para placa de vídeo."},
        {"slot taken", "desktop", {uhd}, {usedX16}, "slot ocupado", Level::Limited,
         "O slot PCIe x16 está ocupado por outra placa."},
        {"no slot listed", "desktop", {uhd}, {}, "provável", Level::Limited,
         "Só há vídeo integrado. Desktops quase sempre têm slot PCIe x16; confirme no manual ou abrindo o gabinete."},
        {"free slot", "servidor", {uhd}, {usedX16, freeX16}, "dá para adicionar", Level::Ok,
         "Só há vídeo integrado: dá para instalar uma placa de vídeo dedicada no slot PCIe x16."},
        {"no adapter at all", "desktop", {}, {}, "provável", Level::Limited,
         "Só há vídeo integrado. Desktops quase sempre têm slot PCIe x16; confirme no manual ou abrindo o gabinete."},
    };
    for (const Case& c : cases) {
        Report r = NewReport("quorvex", "test");
        r.Upgrades.Platform = c.platform;
        for (const GPUInfo& g : c.gpus) r.GPU.GPUs.push_back(g);
        for (const SystemSlot& s : c.slots) r.Upgrades.Slots.push_back(s);
        UpgradeItem item = gpuUpgrade(r);
        EXPECT_EQ(item.Area, "Placa de vídeo");
        EXPECT_EQ(item.Verdict, c.verdict) << c.name;
        EXPECT_EQ(item.Level, c.level) << c.name;
        EXPECT_EQ(item.Summary, c.summary) << c.name;
        // Two tips come with the outcomes that leave room for a card, even when the slot is
        // occupied; Level::No gets none.
        const bool noAdvice = c.level == Level::No;
        EXPECT_EQ(item.Advice.size(), noAdvice ? 0u : 2u) << c.name;
        EXPECT_TRUE(item.Links.empty()) << c.name;
    }
}

TEST(GPUUpgrade, Facts) {
    Report r = NewReport("quorvex", "test");
    r.Upgrades.Platform = "desktop";
    r.GPU.GPUs.push_back(gpu("Intel(R) UHD Graphics 630", "Intel", 0));
    r.GPU.GPUs.push_back(gpu("NVIDIA GeForce GTX 1650", "NVIDIA", 4 * GiB));
    r.GPU.GPUs.push_back(gpu("Generic adapter", "", 0));
    r.Upgrades.Slots.push_back({"PCIEX16_1", "PCIe x16", "", "", "", false});
    r.Upgrades.Slots.push_back({"PCIEX16_2", "PCIe x16", "", "", "", true});
    // This free x1 slot must not count: the expected text is 1 free of 2, from the two x16 slots
    // alone.
    r.Upgrades.Slots.push_back({"PCIEX1_1", "PCIe x1", "", "", "", true});
    UpgradeItem item = gpuUpgrade(r);
    using F = std::vector<std::pair<std::string, std::string>>;
    F got;
    for (const UpgradeFact& f : item.Facts) got.emplace_back(f.Label, f.Value);
    // There is one Atual fact per adapter, in report order. The integrated one is marked as such,
    // the card with memory shows its size, and the adapter with 0 bytes shows the bare name
    // instead of 0 GiB.
    EXPECT_EQ(got, (F{{"Atual", "Intel(R) UHD Graphics 630 (integrada)"},
                      {"Atual", "NVIDIA GeForce GTX 1650 (4 GiB)"},
                      {"Atual", "Generic adapter"},
                      {"Slots PCIe x16 (firmware)", "1 livre(s) de 2"}}));
    EXPECT_EQ(item.Advice.items(),
              (std::vector<std::string>{
                  "Confira a potência e os conectores da fonte (PSU): placas intermediárias pedem 500–650 W com "
                  "conector PCIe de 8 pinos.",
                  "Meça o espaço no gabinete; em gabinetes compactos use placas low profile."}));
}

}  // namespace
}  // namespace qv
