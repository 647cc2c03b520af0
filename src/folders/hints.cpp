/*
 * Finds well-known space users in scanned folder trees and attaches advice to them. Folders are
 * matched as patterns against the nodes already in memory and take their size from the node's
 * total, while the single files are asked for by full path through the lister. knownHints collects
 * both kinds for the given roots, and findHints drops the small ones and sorts the rest. Name
 * matching goes through equalFold, which compares code points after folding case.
 */
#include <algorithm>

#include "base/text.h"
#include "folders/tree.h"

namespace qv {

namespace {

struct KnownPlace {
    // Relative to a scanned root, with "/" between the segments whatever the system's separator;
    // joinPath converts it for display.
    const char* rel;
    const char* label;
    const char* advice;
};

const KnownPlace kFolders[] = {
    {"Users/*/Downloads", "Downloads", "Arquivos baixados: confira e apague o que não precisa mais."},
    {"Users/*/AppData/Local/Temp", "Temporários do usuário",
     "Limpeza de Disco ou Configurações > Sistema > Armazenamento > Arquivos temporários."},
    {"Users/*/AppData/Local/Google/Chrome/User Data/Default/Cache", "Cache do Chrome",
     "Chrome > Configurações > Privacidade > Limpar dados de navegação > Imagens e arquivos em cache."},
    {"Users/*/AppData/Local/Microsoft/Edge/User Data/Default/Cache", "Cache do Edge",
     "Edge > Configurações > Privacidade > Limpar dados de navegação > Imagens e arquivos em cache."},
    {"Users/*/AppData/Local/CrashDumps", "Despejos de falhas",
     "Arquivos de diagnóstico de programas que travaram: podem ser apagados."},
    {"Windows/Temp", "Temporários do Windows", "Limpeza de Disco > Arquivos temporários."},
    {"Windows/SoftwareDistribution/Download", "Downloads do Windows Update",
     "Limpeza de Disco > Limpar arquivos do sistema > Limpeza do Windows Update."},
    {"Windows.old", "Windows anterior (Windows.old)",
     "Limpeza de Disco > Limpar arquivos do sistema > Instalações anteriores do Windows."},
    {"$Recycle.Bin", "Lixeira", "Esvazie a Lixeira."},
    {"ProgramData/Microsoft/Windows/WER", "Relatórios de erros do Windows",
     "Limpeza de Disco > Arquivos de Relatório de Erros do Windows."},
};

// These paths go to the lister as they are, so a "*" would not be expanded here.
const KnownPlace kFiles[] = {
    {"hiberfil.sys", "Arquivo de hibernação",
     "Se não usa a hibernação: powercfg /hibernate off (Prompt de Comando como Administrador)."},
    {"pagefile.sys", "Arquivo de paginação", "Gerenciado pelo Windows; não apague. Mais memória RAM reduz o uso."},
};

// Unicode simple case folding for the scripts folder names mostly use:
// Latin, Greek and Cyrillic, plus the two signs that fold into ASCII.
unsigned long simpleFold(unsigned long c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
    if (c == 0xB5) return 0x3BC;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if (c == 0x178) return 0xFF;
    if (c == 0x17F) return 's';
    // In these ranges a capital is even and its small letter is the next odd number: 0x100 becomes
    // 0x101, and 0x101 stays. 0x130 and 0x131 lie outside and are left unfolded.
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return c | 1;
    // Here the parity is the other way round, with capitals on odd numbers: 0x139 becomes 0x13A.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 37;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 63;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
    // The final sigma folds to the ordinary one, so both forms compare equal.
    if (c == 0x3C2) return 0x3C3;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c == 0x212A) return 'k';
    if (c == 0x212B) return 0xE5;
    return c;
}

// The next code point, or the single byte (marked above the Unicode range)
// where the text is not valid UTF-8, so invalid bytes still compare exactly.
unsigned long nextRune(std::string_view s, std::size_t& i) {
    std::size_t len = utf8SequenceLength(s, i);
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (len == 0) {
        ++i;
        return 0x110000 + b;
    }
    // The mask strips the length bits from the lead byte. For the bytes C3 87 the length is 2, C3
    // & 1F leaves 3, and 3 << 6 | 7 gives 0xC7.
    unsigned long cp = len == 1 ? b : b & (0xFF >> (len + 1));
    for (std::size_t k = 1; k < len; ++k) cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += len;
    return cp;
}

std::string joinRel(const std::string& rel, const std::string& name) { return rel.empty() ? name : rel + "/" + name; }

std::string joinPath(const std::string& root, std::string_view rel, char sep) {
    std::string out = root;
    // A root such as "C:\" already ends in a separator and gets no second one, and an empty rel
    // adds none.
    if (!out.empty() && out.back() != sep && out.back() != '/' && !rel.empty()) out += sep;
    for (char c : rel) out += c == '/' ? sep : c;
    return out;
}

void resolveHints(const std::string& path, const Node& root, char sep, std::vector<FolderHint>& out) {
    for (const KnownPlace& place : kFolders) {
        // Several users can match one pattern, and each match becomes a hint of its own.
        for (const Match& m : expand(root, place.rel))
            out.push_back(FolderHint{validUTF8(joinPath(path, m.rel, sep)), place.label, place.advice, m.n->total});
    }
}

}  // namespace

