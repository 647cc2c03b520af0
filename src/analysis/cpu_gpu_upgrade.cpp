// Processor and graphics items: can the processor or the video card be swapped.
#include <algorithm>
#include <string_view>

#include "analysis/rules.h"
#include "base/format.h"
#include "base/text.h"
#include "collect/numbers.h"

namespace qv {

namespace {

// The views here and in Socket own no text: they point at the literals of the static table.
// Filling one from a temporary string would leave it dangling.
struct ChipsetGroup {
    std::vector<std::string_view> chipsets;  // empty for the socket's defaults
    // best is both shown to the user and searched by isTopCPU for model numbers, so rewording it
    // can change the verdict as well as the text.
    std::string_view accepts, best;
};

// name is compared letter by letter with the socket that identifyCPU reports and is also shown to
// the user, so its spelling must match on both sides. defaults serves when the socket is known but
// the chipset is not in any group.
struct Socket {
    std::string_view name;
    ChipsetGroup defaults;
    std::vector<ChipsetGroup> groups;
};

// Desktop sockets, searched in this order; a chipset belongs to one group only.
const std::vector<Socket>& socketTable() {
    // Built on the first call and kept until the program ends, so the pointers findSocket hands
    // out stay valid. Chipsets are compared whole, which is why B650 and B650E are listed
    // separately.
    static const std::vector<Socket> table = {
        {"LGA1151",
         {{}, "Intel Core 6ª e 7ª geração", "Core i7-7700K"},
         {{{"H110", "B150", "H170", "Z170", "Q150", "Q170"},
           "Intel Core 6ª e 7ª geração (a 7ª exige BIOS atualizada)",
           "Core i7-7700 (i7-7700K em placas Z170)"},
          {{"B250", "H270", "Z270", "Q250", "Q270"}, "Intel Core 6ª e 7ª geração", "Core i7-7700K"}}},
        {"LGA1151v2",
         {{}, "Intel Core 8ª e 9ª geração", "Core i9-9900K"},
         {{{"H310", "B360", "B365", "H370", "Q370"},
           "Intel Core 8ª e 9ª geração",
           "Core i7-9700 (em H310/B360 simples o VRM limita os i9)"},
          {{"Z370", "Z390"}, "Intel Core 8ª e 9ª geração (Z370 precisa de BIOS para a 9ª)", "Core i9-9900K"}}},
        {"LGA1200",
         {{}, "Intel Core 10ª e 11ª geração", "Core i9-11900K"},
         {{{"H410", "B460"}, "Intel Core 10ª geração (não aceita a 11ª)", "Core i9-10900 / i7-10700"},
          {{"H470", "Z490", "Q470", "W480"},
           "Intel Core 10ª geração; 11ª com BIOS atualizada",
           "Core i9-11900K (com BIOS) ou i9-10900K"},
          {{"H510", "B560", "H570", "Z590", "Q570", "W580"},
           "Intel Core 10ª e 11ª geração",
           "Core i9-11900K (i7-11700 em placas H510)"}}},
        {"LGA1700",
         {{}, "Intel Core 12ª, 13ª e 14ª geração", "Core i9-14900K / i7-14700K"},
         {{{"H610", "B660", "H670", "Z690", "Q670", "W680"},
           "Intel Core 12ª, 13ª e 14ª geração (13ª/14ª exigem BIOS atualizada)",
           "Core i7-14700 (i9-14900K em Z690/B660 com bom VRM)"},
          {{"B760", "H770", "Z790", "Q770"}, "Intel Core 12ª, 13ª e 14ª geração", "Core i9-14900K / i7-14700K"}}},
        {"LGA1851",
         {{}, "Intel Core Ultra 200S", "Core Ultra 9 285K"},
         {{{"H810", "B860", "Z890", "Q870", "W880"},
           "Intel Core Ultra 200S (Arrow Lake)",
           "Core Ultra 9 285K / Core Ultra 7 265K"}}},
        {"AM4",
         {{}, "AMD Ryzen 1000 a 5000 (depende do chipset e da BIOS)", "Ryzen 7 5800X3D / Ryzen 9 5950X"},
         {{{"A320", "B350", "X370"},
           "AMD Ryzen 1000 a 5000, conforme a BIOS de cada fabricante (muitas A320 param no Ryzen 3000)",
           "Ryzen 7 5700X3D ou 5800X3D, se houver BIOS com suporte"},
          {{"B450", "X470"},
           "AMD Ryzen 1000 a 5000 (a série 5000 exige BIOS atualizada)",
           "Ryzen 7 5800X3D / Ryzen 9 5950X"},
          {{"A520", "B550"}, "AMD Ryzen 3000 e 5000 (não aceita Ryzen 1000/2000)", "Ryzen 7 5800X3D / Ryzen 9 5950X"},
          {{"X570"}, "AMD Ryzen 2000, 3000 e 5000", "Ryzen 7 5800X3D / Ryzen 9 5950X"}}},
        {"AM5",
         {{}, "AMD Ryzen 7000, 8000G e 9000", "Ryzen 7 9800X3D / Ryzen 9 9950X3D"},
         {{{"A620", "B650", "B650E", "X670", "X670E"},
           "AMD Ryzen 7000, 8000G e 9000 (a série 9000 exige BIOS atualizada)",
           "Ryzen 7 9800X3D (em A620 prefira modelos de até 105 W)"},
          {{"B840", "B850", "X870", "X870E"}, "AMD Ryzen 7000, 8000G e 9000", "Ryzen 7 9800X3D / Ryzen 9 9950X3D"}}},
    };
    return table;
}

// Both pointers null means nothing was recognised; a socket alone means it came from the
// processor's identity; both set means the chipset was found in the table. A group never comes
// without its socket.
struct SocketMatch {
    const Socket* socket = nullptr;
    const ChipsetGroup* group = nullptr;
};

// Looks for the chipset in every socket before trying the processor's own socket, so the board
// wins when they disagree: Z390 gives LGA1151v2 even if the identity says LGA1151. An empty
// chipset matches no group and falls through to the identity.
SocketMatch findSocket(const std::string& chipset, const std::string& identitySocket) {
    for (const Socket& s : socketTable())
        for (const ChipsetGroup& g : s.groups)
            if (std::find(g.chipsets.begin(), g.chipsets.end(), chipset) != g.chipsets.end()) return {&s, &g};
    if (!identitySocket.empty())
        for (const Socket& s : socketTable())
            if (s.name == identitySocket) return {&s, nullptr};
    return {};
}

// Trimming lets either the manufacturer or the product be missing without a stray space in the
// label; when both are blank no link is added.
void addBoardSearchLink(UpgradeItem& item, const Report& r) {
    const std::string board = trimSpace(r.Board.Manufacturer + " " + r.Board.Product);
    if (board.empty()) return;
    item.Links.push_back({"Lista de CPUs suportadas pela " + board, searchURL(board + " CPU support list")});
}


// Fills the item once the socket is known. found.socket must not be null, which cpuUpgrade checks
// first; found.group may be null.
void socketVerdict(UpgradeItem& item, const Report& r, const SocketMatch& found) {
    const ChipsetGroup& texts = found.group ? *found.group : found.socket->defaults;
    item.Facts.push_back({"Soquete", std::string(found.socket->name)});
    if (!r.Board.Chipset.empty())
        item.Facts.push_back({"Chipset", r.Board.Chipset + " (identificado pelo " + r.Board.ChipsetSource + ")"});
    item.Facts.push_back({"Aceita", std::string(texts.accepts)});
    item.Facts.push_back({"Melhor upgrade típico", std::string(texts.best)});
    if (found.group) {
        // The level depends only on whether the chipset was matched. A processor already at the
        // top changes the verdict and summary below, not the level.
        item.Level = Level::Ok;
    } else {
        item.Level = Level::Limited;
        item.Advice.push_back(
            "O chipset não foi identificado: a lista abaixo vale para o soquete, mas alguns chipsets aceitam menos "
            "gerações.");
    }
    if (isTopCPU(r.CPU.Model, std::string(texts.best))) {
        item.Verdict = "já no topo";
        item.Summary = "O processador atual já está entre os melhores desta plataforma.";
    } else {
        item.Verdict = "dá para trocar";
        item.Summary = qv::sprintf("Soquete %s: aceita %s.", std::string(found.socket->name).c_str(),
                                   std::string(texts.accepts).c_str());
    }
    // This advice and the link are added in both cases, also when the processor is already at the
    // top.
    item.Advice.push_back("Atualize a BIOS antes de instalar o processador novo.");
    item.Advice.push_back("Confira a lista oficial de CPUs suportadas da placa: varia por modelo e versão de BIOS.");
    item.Advice.push_back("Processadores mais fortes podem exigir cooler e fonte melhores.");
    addBoardSearchLink(item, r);
}

}  // namespace

// Takes each number of three to five digits, with the letters after it, out of best and looks for
// it as a word in the model. "Ryzen 7 5800X3D / Ryzen 9 5950X" yields 5800X3D and 5950X; the 7 and
// the 9 are too short to count. A 5800X is not at the top, as its name does not contain 5800X3D.
bool isTopCPU(const std::string& model, const std::string& best) {
    static const std::regex token = asciiRegex(R"(\b\d{3,5}[A-Z0-9]*\b)");
    // The suffix class has capitals only, so both texts are turned to upper case before matching.
    const std::string upperModel = toUpperASCII(model);
    // Needs a name of its own: the regex iterator keeps positions inside this string while the
    // loop runs.
    const std::string upperBest = toUpperASCII(regexInput(best));
    for (auto it = std::sregex_iterator(upperBest.begin(), upperBest.end(), token); it != std::sregex_iterator(); ++it)
        if (containsWord(upperModel, it->str(), WordBoundary::NonWordChar)) return true;
    return false;
}

// One clue is enough, and the tests run from the collector's own note on shared memory to a guess
// by memory size. gpuUpgrade relies on the answer to tell a card that can be swapped from graphics
// that are part of the processor.
bool isIntegratedGPU(const GPUInfo& gpu) {
    static const std::regex integratedName = asciiRegex(
        R"(radeon(\(tm\))? graphics|vega \d+ graphics|radeon \d{3}m|uhd graphics|iris|hd graphics)", true);
    if (gpu.VRAMNote.find("compartilhada") != std::string::npos) return true;
    // Intel models with "arc" in the name are not decided here and go on to the name pattern.
    if (gpu.Vendor == "Intel" && toLowerASCII(gpu.Model).find("arc") == std::string::npos) return true;
    // A Radeon 780M fits the pattern of three digits and an M; a Radeon RX 7600M does not, because
    // RX stands between.
    if (std::regex_search(regexInput(gpu.Model), integratedName)) return true;
    // Up to and including 1 GiB counts as integrated, for AMD only. Zero is left out, so a card
    // without a memory figure is not taken for integrated on that ground.
    return gpu.Vendor == "AMD" && gpu.VRAMBytes >= 1 && gpu.VRAMBytes <= (u64{1} << 30);
}

// The order of the tests matters: the first that holds decides. The form of the machine and the
// legacy and server families come before the socket search, so a chipset in the table cannot
// promise a swap on a soldered or old platform. r.Upgrades.Platform must be filled in before the
// call.
UpgradeItem cpuUpgrade(const Report& r) {
    const std::string& platform = r.Upgrades.Platform;
    const CPUIdentity id = identifyCPU(r.CPU.Model);
    UpgradeItem item;
    item.Area = "Processador";
    item.Facts.push_back({"Atual", r.CPU.Model});
    if (!id.Family.empty()) item.Facts.push_back({"Família", id.Family});

    // Either sign is enough: a mobile processor in a desktop case is treated as soldered too.
    if (id.Mobile || platform == "notebook") {
        item.Verdict = "soldado";
        item.Level = Level::No;
        item.Summary = "Processador de notebook, soldado na placa (BGA): não é possível trocar.";
    } else if (platform == "all-in-one" || platform == "mini PC") {
        item.Verdict = "geralmente soldado";
        item.Level = Level::No;
        item.Summary = "Em " + platform + " o processador quase sempre é soldado ou o projeto não permite troca.";
    } else if (id.Legacy) {
        item.Verdict = "plataforma antiga";
        item.Level = Level::No;
        item.Summary =
            "Plataforma antiga: trocar só o processador não compensa. O upgrade indicado é placa-mãe, processador e "
            "memória novos.";
    } else if (id.Server) {
        item.Verdict = "verificar";
        item.Level = Level::Unknown;
        item.Summary =
            "Processador de servidor/estação de trabalho: a compatibilidade depende muito da placa; consulte a lista "
            "do fabricante.";
        addBoardSearchLink(item, r);
    } else if (SocketMatch found = findSocket(r.Board.Chipset, id.Socket); found.socket) {
        socketVerdict(item, r, found);
    } else {
        // Neither the chipset nor the processor's identity led to a socket in the table, so the
        // user gets the board's search link instead of a list.
        item.Verdict = "verificar";
        item.Level = Level::Unknown;
        item.Summary = "Não foi possível identificar o soquete com segurança.";
        addBoardSearchLink(item, r);
    }
    return item;
}

// Collects the facts on cards and slots first, so they appear even for machines whose form then
// ends the matter. On the others a dedicated card decides before the slots do. Like cpuUpgrade, it
// reads r.Upgrades.Platform and also needs the slots filled in.
UpgradeItem gpuUpgrade(const Report& r) {
    const std::string& platform = r.Upgrades.Platform;
    UpgradeItem item;
    item.Area = "Placa de vídeo";

    // Points into the report's own list, so that list must not change while it is in use.
    const GPUInfo* dedicated = nullptr;
    for (const GPUInfo& g : r.GPU.GPUs) {
        const bool integrated = isIntegratedGPU(g);
        std::string value = g.Model;
        if (integrated) value += " (integrada)";
        else if (g.VRAMBytes > 0) value += " (" + bytes1024(g.VRAMBytes) + ")";
        item.Facts.push_back({"Atual", value});
        // Keeps the dedicated card with the most memory; on a tie the later one wins. The null
        // test lets the first one in even when its memory is zero.
        if (!integrated && (!dedicated || g.VRAMBytes >= dedicated->VRAMBytes)) dedicated = &g;
    }

    // Counts only slots whose kind is exactly "PCIe x16". A total of zero means the firmware
    // listed none, not that the board has none, so it leads to "provável" below rather than to a
    // refusal.
    i64 x16 = 0, free = 0;
    for (const SystemSlot& s : r.Upgrades.Slots) {
        if (s.Kind != "PCIe x16") continue;
        ++x16;
        if (s.Available) ++free;
    }
    if (x16 > 0)
        item.Facts.push_back({"Slots PCIe x16 (firmware)", qv::sprintf("%lld livre(s) de %lld",
                                                                       static_cast<long long>(free),
                                                                       static_cast<long long>(x16))});

    // This return and the next one skip the advice on power supply and case space, which only
    // makes sense where a card can be fitted.
    if (platform == "notebook") {
        item.Verdict = "sem upgrade";
        item.Level = Level::No;
        item.Summary =
            "Em notebooks o vídeo é soldado na placa. A única alternativa é uma placa externa (eGPU) via "
            "Thunderbolt/USB4, quando o notebook tem essa porta.";
        return item;
    }
    if (platform == "mini PC" || platform == "all-in-one") {
        item.Verdict = "geralmente não";
        item.Level = Level::No;
        item.Summary = "Em " + platform + " normalmente não há espaço nem slot para placa de vídeo.";
        return item;
    }
    // Tested before the slots because the card normally fills the slot itself: with one x16 slot
    // and none free, a swap is still possible.
    if (dedicated) {
        item.Verdict = "dá para trocar";
        item.Level = Level::Ok;
        item.Summary =
            "Já existe placa de vídeo dedicada (" + dedicated->Model + "): dá para trocar por uma mais forte.";
    } else if (x16 > 0 && free == 0) {
        // No card was recognised as dedicated, yet every x16 slot listed is in use.
        item.Verdict = "slot ocupado";
        item.Level = Level::Limited;
        item.Summary = "O slot PCIe x16 está ocupado por outra placa.";
    } else if (x16 == 0) {
        item.Verdict = "provável";
        item.Level = Level::Limited;
        item.Summary =
            "Só há vídeo integrado. Desktops quase sempre têm slot PCIe x16; confirme no manual ou abrindo o "
            "gabinete.";
    } else {
        // Reached only with at least one free x16 slot and no dedicated card.
        item.Verdict = "dá para adicionar";
        item.Level = Level::Ok;
        item.Summary = "Só há vídeo integrado: dá para instalar uma placa de vídeo dedicada no slot PCIe x16.";
    }
    // Shared by all four outcomes above, the occupied slot included.
    item.Advice.push_back(
        "Confira a potência e os conectores da fonte (PSU): placas intermediárias pedem 500–650 W com conector PCIe "
        "de 8 pinos.");
    item.Advice.push_back("Meça o espaço no gabinete; em gabinetes compactos use placas low profile.");
    return item;
}

}  // namespace qv
