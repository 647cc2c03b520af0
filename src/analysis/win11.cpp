// Windows 11 readiness: one check per published requirement and the verdict.
#include <set>

#include "analysis/analysis.h"
#include "analysis/rules.h"
#include "base/format.h"
#include "base/text.h"
#include "collect/numbers.h"

namespace qv {

namespace {

constexpr u64 kMinMemory = 3758096384ull;      // 3.5 GiB: 4 GB machines report a little less
constexpr u64 kMinStorage = 60000000000ull;    // 60 GB: "64 GB" disks report a little less

// A text containing "host" describes a machine that runs virtual machines, so it counts as
// physical. An empty text does too.
bool isVirtual(const Report& r) {
    return !r.System.Virtualization.empty() && r.System.Virtualization.find("host") == std::string::npos;
}

// Compares in lower case, so the word is found anywhere in the firmware text however it is
// capitalized.
bool isLegacyBoot(const Report& r) { return toLowerASCII(r.Board.UEFI).find("legado") != std::string::npos; }

// Gives a check's name the article it needs inside a summary sentence. The keys must equal the
// Item texts of the checks below; a name not in the table is returned unchanged and would read
// without its article.
std::string phrase(const std::string& item) {
    static const std::pair<const char*, const char*> phrases[] = {
        {"Processador", "o processador"},
        {"Instruções do processador", "as instruções do processador"},
        {"TPM 2.0", "o TPM 2.0"},
        {"Firmware UEFI", "o modo UEFI"},
        {"Inicialização Segura", "a Inicialização Segura"},
        {"Memória", "a memória"},
        {"Armazenamento", "o armazenamento"},
    };
    for (const auto& [name, text] : phrases)
        if (item == name) return text;
    return item;
}

// Starts from the verdict on the model name and can only make it worse, from Ok to No.
Check processorCheck(const Report& r, const Win11CPU& cpu) {
    Check c{"Processador",
            "modelo da lista da Microsoft (Intel Core 8ª geração ou mais novo, AMD Ryzen 2000 ou mais novo), 2 núcleos "
            "ou mais, 64 bits",
            "", cpu.Level, ""};
    c.Found = r.CPU.Model.empty() ? cpu.Reason : trimSpace(r.CPU.Model + " — " + cpu.Reason);
    // One logical processor proves there is a single core. A count of zero means unknown and
    // changes nothing.
    if (r.CPU.LogicalCores == 1 && c.Level == Level::Ok) {
        c.Level = Level::No;
        c.Found += qv::sprintf(" (só %d núcleo)", 1);
    }
    // Runs after the core count test, so a listed model with one core also gets this advice.
    if (c.Level == Level::No)
        c.Advice =
            "Não dá para resolver com ajustes. Em notebooks o processador é soldado; em computadores de mesa, a troca "
            "costuma exigir também placa-mãe e memória. A Microsoft não oferece o Windows 11 para este processador.";
    else if (c.Level == Level::Unknown)
        c.Advice =
            "Confira o modelo exato na lista da Microsoft (Requisitos de processador do Windows) ou no aplicativo "
            "Verificação de Integridade do PC.";
    return c;
}

// True if either flag is absent. An empty flag list would also give true, so the caller has to
// rule that out first.
bool missesInstructions(const Report& r) {
    std::set<std::string> flags;
    for (const std::string& f : r.CPU.Flags) flags.insert(toLowerASCII(f));
    return !flags.count("sse4_2") || !flags.count("popcnt");
}

// A known version decides alone. Without one, the result depends on whether the lookup worked and,
// if it did, on what the processor should offer.
Check tpmCheck(const Report& r, Level cpuLevel) {
    const TPMInfo& tpm = r.Board.TPM;
    Check c{"TPM 2.0",
            "chip de segurança TPM na versão 2.0 (em processadores recentes ele vem dentro do processador)", "", Level::None, ""};
    if (tpm.Version == "2.0") {
        c.Level = Level::Ok;
        c.Found = "TPM 2.0 presente";
        if (!tpm.Manufacturer.empty()) c.Found += " (" + tpm.Manufacturer + ")";
    } else if (!tpm.Version.empty()) {
        // Any version other than exactly "2.0" fails, such as "1.2".
        c.Level = Level::No;
        c.Found = "TPM " + tpm.Version;
        c.Advice = "TPM " + tpm.Version +
                   " não serve. Alguns fabricantes (Dell, HP, Lenovo) oferecem uma atualização de firmware que muda o "
                   "TPM para 2.0: procure no site de suporte do modelo.";
    } else if (tpm.Checked) {
        // The lookup worked and found nothing, which differs from the last branch, where it could
        // not be made.
        c.Found = "nenhum TPM visível para o sistema";
        // Tested before the processor level: in a virtual machine the TPM is a setting of the
        // hypervisor, whatever the processor model is.
        if (isVirtual(r)) {
            c.Level = Level::Unknown;
            c.Advice = "Em máquina virtual, acrescente um TPM virtual nas configurações dela.";
        } else if (cpuLevel == Level::Ok) {
            // Supported processors have a firmware TPM, so a missing one is taken as switched off,
            // which the owner can fix.
            c.Level = Level::Fix;
            c.Advice =
                "Este processador tem TPM 2.0 embutido; ele está desligado. No setup (BIOS/UEFI), ative Intel PTT "
                "(Platform Trust Technology), AMD fTPM ou Security Device Support, salve e reinicie.";
        } else if (cpuLevel == Level::No) {
            // This adds a second failed check, so setVerdict uses its general wording rather than
            // the one for a processor failing alone.
            c.Level = Level::No;
            c.Advice =
                "Processadores desta geração em geral não têm TPM 2.0 embutido. Algumas placas aceitam um módulo TPM "
                "2.0 avulso, mas o processador continua fora da lista.";
        } else {
            c.Level = Level::Unknown;
            c.Advice = "Procure no setup (BIOS/UEFI) por TPM, Intel PTT, AMD fTPM ou Security Device e ative.";
        }
    } else {
        c.Level = Level::Unknown;
        c.Found = "não deu para ler o TPM";
        if (!tpm.Detail.empty()) c.Found += " (" + tpm.Detail + ")";
        c.Advice =
            "No Windows, abra o tpm.msc para ver o TPM. Se ele não aparecer, procure no setup (BIOS/UEFI) por TPM, "
            "Intel PTT, AMD fTPM ou Security Device.";
    }
    return c;
}

// Only the exact text "UEFI" passes. Legacy mode can be fixed by the owner, and any other text,
// empty included, is reported as not identified.
Check uefiCheck(const Report& r) {
    Check c{"Firmware UEFI", "computador iniciando em modo UEFI (não no modo BIOS legado/CSM)", r.Board.UEFI, Level::None, ""};
    if (r.Board.UEFI == "UEFI") {
        c.Level = Level::Ok;
    } else if (!isLegacyBoot(r)) {
        c.Level = Level::Unknown;
        c.Found = "não identificado";
        c.Advice = "No Windows, o msinfo32 mostra em Modo da BIOS se é UEFI ou Herdado.";
    } else {
        c.Level = Level::Fix;
        // MBR2GPT is a Windows tool and is needed because Windows boots in UEFI mode from a GPT
        // disk. Elsewhere the advice is just to change the mode before installing.
        c.Advice = r.System.GoOS == "windows"
                       ? "Faça uma cópia de segurança, converta o disco para GPT com a ferramenta MBR2GPT do Windows "
                         "e, no setup, troque o modo de inicialização para UEFI (desligue o CSM/Legacy)."
                       : "Antes de instalar o Windows 11, troque no setup o modo de inicialização para UEFI (desligue "
                         "o CSM/Legacy). Computadores de antes de 2012 podem não ter essa opção.";
    }
    return c;
}

Check secureBootCheck(const Report& r) {
    const std::string value = toLowerASCII(r.Board.SecureBoot);
    Check c{"Inicialização Segura", "firmware com Inicialização Segura (Secure Boot)", r.Board.SecureBoot, Level::None, ""};
    if (value == "ativado") {
        c.Level = Level::Ok;
    } else if (isLegacyBoot(r)) {
        // Comes before the "desativado" test because Secure Boot can't be switched on until the
        // computer boots in UEFI mode, so the advice has to name that step first.
        c.Level = Level::Fix;
        c.Found = "indisponível no modo BIOS legado";
        c.Advice = "Depois de passar para UEFI, ative a Inicialização Segura (Secure Boot) no setup.";
    } else if (startsWith(value, "desativado")) {
        // Matched by prefix, so a text that adds details after the word still lands here.
        c.Level = Level::Fix;
        c.Advice =
            "No setup (BIOS/UEFI), procure Secure Boot na aba Boot ou Security e ative. Se a opção não existir, o "
            "firmware não atende.";
    } else {
        c.Level = Level::Unknown;
        // A text that is present but not understood stays visible in Found.
        if (r.Board.SecureBoot.empty()) c.Found = "não identificado";
        c.Advice = "No Windows, o msinfo32 mostra o Estado da Inicialização Segura.";
    }
    return c;
}

Check memoryCheck(const Report& r) {
    u64 modules = 0;
    for (const MemoryModule& m : r.Memory.Modules) modules += m.CapacityBytes;
    // The system's total leaves out memory reserved by the hardware, and the module list may be
    // empty, so the larger value is used. Two 2 GiB modules pass even if the system sees just 3.4
    // GiB.
    const u64 amount = std::max(r.Memory.TotalBytes, modules);
    Check c{"Memória", "4 GB ou mais", "", Level::None, ""};
    if (amount == 0) {
        c.Level = Level::Unknown;
        c.Found = "não identificada";
        return c;
    }
    c.Found = decimalComma(bytes1024(amount));
    if (amount < kMinMemory) {
        // Fix rather than No, because memory can usually be added.
        c.Level = Level::Fix;
        c.Advice =
            "Acrescente ou troque a memória para chegar a pelo menos 4 GB (8 GB para uso confortável). Veja a aba "
            "Upgrades.";
    } else {
        c.Level = Level::Ok;
    }
    return c;
}

Check storageCheck(const Report& r) {
    u64 size = 0;
    // Windows has to fit on one disk, so the largest counts, not the sum: two 32 GB disks are 32
    // GB and fall short.
    for (const PhysicalDisk& d : r.Storage.Disks)
        if (!d.Removable) size = std::max(size, d.SizeBytes);
    // Partition sizes are added up only when no fixed disk reported a size.
    if (size == 0)
        for (const Partition& p : r.Storage.Partitions) size += p.TotalBytes;
    Check c{"Armazenamento", "64 GB ou mais", "", Level::None, ""};
    if (size == 0) {
        c.Level = Level::Unknown;
        c.Found = "não identificado";
        return c;
    }
    c.Found = "disco de " + decimalComma(bytes1000(size));
    if (size < kMinStorage) {
        c.Level = Level::Fix;
        c.Advice = "Troque o disco por um SSD de 240 GB ou mais.";
    } else {
        c.Level = Level::Ok;
    }
    return c;
}

// Keeps the order of the checks, which becomes the order of the names in the summary.
std::vector<std::string> itemsAt(const List<Check>& checks, Level level) {
    std::vector<std::string> out;
    for (const Check& c : checks)
        if (c.Level == level) out.push_back(c.Item);
    return out;
}

std::string phrases(const std::vector<std::string>& items) {
    std::vector<std::string> out;
    for (const std::string& item : items) out.push_back(phrase(item));
    return joinSentence(out);
}

// The worst group decides: one failed check outweighs unknown ones, and an unknown one outweighs
// those the owner can fix.
void setVerdict(Win11Section& w) {
    const auto no = itemsAt(w.Checks, Level::No), unknown = itemsAt(w.Checks, Level::Unknown),
               fix = itemsAt(w.Checks, Level::Fix);
    if (!no.empty()) {
        w.Level = Level::No;
        // The specific wording needs the processor to be the sole failure. A failed instruction or
        // TPM check beside it gives the general one.
        w.Verdict = no.size() == 1 && no[0] == "Processador" ? "Não: o processador não está na lista"
                                                              : "Não, sem trocar peças";
        w.Summary = "Não atende aos requisitos da Microsoft: " + phrases(no) + ".";
    } else if (!unknown.empty()) {
        w.Level = Level::Unknown;
        w.Verdict = "Não deu para confirmar";
        w.Summary = "Faltou confirmar: " + phrases(unknown) + ".";
        // Fixes are listed here too, so they aren't hidden behind the missing answers.
        if (!fix.empty()) w.Summary += " Também é preciso ajustar: " + phrases(fix) + ".";
    } else if (!fix.empty()) {
        w.Level = Level::Fix;
        w.Verdict = "Sim, depois de ajustes";
        w.Summary = "O hardware atende; antes é preciso ajustar: " + phrases(fix) + ". Veja o que fazer em cada item.";
    } else {
        w.Level = Level::Ok;
        w.Verdict = "Sim";
        w.Summary = "Atende a todos os requisitos do Windows 11.";
    }
}

// Describes the installed system in light of the overall level. Systems other than Windows and
// Linux get an empty text.
std::string currentSystem(const Report& r, Level level) {
    const std::string& platform = r.System.Platform;
    if (r.System.GoOS == "windows") {
        if (platform.find("Windows 11") != std::string::npos) {
            std::string s = "Este computador já usa o Windows 11.";
            if (level == Level::No)
                s += " Ele foi instalado fora dos requisitos: a Microsoft não garante as atualizações neste caso.";
            return s;
        }
        if (platform.find("Windows 10") != std::string::npos) {
            std::string s =
                "Este computador usa o Windows 10, que deixou de receber atualizações gratuitas em 14 de outubro de "
                "2025.";
            // Offered only at Ok; at Fix the adjustments have to come first.
            if (level == Level::Ok) s += " A atualização para o Windows 11 é gratuita: Configurações > Windows Update.";
            return s;
        }
        // The prefix is 10 characters long with its space: "Microsoft Windows 8.1 Pro" becomes
        // "Windows 8.1 Pro".
        std::string name = startsWith(platform, "Microsoft ") ? platform.substr(10) : platform;
        return "Este computador usa " + trimSpace(name) + ".";
    }
    if (r.System.GoOS == "linux")
        return "Este computador usa Linux. A análise vale para quem pensa em instalar o Windows 11 nele.";
    return "";
}

}  // namespace

Win11Section win11Readiness(const Report& r) {
    Win11Section w;
    w.Checks.setEmpty();
    w.Notes.setEmpty();
    const Win11CPU cpu = win11CPU(r.CPU.Model);

    w.Checks.push_back(processorCheck(r, cpu));
    // Without collected flags nothing can be said, so no check is added. It appears only as a
    // failure, never as a passed item.
    if (!r.CPU.Flags.empty() && missesInstructions(r))
        w.Checks.push_back({"Instruções do processador", "SSE4.2 e POPCNT (exigidas desde o Windows 11 24H2)",
                            "o processador não informa uma delas", Level::No,
                            "Sem essas instruções o Windows 11 atual não inicia. Só trocando o processador."});
    // Receives the level from the model name alone; the single-core downgrade in processorCheck
    // doesn't reach it.
    w.Checks.push_back(tpmCheck(r, cpu.Level));
    w.Checks.push_back(uefiCheck(r));
    w.Checks.push_back(secureBootCheck(r));
    w.Checks.push_back(memoryCheck(r));
    w.Checks.push_back(storageCheck(r));

    // Needs the complete list of checks, and has to set w.Level before currentSystem reads it.
    setVerdict(w);
    w.Current = currentSystem(r, w.Level);
    if (isVirtual(r))
        w.Notes.push_back(
            "Máquina virtual: processador, TPM e firmware são os da configuração da máquina virtual, não os do "
            "computador.");
    w.Notes.push_back(
        "Segue os requisitos publicados pela Microsoft. O aplicativo Verificação de Integridade do PC, da própria "
        "Microsoft, dá a palavra final.");
    return w;
}

}  // namespace qv
