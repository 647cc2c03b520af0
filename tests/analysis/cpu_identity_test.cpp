/*
 * Checks how a processor name becomes a socket, a family and the mobile, legacy and server flags,
 * and how a report is sorted into a platform kind. identifyCPU is given bare strings, while
 * platformKind reads virtualization, chassis, batteries and processor name from a report. The rows
 * pin down which rule wins as well as the results, so a rule moved to another place can show up as
 * a failing row.
 */
#include <gtest/gtest.h>

#include "analysis/rules.h"

namespace qv {
namespace {

TEST(IdentifyCPU, NamesTable) {
    struct Case {
        const char* model;
        const char* socket;
        bool mobile, legacy, server;
        const char* family;
    };
    // The socket is left empty for the mobile and server rows, while the legacy Intel Core rows
    // keep theirs. The generation comes from the leading digits of the number: i5-8250U is the
    // 8th, yet i5-1035G1 is the 10th although it also has four digits. The i7-7820X keeps its Core
    // family text but is flagged as a server part. Ryzen 7 6800 is mobile without a mobile suffix,
    // and its family then lacks the notebook remark.
    const Case cases[] = {
        {"Intel(R) Core(TM) i7-12700K", "LGA1700", false, false, false, "Intel Core 12ª geração"},
        {"Intel(R) Core(TM) i5-1035G1 CPU @ 1.00GHz", "", true, false, false, "Intel Core 10ª geração (notebook)"},
        {"Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz", "", true, false, false, "Intel Core 8ª geração (notebook)"},
        {"Intel(R) Core(TM) i5-8400 CPU @ 2.80GHz", "LGA1151v2", false, false, false, "Intel Core 8ª geração"},
        {"Intel(R) Core(TM) i7-7700 CPU", "LGA1151", false, false, false, "Intel Core 7ª geração"},
        {"Intel(R) Core(TM) i5-10400", "LGA1200", false, false, false, "Intel Core 10ª geração"},
        {"Intel(R) Core(TM) i7-7820X CPU @ 3.60GHz", "", false, false, true, "Intel Core 7ª geração"},
        {"Intel(R) Core(TM) i5-3470 CPU @ 3.20GHz", "LGA1155", false, true, false, "Intel Core 3ª geração"},
        {"Intel(R) Core(TM) i5-4590 CPU @ 3.30GHz", "LGA1150", false, true, false, "Intel Core 4ª geração"},
        {"Intel(R) Core(TM) i7-7700HQ", "", true, false, false, "Intel Core 7ª geração (notebook)"},
        // A suffix counts as mobile when it merely starts with a mobile letter group.
        {"Intel(R) Core(TM) i7-1185G7E", "", true, false, false, "Intel Core 11ª geração (notebook)"},
        {"Intel(R) Core(TM) Ultra 7 265KF", "LGA1851", false, false, false, "Intel Core Ultra 200S"},
        {"Intel(R) Core(TM) Ultra 9 285", "LGA1851", false, false, false, "Intel Core Ultra 200S"},
        {"Intel(R) Core(TM) Ultra 7 155H", "", true, false, false, "Intel Core Ultra (notebook)"},
        {"Intel(R) Core(TM) Ultra 5 245HX", "", true, false, false, "Intel Core Ultra (notebook)"},
        {"Intel(R) Pentium(R) CPU G4560 @ 3.50GHz", "LGA1151", false, false, false, "Intel Pentium/Celeron"},
        {"Intel(R) Pentium(R) Gold G5400", "LGA1151v2", false, false, false, "Intel Pentium/Celeron"},
        {"Intel(R) Celeron(R) G6900", "LGA1200", false, false, false, "Intel Pentium/Celeron"},
        {"Intel(R) Celeron(R) CPU G1610 @ 2.60GHz", "", false, true, false, "Intel Pentium/Celeron antigo"},
        {"Intel(R) Celeron(R) N4020 CPU @ 1.10GHz", "", true, false, false, "processador de baixo consumo (soldado)"},
        {"Intel(R) N100", "", true, false, false, "processador de baixo consumo (soldado)"},
        {"Intel(R) Atom(TM) x5-Z8350", "", true, false, false, "processador de baixo consumo (soldado)"},
        {"Intel(R) Xeon(R) CPU E5-2680 v4", "", false, false, true, "processador de servidor/estação de trabalho"},
        {"AMD Ryzen 5 5600X 6-Core Processor", "AM4", false, false, false, "AMD Ryzen série 5000"},
        {"AMD Ryzen 7 7700 8-Core Processor", "AM5", false, false, false, "AMD Ryzen série 7000"},
        {"AMD Ryzen 7 5800H with Radeon Graphics", "", true, false, false, "AMD Ryzen série 5000 (notebook)"},
        {"AMD Ryzen 5 6600U with Radeon Graphics", "", true, false, false, "AMD Ryzen série 6000 (notebook)"},
        {"AMD Ryzen 7 6800", "", true, false, false, "AMD Ryzen série 6000"},
        {"AMD Ryzen 7 5800X3D 8-Core Processor", "AM4", false, false, false, "AMD Ryzen série 5000"},
        {"AMD Ryzen 5 PRO 4650G", "AM4", false, false, false, "AMD Ryzen série 4000"},
        {"AMD Ryzen 9 7945HX3D", "", true, false, false, "AMD Ryzen série 7000 (notebook)"},
        {"AMD Ryzen 7 7800X3D 8-Core Processor", "AM5", false, false, false, "AMD Ryzen série 7000"},
        {"AMD Ryzen 5 7640HSX", "AM5", false, false, false, "AMD Ryzen série 7000"},  // whole suffix only
        {"AMD Ryzen Threadripper 3970X 32-Core Processor", "", false, false, true,
         "processador de servidor/estação de trabalho"},
        {"AMD EPYC 7302 16-Core Processor", "", false, false, true, "processador de servidor/estação de trabalho"},
        {"AMD Ryzen AI 9 HX 370 w/ Radeon 890M", "", true, false, false, "Ryzen AI (notebook)"},
        {"AMD Athlon Gold 3150G with Radeon Graphics", "AM4", false, false, false, "AMD Athlon"},
        {"AMD FX-8350 Eight-Core Processor", "", false, true, false, "AMD FX/A-series (AM3+/FM2+)"},
        {"AMD A10-7850K Radeon R7, 12 Compute Cores 4C+8G", "", false, true, false, "AMD FX/A-series (AM3+/FM2+)"},
        {"AMD Phenom(tm) II X4 955 Processor", "", false, true, false, "AMD FX/A-series (AM3+/FM2+)"},
        {"Apple M1", "", true, false, false, "processador ARM (soldado)"},
        {"Snapdragon (TM) 8cx Gen 3", "", true, false, false, "processador ARM (soldado)"},
        {"  ", "", false, false, false, ""},
        {"", "", false, false, false, ""},
        {"QEMU Virtual CPU version 2.5+", "", false, false, false, ""},
    };
    for (const Case& c : cases) {
        // A name that is blank or matches no rule is not an error: it gives empty texts and three
        // false flags, the same for two spaces as for an empty string.
        CPUIdentity id = identifyCPU(c.model);
        EXPECT_EQ(id.Socket, c.socket) << c.model;
        EXPECT_EQ(id.Mobile, c.mobile) << c.model;
        EXPECT_EQ(id.Legacy, c.legacy) << c.model;
        EXPECT_EQ(id.Server, c.server) << c.model;
        EXPECT_EQ(id.Family, c.family) << c.model;
    }
}

// The filler is 1 << 20, or 1048576, characters long. Placed after the model number it must not
// disturb the result; placed before it, the name counts as unidentified and the family is empty.
// In both cases the call has to return normally.
TEST(IdentifyCPU, AbsurdlyLongNameDoesNotFault) {
    std::string name = "Intel(R) Core(TM) i5-8400 " + std::string(1 << 20, 'x') + " Pentium";
    EXPECT_EQ(identifyCPU(name).Socket, "LGA1151v2");
    EXPECT_EQ(identifyCPU(std::string(1 << 20, 'y') + " Ryzen 5 5600").Family, "");
}

TEST(PlatformKind, RulesInOrder) {
    struct Case {
        const char* virtualization;
        const char* chassis;
        bool battery;
        const char* model;
        const char* want;
    };
    // The guest marker beats chassis and battery, in lower or upper case; a host marker has no
    // effect. Next comes a known chassis name, which also beats the battery, so a Mini PC with a
    // battery stays a mini PC. With an unknown chassis a battery makes it a notebook, and failing
    // that a mobile processor such as the i5-8250U does. What is left is a desktop.
    const Case cases[] = {
        {"QEMU/KVM (guest)", "Notebook", true, "", "máquina virtual"},
        {"kvm (GUEST)", "", false, "", "máquina virtual"},
        {"kvm (host)", "Torre", false, "", "desktop"},
        {"", "Portátil", false, "", "notebook"},
        {"", "Portatil", false, "", "desktop"},  // exact chassis names only
        {"", "desktop", true, "", "notebook"},   // case matters: falls through to the battery
        {"", "Outro", true, "", "notebook"},
        {"", "Desconhecido", false, "Intel(R) Core(TM) i5-8250U CPU", "notebook"},
        {"", "Desconhecido", false, "Intel(R) Core(TM) i5-8400", "desktop"},
        {"", "", false, "", "desktop"},
        {"", "Mini PC", true, "", "mini PC"},
        {"", "Stick PC", false, "", "mini PC"},
        {"", "All-in-One", false, "", "all-in-one"},
        {"", "Servidor de rack", false, "", "servidor"},
        {"", "Compacto (space-saving)", true, "", "desktop"},
        {"", "Conversível (2 em 1)", false, "", "notebook"},
        {"", "Docking station", false, "", "desktop"},
    };
    for (const Case& c : cases) {
        Report r = NewReport("quorvex", "test");
        r.System.Virtualization = c.virtualization;
        r.Board.ChassisType = c.chassis;
        // A default Battery is enough, as the rule depends on the list having an entry and not on
        // its values.
        if (c.battery) r.Peripherals.Batteries.push_back(Battery{});
        r.CPU.Model = c.model;
        // The message shows virtualization and chassis alone; the two Desconhecido rows differ in
        // the processor model, so tell them apart by the wanted value.
        EXPECT_EQ(platformKind(r), c.want) << c.virtualization << " | " << c.chassis;
    }
}

}  // namespace
}  // namespace qv
