/*
 * Checks the whole Windows 11 assessment that win11Readiness builds from a report. goodPC supplies
 * a machine that passes, a test changes one or more fields of a fresh copy, and the result is
 * compared down to the displayed text. The tests go from the single checks, found by name through
 * the check helper, to the overall verdict and summary, and then to the sentence about the current
 * system and the notes. Several checks depend on one another's inputs, such as the TPM advice on
 * the processor model, so changing a base value in goodPC can move results in many tables.
 */
#include <gtest/gtest.h>

#include "analysis/analysis.h"
#include "support/level_print.h"

namespace qv {
namespace {

// The one is widened to 64 bits before the shift because the products need it: 16 * GiB is
// 17179869184, beyond 32 bits. Memory is counted in these binary units, while the disks below use
// decimal GB.
constexpr u64 GiB = u64{1} << 30;

// A machine that meets every requirement; each test spoils one thing.
Report goodPC() {
    Report r = NewReport("quorvex", "test");
    // Steers the texts as well as the facts: the sentence about the current system and the advice
    // for a legacy boot both change with this value.
    r.System.GoOS = "windows";
    r.System.Platform = "Microsoft Windows 10 Pro";
    r.CPU.Model = "Intel(R) Core(TM) i5-10400 CPU @ 2.90GHz";
    r.CPU.LogicalCores = 12;
    // Upper case here and lower case in later tests, so the match has to ignore case. If it did
    // not, AllGood would see a seventh check for missing instructions.
    r.CPU.Flags.push_back("SSE4_2");
    r.CPU.Flags.push_back("POPCNT");
    r.Board.TPM.Version = "2.0";
    // Separates "looked and found no TPM" from "could not look". With this still true, an empty
    // Version is reported as no visible TPM; the rows that reset the whole TPMInfo expect a failed
    // reading instead.
    r.Board.TPM.Checked = true;
    r.Board.TPM.Manufacturer = "INTC";
    r.Board.UEFI = "UEFI";
    // The state travels as display text, so the rules compare words; the row with ATIVADO shows
    // that case does not matter and that the text is shown as received.
    r.Board.SecureBoot = "ativado";
    r.Memory.TotalBytes = 16 * GiB;
    PhysicalDisk d;
    // Shown as 512,1 GB, which is this number divided by 10^9 and rounded to one decimal.
    d.SizeBytes = 512110190592;
    r.Storage.Disks.push_back(d);
    return r;
}

// Finds a check by its label, so a test does not depend on the position, which shifts when the
// instruction check is present. The pointer leads into w.Checks: keep the section alive while
// using it, and expect null when there is no such check.
const Check* check(const Win11Section& w, const std::string& item) {
    for (const Check& c : w.Checks)
        if (c.Item == item) return &c;
    return nullptr;
}

// Besides the levels, this fixes the order of the six checks and the rule that a passed
// requirement carries no advice.
TEST(Win11Readiness, AllGood) {
    Win11Section w = win11Readiness(goodPC());
    EXPECT_EQ(w.Level, Level::Ok);
    EXPECT_EQ(w.Verdict, "Sim");
    EXPECT_EQ(w.Summary, "Atende a todos os requisitos do Windows 11.");
    EXPECT_EQ(w.Current,
              "Este computador usa o Windows 10, que deixou de receber atualizações gratuitas em 14 de outubro de "
              "2025. A atualização para o Windows 11 é gratuita: Configurações > Windows Update.");
    // Fatal on purpose: the lines below index Checks from 0 to 5, which would be out of range with
    // fewer entries.
    ASSERT_EQ(w.Checks.size(), 6u);
    const std::vector<std::string> items = {"Processador", "TPM 2.0", "Firmware UEFI", "Inicialização Segura",
                                            "Memória", "Armazenamento"};
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(w.Checks[i].Item, items[i]);
        EXPECT_EQ(w.Checks[i].Level, Level::Ok) << items[i];
        EXPECT_EQ(w.Checks[i].Advice, "") << items[i];
    }
    EXPECT_EQ(w.Checks[0].Need,
              "modelo da lista da Microsoft (Intel Core 8ª geração ou mais novo, AMD Ryzen 2000 ou mais novo), 2 "
              "núcleos ou mais, 64 bits");
    EXPECT_EQ(w.Checks[0].Found, "Intel(R) Core(TM) i5-10400 CPU @ 2.90GHz — Intel Core 10ª geração: aceito");
    EXPECT_EQ(w.Checks[1].Found, "TPM 2.0 presente (INTC)");
    EXPECT_EQ(w.Checks[2].Found, "UEFI");
    EXPECT_EQ(w.Checks[3].Found, "ativado");
    EXPECT_EQ(w.Checks[4].Found, "16 GiB");
    EXPECT_EQ(w.Checks[5].Found, "disco de 512,1 GB");
    // Compares the whole list, so an extra note on a plain physical machine fails too.
    EXPECT_EQ(w.Notes.items(), (std::vector<std::string>{
                                   "Segue os requisitos publicados pela Microsoft. O aplicativo Verificação de "
                                   "Integridade do PC, da própria Microsoft, dá a palavra final."}));
}

// Each row spoils the good machine and looks at one check; side effects on other checks go
// unnoticed here and belong to the verdict table.
TEST(Win11Readiness, ChecksTable) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the rows cannot capture anything; they work
        // on the report they are given.
        void (*spoil)(Report&);
        const char* item;
        Level level;
        const char* found;
        const char* advice;  // nullptr: not checked
    };
    // Levels come from the raw values, not from the rounded text. 3.5 GiB is 3758096384 bytes and
    // passes; one byte less still prints as 3,5 GiB but gives Fix. The TPM rows show the other
    // dependency: the same missing TPM is Fix on a listed processor, No on an old one, and Unknown
    // when the processor is unknown or virtual.
    const Case cases[] = {
        {"single core", [](Report& r) { r.CPU.LogicalCores = 1; }, "Processador", Level::No,
         "Intel(R) Core(TM) i5-10400 CPU @ 2.90GHz — Intel Core 10ª geração: aceito (só 1 núcleo)",
         "Não dá para resolver com ajustes. Em notebooks o processador é soldado; em computadores de mesa, a troca "
         "costuma exigir também placa-mãe e memória. A Microsoft não oferece o Windows 11 para este processador."},
        {"no model", [](Report& r) { r.CPU.Model = ""; }, "Processador", Level::Unknown,
         "o modelo do processador não foi identificado",
         "Confira o modelo exato na lista da Microsoft (Requisitos de processador do Windows) ou no aplicativo "
         "Verificação de Integridade do PC."},
        {"popcnt missing", [](Report& r) { r.CPU.Flags = List<Text>{"sse4_2", "avx"}; }, "Instruções do processador",
         Level::No, "o processador não informa uma delas",
         "Sem essas instruções o Windows 11 atual não inicia. Só trocando o processador."},
        {"TPM 1.2", [](Report& r) { r.Board.TPM.Version = "1.2"; }, "TPM 2.0", Level::No, "TPM 1.2",
         "TPM 1.2 não serve. Alguns fabricantes (Dell, HP, Lenovo) oferecem uma atualização de firmware que muda o "
         "TPM para 2.0: procure no site de suporte do modelo."},
        {"TPM off on a listed processor", [](Report& r) { r.Board.TPM.Version = ""; }, "TPM 2.0", Level::Fix,
         "nenhum TPM visível para o sistema",
         "Este processador tem TPM 2.0 embutido; ele está desligado. No setup (BIOS/UEFI), ative Intel PTT (Platform "
         "Trust Technology), AMD fTPM ou Security Device Support, salve e reinicie."},
        {"TPM absent in a virtual machine",
         [](Report& r) {
             r.Board.TPM.Version = "";
             // The guest mark changes the outcome although the processor model is still a listed
             // one, so it has to be weighed before the advice about an embedded TPM.
             r.System.Virtualization = "QEMU/KVM (guest)";
         },
         "TPM 2.0", Level::Unknown, "nenhum TPM visível para o sistema",
         "Em máquina virtual, acrescente um TPM virtual nas configurações dela."},
        {"TPM absent on an old processor",
         [](Report& r) {
             r.Board.TPM.Version = "";
             // A third-generation model, refused by the processor list, which turns the missing
             // TPM from Fix into No.
             r.CPU.Model = "Intel(R) Core(TM) i5-3470";
         },
         "TPM 2.0", Level::No, "nenhum TPM visível para o sistema",
         "Processadores desta geração em geral não têm TPM 2.0 embutido. Algumas placas aceitam um módulo TPM 2.0 "
         "avulso, mas o processador continua fora da lista."},
        // The single-core rule does not change what the TPM advice assumes.
        {"TPM absent, listed single core",
         [](Report& r) {
             r.Board.TPM.Version = "";
             r.CPU.LogicalCores = 1;
         },
         "TPM 2.0", Level::Fix, "nenhum TPM visível para o sistema", nullptr},
        {"TPM absent, unknown processor",
         [](Report& r) {
             r.Board.TPM.Version = "";
             r.CPU.Model = "";
         },
         "TPM 2.0", Level::Unknown, "nenhum TPM visível para o sistema",
         "Procure no setup (BIOS/UEFI) por TPM, Intel PTT, AMD fTPM ou Security Device e ative."},
        {"TPM not read",
         [](Report& r) {
             r.Board.TPM = TPMInfo{};
             // The detail is appended in parentheses; the next row leaves it empty and expects the
             // sentence without them.
             r.Board.TPM.Detail = "acesso negado";
         },
         "TPM 2.0", Level::Unknown, "não deu para ler o TPM (acesso negado)",
         "No Windows, abra o tpm.msc para ver o TPM. Se ele não aparecer, procure no setup (BIOS/UEFI) por TPM, Intel "
         "PTT, AMD fTPM ou Security Device."},
        {"TPM not read, no detail", [](Report& r) { r.Board.TPM = TPMInfo{}; }, "TPM 2.0", Level::Unknown,
         "não deu para ler o TPM", nullptr},
        {"legacy boot on Windows", [](Report& r) { r.Board.UEFI = "BIOS legado (CSM)"; }, "Firmware UEFI", Level::Fix,
         "BIOS legado (CSM)",
         "Faça uma cópia de segurança, converta o disco para GPT com a ferramenta MBR2GPT do Windows e, no setup, "
         "troque o modo de inicialização para UEFI (desligue o CSM/Legacy)."},
        {"legacy boot on Linux",
         [](Report& r) {
             r.Board.UEFI = "BIOS legado (CSM)";
             // Same level as on Windows but different advice: the Windows row proposes converting
             // the installed disk with MBR2GPT, this one speaks of a setting to change before
             // installing.
             r.System.GoOS = "linux";
         },
         "Firmware UEFI", Level::Fix, "BIOS legado (CSM)",
         "Antes de instalar o Windows 11, troque no setup o modo de inicialização para UEFI (desligue o CSM/Legacy). "
         "Computadores de antes de 2012 podem não ter essa opção."},
        // A reported "ativado" is taken at its word before the boot mode is looked at.
        {"secure boot on a legacy boot", [](Report& r) { r.Board.UEFI = "BIOS legado (CSM)"; },
         "Inicialização Segura", Level::Ok, "ativado", ""},
        {"secure boot unavailable in legacy",
         [](Report& r) {
             r.Board.UEFI = "BIOS legado (CSM)";
             // This value is not echoed: the check shows its own wording and advises moving to
             // UEFI first, since Secure Boot is a UEFI feature.
             r.Board.SecureBoot = "não se aplica (BIOS legado)";
         },
         "Inicialização Segura", Level::Fix, "indisponível no modo BIOS legado",
         "Depois de passar para UEFI, ative a Inicialização Segura (Secure Boot) no setup."},
        {"unknown firmware mode", [](Report& r) { r.Board.UEFI = ""; }, "Firmware UEFI", Level::Unknown, "não identificado",
         "No Windows, o msinfo32 mostra em Modo da BIOS se é UEFI ou Herdado."},
        {"secure boot off", [](Report& r) { r.Board.SecureBoot = "desativado ou não suportado pelo firmware"; },
         "Inicialização Segura", Level::Fix, "desativado ou não suportado pelo firmware",
         "No setup (BIOS/UEFI), procure Secure Boot na aba Boot ou Security e ative. Se a opção não existir, o "
         "firmware não atende."},
        {"secure boot ATIVADO", [](Report& r) { r.Board.SecureBoot = "ATIVADO"; }, "Inicialização Segura", Level::Ok,
         "ATIVADO", ""},
        {"secure boot unknown", [](Report& r) { r.Board.SecureBoot = "desconhecido"; }, "Inicialização Segura",
         Level::Unknown, "desconhecido", "No Windows, o msinfo32 mostra o Estado da Inicialização Segura."},
        {"secure boot empty", [](Report& r) { r.Board.SecureBoot = ""; }, "Inicialização Segura", Level::Unknown,
         "não identificado", nullptr},
        {"memory exactly 3.5 GiB", [](Report& r) { r.Memory.TotalBytes = 3758096384ull; }, "Memória", Level::Ok,
         "3,5 GiB", ""},
        {"memory one byte short",
         [](Report& r) { r.Memory.TotalBytes = 3758096383ull; }, "Memória", Level::Fix, "3,5 GiB",
         "Acrescente ou troque a memória para chegar a pelo menos 4 GB (8 GB para uso confortável). Veja a aba "
         "Upgrades."},
        {"memory from modules",
         [](Report& r) {
             // Zero means the total is unknown, not that there is no memory. The module capacities
             // then stand in for it, here a single one of 8 GiB; with no modules either, the next
             // memory row expects Unknown.
             r.Memory.TotalBytes = 0;
             MemoryModule m;
             m.CapacityBytes = 8 * GiB;
             r.Memory.Modules.push_back(m);
         },
         "Memória", Level::Ok, "8 GiB", ""},
        {"memory unknown", [](Report& r) { r.Memory.TotalBytes = 0; }, "Memória", Level::Unknown, "não identificada", ""},
        {"64 GB disk", [](Report& r) { r.Storage.Disks[0].SizeBytes = 64023257088ull; }, "Armazenamento", Level::Ok,
         "disco de 64,0 GB", ""},
        {"32 GB disk", [](Report& r) { r.Storage.Disks[0].SizeBytes = 32000000000ull; }, "Armazenamento", Level::Fix,
         "disco de 32 GB", "Troque o disco por um SSD de 240 GB ou mais."},
        {"31.3 GB disk", [](Report& r) { r.Storage.Disks[0].SizeBytes = 31268536320ull; }, "Armazenamento", Level::Fix,
         "disco de 31,3 GB", nullptr},
        {"removable disks are ignored; partitions add up",
         [](Report& r) {
             // If the removable disk still counted, the result would show its 512,1 GB. With it
             // ignored, the partitions are added: 50 and 20 billion bytes give 70 GB, enough to
             // pass, while the 32 GB disk is not.
             r.Storage.Disks[0].Removable = true;
             Partition a, b;
             a.TotalBytes = 50000000000ull;
             b.TotalBytes = 20000000000ull;
             r.Storage.Partitions.push_back(a);
             r.Storage.Partitions.push_back(b);
         },
         "Armazenamento", Level::Ok, "disco de 70 GB", ""},
        {"no storage known", [](Report& r) { r.Storage.Disks.setEmpty(); }, "Armazenamento", Level::Unknown,
         "não identificado", ""},
    };
    for (const Case& c : cases) {
        // Built anew for each row, so what one row spoils cannot leak into the next.
        Report r = goodPC();
        c.spoil(r);
        Win11Section w = win11Readiness(r);
        const Check* got = check(w, c.item);
        // Fatal because got is followed right below. It leaves the test function, so the rows
        // after a missing check are not run.
        ASSERT_NE(got, nullptr) << c.name;
        EXPECT_EQ(got->Level, c.level) << c.name;
        EXPECT_EQ(got->Found, c.found) << c.name;
        // A null advice skips the comparison, while an empty string demands that there be none;
        // the two are not interchangeable in a row.
        if (c.advice) {
            EXPECT_EQ(got->Advice, c.advice) << c.name;
        }
    }
}