// Advances through both texts with separate indexes, because equal letters may differ in byte
// length: the Kelvin sign takes three bytes and folds to the one-byte "k".
bool equalFold(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size())
        if (simpleFold(nextRune(a, i)) != simpleFold(nextRune(b, j))) return false;
    // Both texts must be used up, otherwise one is just a prefix of the other.
    return i == a.size() && j == b.size();
}

// Walks down one path segment at a time and returns a pointer into the given tree, or null when a
// segment has no matching child. Both slash kinds separate, empty segments are skipped, and an
// empty path gives the start node. Of several children that match, the first is taken.
const Node* lookup(const Node& n, std::string_view path) {
    const Node* at = &n;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty()) continue;
        const Node* found = nullptr;
        for (const Node& c : at->children) {
            if (equalFold(c.name, part)) {
                found = &c;
                break;
            }
        }
        if (!found) return nullptr;
        at = found;
    }
    return at;
}

std::vector<Match> expand(const Node& n, std::string_view pattern) {
    std::vector<Match> matches{{"", &n}};
    std::size_t start = 0;
    while (start <= pattern.size() && !matches.empty()) {
        std::size_t end = pattern.find('/', start);
        if (end == std::string_view::npos) end = pattern.size();
        std::string_view segment = pattern.substr(start, end - start);
        start = end + 1;
        std::vector<Match> next;
        for (const Match& m : matches) {
            if (segment == "*") {
                for (const Node& c : m.n->children) next.push_back({joinRel(m.rel, c.name), &c});
            } else if (const Node* found = lookup(*m.n, segment)) {
                // The node's own name is used, so the result shows the spelling on the disk and
                // not the pattern's.
                next.push_back({joinRel(m.rel, found->name), found});
            }
        }
        matches = std::move(next);
    }
    return matches;
}

std::vector<FolderHint> knownHints(const RootNodes& nodes, ScanLister& lister) {
    std::vector<FolderHint> hints;
    char sep = lister.separator();
    for (const auto& [path, root] : nodes) resolveHints(path, *root, sep, hints);
    for (const auto& [path, root] : nodes) {
        for (const KnownPlace& file : kFiles) {
            std::string full = joinPath(path, file.rel, sep);
            // A file for which the lister gives no size is left out.
            if (auto size = lister.fileSize(full)) hints.push_back(FolderHint{validUTF8(full), file.label, file.advice, *size});
        }
    }
    return hints;
}

std::vector<FolderHint> findHints(const RootNodes& nodes, ScanLister& lister) {
    std::vector<FolderHint> hints = knownHints(nodes, lister);
    // The limit is 100 MiB, or 104857600 bytes; a hint of exactly that size stays.
    std::erase_if(hints, [](const FolderHint& h) { return h.Size < 100ULL << 20; });
    // Being stable, the sort leaves hints of equal size in the order knownHints found them.
    std::stable_sort(hints.begin(), hints.end(), [](const FolderHint& a, const FolderHint& b) { return a.Size > b.Size; });
    return hints;
}

}  // namespace qv
