#pragma once
// The rules behind the analysis verdicts, shared by the item builders and
// open to the tests. Everything here is a pure function of its inputs.
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "model/report.h"

namespace qv {

// ---- processor identity and platform ----

struct CPUIdentity {
    std::string Socket;   // "LGA1700", "AM5"... empty when unknown
    bool Mobile = false;  // soldered to the board (BGA)
    bool Legacy = false;  // a swap is not worth it on this platform
    bool Server = false;  // server, workstation or high-end desktop part
    std::string Family;
};

CPUIdentity identifyCPU(const std::string& model);
// One of "máquina virtual", "servidor", "desktop", "notebook", "mini PC", "all-in-one".
std::string platformKind(const Report& report);

// ---- upgrade items ----

UpgradeItem memoryUpgrade(const Report& report);
bool isSolderedModule(const MemoryModule& module);
std::vector<std::string> replacementOptions(u64 installedBytes, u64 solderedBytes, u64 maxBytes, i64 slots);

UpgradeItem storageUpgrade(const Report& report);
std::string machineName(const Report& report);

UpgradeItem cpuUpgrade(const Report& report);
UpgradeItem gpuUpgrade(const Report& report);
bool isTopCPU(const std::string& model, const std::string& best);
bool isIntegratedGPU(const GPUInfo& gpu);

// ---- purchase ----

// "Vínculos do dono anterior": what still ties the computer to its previous
// owner. None for a report whose ownership section was never collected.
std::optional<Check> ownershipCheck(const Report& report);

// ---- Windows 11 processor support ----

struct Win11CPU {
    qv::Level Level = qv::Level::None;  // Ok, No or Unknown; None while no rule has matched
    std::string Reason;
};
Win11CPU win11CPU(const std::string& model);
std::string normalizeCPUName(const std::string& name);
int intelGen(std::string_view digits);

// ---- shared helpers ----

// What may stand next to a whole word or phrase. The AMD processor list names
// phrases that only a blank separates ("amd-ryzen 5 5600" holds no
// "ryzen 5 5600"); model tokens end wherever a regular expression's \b would
// ("I7-7700" holds "7700").
enum class WordBoundary {
    Blank,        // a space, or the start or end of the text
    NonWordChar,  // anything but an ASCII letter, digit or '_', or the start or end
};
// True when phrase occurs in text with a boundary on both sides; every
// occurrence is tried. An empty phrase is never contained.
bool containsWord(std::string_view text, std::string_view phrase, WordBoundary boundary = WordBoundary::Blank);

// Patterns use ASCII classes whatever the program's locale is.
std::regex asciiRegex(const char* pattern, bool icase = false);
// Model and adapter names are short; a longer text (a hand-edited report) is
// cut so that the backtracking matcher cannot exhaust the stack.
std::string regexInput(std::string_view s);
// A web search page for the query, escaped as a form value.
std::string searchURL(const std::string& query);

}  // namespace qv