// The instruction check appears when the flags are known and one of the two is missing. Otherwise
// it is absent from the list, not present with level Ok.
TEST(Win11Readiness, NoInstructionCheckWithoutFlags) {
    Report r = goodPC();
    // An empty list means the flags were not read, so nothing may be concluded from a flag that is
    // not there.
    r.CPU.Flags.setEmpty();
    // The section is a temporary here, which is fine because the pointer is compared with null and
    // not followed.
    EXPECT_EQ(check(win11Readiness(r), "Instruções do processador"), nullptr);
    r.CPU.Flags = List<Text>{"sse4_2", "popcnt"};
    EXPECT_EQ(check(win11Readiness(r), "Instruções do processador"), nullptr);
    r.CPU.Flags = List<Text>{"sse4_2"};
    Win11Section w = win11Readiness(r);
    // The extra check sits right behind the processor at index 1 and moves the others down by one.
    // The size must hold before that index is read.
    ASSERT_EQ(w.Checks.size(), 7u);
    EXPECT_EQ(w.Checks[1].Item, "Instruções do processador");
    EXPECT_EQ(w.Checks[1].Need, "SSE4.2 e POPCNT (exigidas desde o Windows 11 24H2)");
    // The processor model itself is accepted here, so the verdict is the general one about
    // replacing parts, not the one about the processor list.
    EXPECT_EQ(w.Verdict, "Não, sem trocar peças");
    EXPECT_EQ(w.Summary, "Não atende aos requisitos da Microsoft: as instruções do processador.");
}

