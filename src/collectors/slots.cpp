// Expansion slots and internal connectors as the firmware's SMBIOS table
// lists them (types 9 and 8).
#include <algorithm>

#include "base/format.h"
#include "base/text.h"
#include "collectors/upgrade_data.h"
#include "platform/smbios.h"

namespace qv {

namespace {

constexpr std::uint8_t kTypePortConnector = 8;
constexpr std::uint8_t kTypeSystemSlot = 9;
// The highest offset read from this structure is 8, so 9 bytes are needed.
constexpr size_t kPortConnectorMinLength = 9;
constexpr size_t kSystemSlotMinLength = 12;

constexpr std::uint8_t kConnectorNone = 0x00;
constexpr std::uint8_t kConnectorSASSATA = 0x22;
constexpr std::uint8_t kPortSATA = 0x20;

// An empty result means the code gives no lane count; smbiosSlots tests for that before it adds a
// width to the kind.
std::string slotWidth(std::uint8_t code) {
    switch (code) {
        case 8: return "x1";
        case 9: return "x2";
        case 10: return "x4";
        case 11: return "x8";
        case 12: return "x12";
        case 13: return "x16";
        case 14: return "x32";
        default: return "";
    }
}

// The PCI Express codes come in blocks, one per generation: the block's first
// code carries no lane width, the five after it x1, x2, x4, x8 and x16.
std::pair<std::string, std::string> pcieSlot(std::uint8_t code) {
    struct Block {
        std::uint8_t first;
        const char* generation;
    };
    static constexpr Block blocks[] = {{0xA5, ""}, {0xAB, "2.0"}, {0xB1, "3.0"}, {0xB8, "4.0"}, {0xBE, "5.0"}};
    static constexpr const char* widths[] = {"", "x1", "x2", "x4", "x8", "x16"};
    std::string generation, width;
    if (code == 0xB7) {
        // Between the 3.0 and 4.0 blocks: names neither generation nor width.
    } else if (code >= 0xC4) {
        generation = "6.0";
    } else {
        for (const Block& b : blocks) {
            // Six codes per block, matching the six entries of widths; the bound keeps the index
            // below within the array.
            if (code >= b.first && code < b.first + 6) {
                generation = b.generation;
                width = widths[code - b.first];
            }
        }
    }
    std::vector<std::string> words = {"PCI Express"};
    if (!generation.empty()) words.push_back(generation);
    if (!width.empty()) words.push_back(width);
    return {width.empty() ? "PCIe" : "PCIe " + width, join(words, " ")};
}

std::string usageText(std::uint8_t code) {
    switch (code) {
        case 3: return "livre";
        case 4: return "ocupado";
        case 5: return "indisponível";
        default: return "desconhecido";
    }
}

bool contains(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

// Boards name M.2 sockets in the designation even when the type code says
// plain PCI Express.
bool namesM2(std::string_view upper) {
    // A bare "M2" counts only at the start, as in "M2A"; elsewhere it needs the dot or the
    // underscore, since the two characters alone could be part of another word.
    return contains(upper, "M.2") || contains(upper, "M2_") || startsWith(upper, "M2");
}

}  // namespace

// Gives the short kind for grouping and the full type name. A code not listed keeps its number in
// the text, so 0x01 reads "tipo SMBIOS 0x01".
std::pair<std::string, std::string> slotType(std::uint8_t code) {
    if (code == 0x06) return {"PCI", "PCI"};
    if (code >= 0x0F && code <= 0x13) return {"AGP", "AGP"};
    if (code == 0x14) return {"M.2 (Wi-Fi)", "M.2 Socket 1-DP (chave A)"};
    if (code == 0x15) return {"M.2 (Wi-Fi)", "M.2 Socket 1-SD (chave E)"};
    if (code == 0x16) return {"M.2 (SSD/WWAN)", "M.2 Socket 2 (chave B)"};
    if (code == 0x17) return {"M.2 (SSD)", "M.2 Socket 3 (chave M)"};
    if (code >= 0x21 && code <= 0x23) return {"Mini PCIe", "PCI Express Mini"};
    if (code == 0x24) return {"U.2", "SFF-8639 (U.2)"};
    if (code >= 0xA5 && code <= 0xC6) return pcieSlot(code);
    return {"outro", qv::sprintf("tipo SMBIOS 0x%02X", code)};
}

// Turns each slot structure of the table into a SystemSlot, in table order. The type code sets the
// kind first, and the designation and the width byte then refine it.
std::vector<SystemSlot> smbiosSlots(const std::vector<std::uint8_t>& tableData) {
    std::vector<SystemSlot> slots;
    for (const SMBIOSStructure& s : parseSMBIOS(tableData)) {
        if (s.Type != kTypeSystemSlot || s.Formatted.size() < kSystemSlotMinLength) continue;
        SystemSlot slot;
        // The byte holds the number of a string stored after the structure, not the text itself.
        slot.Designation = s.string(s.byteAt(4));
        slot.Width = slotWidth(s.byteAt(6));
        std::tie(slot.Kind, slot.Type) = slotType(s.byteAt(5));
        slot.Usage = usageText(s.byteAt(7));
        slot.Available = s.byteAt(7) == 3;
        const std::string upper = toUpperASCII(slot.Designation);
        // The type code is trusted when it already says M.2; the designation is consulted only for
        // other kinds. Type keeps what the firmware declared.
        if (!startsWith(slot.Kind, "M.2") && namesM2(upper)) {
            const bool wifi = contains(upper, "WIFI") || contains(upper, "WLAN") || contains(upper, "E_KEY") ||
                              contains(upper, "EKEY");
            slot.Kind = wifi ? "M.2 (Wi-Fi)" : "M.2 (SSD)";
        }
        // Only a type code without a width leaves a bare "PCIe", so the separate width byte fills
        // it in: code 0xA5 with width 11 becomes "PCIe x8". A kind such as "PCIe x16" is not
        // extended twice.
        if (slot.Kind == "PCIe" && !slot.Width.empty()) slot.Kind = "PCIe " + slot.Width;
        slots.push_back(std::move(slot));
    }
    return slots;
}

// Collects the names of the internal SATA connectors. The codes and the printed names are both
// used, because any one of them may be all that marks a connector as SATA; the later tests then
// take out the ones that only look like it.
std::vector<std::string> smbiosSATAConnectors(const std::vector<std::uint8_t>& tableData) {
    std::vector<std::string> out;
    for (const SMBIOSStructure& s : parseSMBIOS(tableData)) {
        if (s.Type != kTypePortConnector || s.Formatted.size() < kPortConnectorMinLength) continue;
        const std::string internal = s.string(s.byteAt(4));
        const std::string external = s.string(s.byteAt(6));
        const std::uint8_t internalType = s.byteAt(5);
        // Both names in one upper-case text, so each word is searched once; the blank keeps the
        // end of one from joining the start of the other.
        const std::string label = toUpperASCII(internal + " " + external);
        const bool sata = internalType == kConnectorSASSATA || s.byteAt(8) == kPortSATA || contains(label, "SATA");
        // "ESATA" contains "SATA" and so passes the test above; it has to be excluded by name.
        // Without an internal name there is nothing to list.
        if (!sata || internal.empty() || contains(label, "ESATA")) continue;
        // A connector with only an outside designator sits on the case.
        if (!external.empty() && internalType == kConnectorNone) continue;
        if (contains(label, "M.2") || contains(label, "M2_") || contains(label, "POWER") || contains(label, "PWR"))
            continue;
        // Two structures with the same internal name yield one entry, at the place of the first.
        if (std::find(out.begin(), out.end(), internal) == out.end()) out.push_back(internal);
    }
    return out;
}

}  // namespace qv
