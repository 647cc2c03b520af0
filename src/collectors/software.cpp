/*
 * Lists installed programs from the registry's Uninstall keys. Collect walks the sources in order,
 * uninstallEntry decides whether a key is a program worth showing and reads its details, and
 * lowerName supplies the form used both to drop repeats and to sort. A source or key that cannot
 * be read is skipped, so the collector reports what it could reach and returns no error.
 */
#include "collectors/software.h"

#include <algorithm>
#include <set>

#include "base/text.h"

namespace qv {

namespace {

struct UninstallSource {
    RegRoot root;
    const char* path;
    const char* scope;
};

// The order matters: when a program appears in more than one place, the first source listed here
// supplies the entry and its scope.
constexpr UninstallSource kSources[] = {
    {RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", "todos os usuários"},
    {RegRoot::LocalMachine, "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
     "todos os usuários"},
    {RegRoot::CurrentUser, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", "usuário atual"},
};

// A text value; absent or of another type gives nothing.
std::optional<std::string> text(RegistrySource& reg, RegRoot root, std::string_view key, std::string_view name) {
    auto v = regString(reg, root, key, name);
    if (!v.ok()) return std::nullopt;
    return *v;
}

std::optional<std::uint64_t> integer(RegistrySource& reg, RegRoot root, std::string_view key, std::string_view name) {
    auto v = regInteger(reg, root, key, name);
    if (!v.ok()) return std::nullopt;
    return *v;
}

// Lower case for ASCII and the accented Latin letters of Portuguese names
// (U+00C0 to U+00DE, without the multiplication sign), so that "FÁCIL" and
// "fácil" fold together.
std::string lowerName(std::string_view s) {
    std::string out = toLowerASCII(s);
    for (size_t i = 0; i + 1 < out.size(); ++i) {
        auto lead = static_cast<unsigned char>(out[i]);
        auto next = static_cast<unsigned char>(out[i + 1]);
        // In UTF-8 these letters are 0xC3 and a second byte, and the small letter lies 0x20
        // higher: "Á" is C3 81 and "á" is C3 A1. The excluded 0x97 is the multiplication sign.
        if (lead == 0xC3 && next >= 0x80 && next <= 0x9E && next != 0x97) out[i + 1] = static_cast<char>(next + 0x20);
        // Steps over the byte after a lead byte, so that it is not examined as a lead itself.
        if (lead >= 0xC0) ++i;
    }
    return out;
}

bool isUpdate(const std::string& releaseType) {
    static const std::set<std::string, std::less<>> kinds = {"hotfix", "update", "service pack", "update rollup",
                                                             "security update"};
    return kinds.count(toLowerASCII(releaseType)) != 0;
}

}  // namespace

// Returns false for a key that is not a program of its own: one with no name, one marked as a
// system component, one that belongs to a parent entry, or an update. In those cases out is left
// untouched.
bool uninstallEntry(RegistrySource& reg, RegRoot root, std::string_view key, InstalledProgram& out) {
    std::string name = trimSpace(text(reg, root, key, "DisplayName").value_or(""));
    if (name.empty()) return false;
    // An absent value gives an empty optional, which is unequal to 1, so only an explicit 1 hides
    // the entry.
    if (integer(reg, root, key, "SystemComponent") == std::optional<std::uint64_t>(1)) return false;
    if (!text(reg, root, key, "ParentKeyName").value_or("").empty()) return false;
    if (auto release = text(reg, root, key, "ReleaseType"); release && isUpdate(*release)) return false;
    out = InstalledProgram{};
    out.Name = name;
    out.Version = trimSpace(text(reg, root, key, "DisplayVersion").value_or(""));
    out.Publisher = trimSpace(text(reg, root, key, "Publisher").value_or(""));
    std::string date = text(reg, root, key, "InstallDate").value_or("");
    // "20240315" becomes "2024-03-15". Text of another length is in some other format and leaves
    // the date blank.
    if (date.size() == 8) out.InstallDate = date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2);
    // The registry holds the size in KiB: 2048 becomes 2097152 bytes. Without the value the size
    // is 0.
    out.SizeBytes = integer(reg, root, key, "EstimatedSize").value_or(0) * 1024;
    return true;
}

Error WindowsSoftwareCollector::Collect(const Context&, Report& report) {
    std::set<std::string> seen;
    std::vector<InstalledProgram> programs;
    for (const UninstallSource& source : kSources) {
        auto names = registry_.subkeys(source.root, source.path);
        if (!names.ok()) continue;
        for (const std::string& name : *names) {
            const std::string key = std::string(source.path) + "\\" + name;
            if (registry_.openKey(source.root, key)) continue;
            InstalledProgram p;
            if (!uninstallEntry(registry_, source.root, key, p)) continue;
            // Name and version together identify a program, so two versions stay as two entries
            // while the same one found under another source is dropped. This comes after the
            // filter, so a rejected key does not block a later valid one.
            if (!seen.insert(lowerName(p.Name + "|" + p.Version)).second) continue;
            p.Scope = source.scope;
            programs.push_back(std::move(p));
        }
    }
    // Stable, so entries whose names fold alike, such as two versions, stay in the order they were
    // found.
    std::stable_sort(programs.begin(), programs.end(), [](const InstalledProgram& a, const InstalledProgram& b) {
        return lowerName(a.Name) < lowerName(b.Name);
    });
    SoftwareSection& s = report.Software;
    s.Status = "";
    s.Programs = std::move(programs);
    s.Source = "registro (chaves Uninstall, 64 e 32 bits, máquina e usuário atual)";
    s.Note = "Aplicativos da Microsoft Store e componentes do Windows não entram na lista.";
    return Error();
}

}  // namespace qv