// The verdict sums up the checks. Unknown outranks Fix: with the firmware unread and 2 GiB of
// memory, the answer is that it could not be confirmed, and the summary still names the memory as
// something to adjust. A processor that fails alone has its own verdict; with the TPM failing as
// well, the general one returns.
TEST(Win11Readiness, VerdictsTable) {
    struct Case {
        const char* name;
        void (*spoil)(Report&);
        Level level;
        const char* verdict;
        // Names the checks in their list order, joined by commas with "e" before the last. Two
        // items read "o processador e o TPM 2.0"; a single one stands alone.
        const char* summary;
    };
    const Case cases[] = {
        {"only the processor", [](Report& r) { r.CPU.Model = "Intel(R) Core(TM) i7-7700K CPU @ 4.20GHz"; }, Level::No,
         "Não: o processador não está na lista", "Não atende aos requisitos da Microsoft: o processador."},
        {"processor and TPM",
         [](Report& r) {
             r.CPU.Model = "Intel(R) Core(TM) i7-7700K CPU @ 4.20GHz";
             r.Board.TPM.Version = "1.2";
         },
         Level::No, "Não, sem trocar peças", "Não atende aos requisitos da Microsoft: o processador e o TPM 2.0."},
        {"only the TPM", [](Report& r) { r.Board.TPM.Version = "1.2"; }, Level::No, "Não, sem trocar peças",
         "Não atende aos requisitos da Microsoft: o TPM 2.0."},
        {"fixes only",
         [](Report& r) {
             // Counts as an adjustment because the i5-10400 is a listed processor; with a refused
             // one the same empty version would make this row a No.
             r.Board.TPM.Version = "";
             r.Board.UEFI = "BIOS legado (CSM)";
             r.Board.SecureBoot = "não se aplica (BIOS legado)";
             r.Memory.TotalBytes = 2 * GiB;
         },
         Level::Fix, "Sim, depois de ajustes",
         "O hardware atende; antes é preciso ajustar: o TPM 2.0, o modo UEFI, a Inicialização Segura e a memória. "
         "Veja o que fazer em cada item."},
        {"unknown and fix",
         [](Report& r) {
             r.Board.UEFI = "";
             r.Board.SecureBoot = "desconhecido";
             r.Memory.TotalBytes = 2 * GiB;
         },
         Level::Unknown, "Não deu para confirmar",
         "Faltou confirmar: o modo UEFI e a Inicialização Segura. Também é preciso ajustar: a memória."},
        {"nothing known",
         [](Report& r) {
             // Replaces the good machine altogether. The six basic checks must still be there,
             // each as Unknown, because an unfilled report must not read as a failed one.
             Report empty = NewReport("quorvex", "test");
             r = empty;
         },
         Level::Unknown, "Não deu para confirmar",
         "Faltou confirmar: o processador, o TPM 2.0, o modo UEFI, a Inicialização Segura, a memória e o "
         "armazenamento."},
    };
    for (const Case& c : cases) {
        Report r = goodPC();
        c.spoil(r);
        Win11Section w = win11Readiness(r);
        EXPECT_EQ(w.Level, c.level) << c.name;
        EXPECT_EQ(w.Verdict, c.verdict) << c.name;
        EXPECT_EQ(w.Summary, c.summary) << c.name;
        // At least six, since the instruction check may add a seventh.
        EXPECT_GE(w.Checks.size(), 6u) << c.name;
        EXPECT_FALSE(w.Notes.empty()) << c.name;
    }
}

// The current system is described apart from the verdict, but failing requirements change the
// sentence: Windows 11 gains a warning about updates, and Windows 10 loses the offer of the free
// upgrade seen in AllGood.
TEST(Win11Readiness, CurrentSystemAndNotes) {
    struct Case {
        const char* goos;
        const char* platform;
        bool failing;
        const char* want;
    };
    // The platform text is tidied before it is shown: "Microsoft Windows 8.1 Pro " loses its first
    // word and the trailing blank. Linux gets a fixed sentence without the distribution name, and
    // darwin expects an empty one.
    const Case cases[] = {
        {"windows", "Microsoft Windows 11 Pro", false, "Este computador já usa o Windows 11."},
        {"windows", "Microsoft Windows 11 Pro", true,
         "Este computador já usa o Windows 11. Ele foi instalado fora dos requisitos: a Microsoft não garante as "
         "atualizações neste caso."},
        {"windows", "Microsoft Windows 10 Home", true,
         "Este computador usa o Windows 10, que deixou de receber atualizações gratuitas em 14 de outubro de 2025."},
        {"windows", "Microsoft Windows 8.1 Pro ", false, "Este computador usa Windows 8.1 Pro."},
        {"windows", "Windows 7 Ultimate Service Pack 1", false, "Este computador usa Windows 7 Ultimate Service Pack 1."},
        {"linux", "Debian GNU/Linux 12", false,
         "Este computador usa Linux. A análise vale para quem pensa em instalar o Windows 11 nele."},
        {"darwin", "macOS", false, ""},
    };
    for (const Case& c : cases) {
        Report r = goodPC();
        r.System.GoOS = c.goos;
        r.System.Platform = c.platform;
        // TPM 1.2 is the simplest way to a firm No; an empty version would give Fix on this
        // processor.
        if (c.failing) r.Board.TPM.Version = "1.2";
        EXPECT_EQ(win11Readiness(r).Current, c.want) << c.platform;
    }

    Report r = goodPC();
    r.System.Virtualization = "VMware (guest)";
    Win11Section w = win11Readiness(r);
    // The guest note comes before the standing one about Microsoft's requirements, and the size is
    // asserted first because Notes[0] is read next.
    ASSERT_EQ(w.Notes.size(), 2u);
    EXPECT_EQ(w.Notes[0],
              "Máquina virtual: processador, TPM e firmware são os da configuração da máquina virtual, não os do "
              "computador.");
    // A host that runs virtual machines is still a physical computer, so the text after the name
    // decides and the extra note must go away.
    r.System.Virtualization = "kvm (host)";
    EXPECT_EQ(win11Readiness(r).Notes.size(), 1u);
}

}  // namespace
}  // namespace qv
