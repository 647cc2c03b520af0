// The facts that come from the firmware and the disks: passwords, the chassis
// asset tag, BitLocker.
#include <algorithm>
#include <array>
#include <optional>
#include <tuple>

#include "base/format.h"
#include "base/text.h"
#include "collectors/ownership_parts.h"

namespace qv {

namespace {

using ownership::FirmwareTable;
using ownership::Unread;

constexpr const char* kSMBIOSSource = "SMBIOS (GetSystemFirmwareTable)";
constexpr const char* kPasswordQuery = "SELECT AdminPasswordStatus, PowerOnPasswordStatus FROM Win32_ComputerSystem";
constexpr const char* kAssetTagQuery = "SELECT SMBIOSAssetTag FROM Win32_SystemEnclosure";
constexpr std::string_view kEncryptionNamespace = "root\\CIMV2\\Security\\MicrosoftVolumeEncryption";
constexpr const char* kEncryptionQuery = "SELECT DriveLetter, ProtectionStatus FROM Win32_EncryptableVolume";

// A WMI property that may be missing or null, read as a number.
std::optional<std::uint32_t> wmiNumber(const WmiRow& row, std::string_view name) {
    const WmiValue* v = row.find(name);
    if (!v || v->kind == WmiValue::Kind::Null) return std::nullopt;
    std::uint32_t n = 0;
    // A value that does not convert is treated like an absent one, so callers have a single "no
    // answer" case to handle.
    if (readWmi(row, name, n)) return std::nullopt;
    return n;
}

// The outcome of the read is dropped, so a caller cannot tell a failed read from a blank property;
// fillFromWmi skips a row whose drive comes back empty.
std::string wmiText(const WmiRow& row, std::string_view name) {
    std::string s;
    (void)readWmi(row, name, s);
    return trimSpace(s);
}

// ---- firmware passwords ----

// SMBIOS codes a password's state in two bits, and Win32_ComputerSystem
// repeats the same four values: 0 disabled, 1 enabled, 2 not implemented, 3 unknown.
const char* passwordWord(std::uint32_t code) {
    switch (code) {
    case 0: return "desativada";
    case 1: return "ativada";
    case 2: return "não implementada";
    default: return "desconhecida";
    }
}

// Either source seeing a password is enough; a firmware that has no such
// password, or has it off, rules it out only when neither sees one.
Presence passwordPresence(std::optional<std::uint32_t> firmware, std::optional<std::uint32_t> wmi) {
    // An empty optional is unequal to any number, so a source that did not answer needs no
    // separate test. Firmware 0 with WMI 1 gives Present.
    if (firmware == 1u || wmi == 1u) return Presence::Present;
    // Code 3 and a silent source say nothing either way: firmware 3 with WMI 0 gives Absent,
    // firmware 3 with no WMI answer gives Unknown.
    auto rulesOut = [](std::optional<std::uint32_t> c) { return c == 0u || c == 2u; };
    if (rulesOut(firmware) || rulesOut(wmi)) return Presence::Absent;
    return Presence::Unknown;
}

// Words one source's pair of codes for the report. A missing code reads "sem resposta", which
// keeps it apart from code 3, where the source did answer but does not know.
std::string passwordReading(const char* from, std::optional<std::uint32_t> powerOn, std::optional<std::uint32_t> admin) {
    auto word = [](std::optional<std::uint32_t> c) { return c ? passwordWord(*c) : "sem resposta"; };
    return qv::sprintf("%s: inicialização %s, administrador %s", from, word(powerOn), word(admin));
}

// ---- asset tag ----

bool oneRepeatedCharacter(std::string_view s) {
    // The length test keeps a one-character tag such as "7", while "0000" counts as filler. It
    // also rules out the empty string, for which all_of would be true.
    return s.size() > 1 && std::all_of(s.begin(), s.end(), [&](char c) { return c == s.front(); });
}

// ---- BitLocker ----

struct VolumeRead {
    VolumeEncryption volume;
    // Empty once the volume is settled. fillFromWmi uses it to find the volumes still open, and
    // readBitLocker to find those nobody could read.
    std::string error;
};

// Asks the shell about one volume. Both a failed call and a call that brings no value end up in
// the error text, so the caller tests one field for either.
VolumeRead shellProtection(OwnershipSource& own, const Context& ctx, const VolumeFacts& v) {
    VolumeRead r;
    // Set before the read so that a failed entry still carries the drive that fillFromWmi matches
    // on.
    r.volume.Drive = v.Device;
    auto code = own.bitLockerProtection(ctx, v.Path);
    if (!code.ok()) {
        r.error = code.error().message();
    } else if (!code->has_value()) {
        r.error = "o shell não informou a proteção";
    } else {
        r.volume.Code = **code;
        // The free function of the same name turns the shell's code into a state and a phrase; the
        // one called on the source only fetches the code.
        std::tie(r.volume.State, r.volume.Protection) = bitLockerProtection(**code);
    }
    return r;
}

// An administrator can read what the shell did not say from the BitLocker
// WMI provider, which refuses anyone else.
bool fillFromWmi(std::vector<VolumeRead>& reads, WmiSource& wmi, const Context& ctx) {
    // One query covers all volumes, and its rows are then matched to the open reads by drive. A
    // refused query leaves the reads as the shell left them.
    auto answer = wmi.query(ctx, kEncryptionNamespace, kEncryptionQuery);
    if (!answer.ok()) return false;
    bool used = false;
    for (const WmiRow& row : *answer) {
        const std::string drive = wmiText(row, "DriveLetter");
        const std::optional<std::uint32_t> status = wmiNumber(row, "ProtectionStatus");
        if (drive.empty() || !status) continue;
        for (VolumeRead& r : reads) {
            // A volume the shell answered for is left alone, so WMI fills gaps and does not
            // overrule.
            if (r.error.empty() || !equalFoldASCII(r.volume.Drive, drive)) continue;
            // WMI counts differently from the shell: here 0 is off and 1 is on, while for the
            // shell 1 is on and 2 is off. These numbers must not go through bitLockerProtection.
            // Another status leaves the error in place.
            if (*status == 1) r.volume = {r.volume.Drive, Presence::Present, "ativado", *status};
            else if (*status == 0) r.volume = {r.volume.Drive, Presence::Absent, "proteção desligada", *status};
            else continue;
            r.error.clear();
            used = true;
        }
    }
    return used;
}

}  // namespace

// Cleans a tag and returns nothing for the filler that makers leave in the field, so that a
// non-empty result means someone set a real mark. The comparison ignores ASCII case, but the text
// returned keeps its own.
std::string cleanMark(std::string_view text) {
    // Entries must be in lower case, since they are compared with the lowered text. The size must
    // match the list: a larger one would add empty entries.
    static constexpr std::array<std::string_view, 12> placeholders = {
        "no asset tag", "no asset information", "no asset tag information", "asset tag", "asset-1234567890",
        "assettagnum", "atn12345678901234567", "chassis asset tag", "0123456789", "1234567890", "empty", "-",
    };
    std::string s = cleanWMI(text);
    // Catches fillers of any length that no list could hold, such as "0000000".
    if (oneRepeatedCharacter(s)) return "";
    const std::string lower = toLowerASCII(s);
    for (std::string_view p : placeholders)
        if (lower == p) return "";
    return s;
}

// The state answers whether the data are encrypted, not whether protection is active at this
// moment. That is why a disk still being encrypted or decrypted (3, 4) and a suspended one (5)
// count as Present.
std::pair<Presence, std::string> bitLockerProtection(std::int32_t code) {
    switch (code) {
    case 1: return {Presence::Present, "ativado"};
    case 2: return {Presence::Absent, "desativado"};
    case 3: return {Presence::Present, "criptografando"};
    case 4: return {Presence::Present, "descriptografando"};
    case 5: return {Presence::Present, "suspenso (disco criptografado, proteção pausada)"};
    case 6: return {Presence::Present, "ativado e bloqueado"};
    // Device encryption that has not yet stored its key anywhere: the data
    // are encrypted under a key kept in the clear on the disk.
    case 8: return {Presence::Absent, "aguardando ativação (chave ainda sem proteção)"};
    default: return {Presence::Unknown, qv::sprintf("código %d, desconhecido", static_cast<int>(code))};
    }
}

namespace ownership {

// Reads the table once for the facts that share it. A failure is recorded in unread here, so the
// readers that take the table only mention its error in their source text and do not add it again.
FirmwareTable readFirmwareTable(FirmwareSource& firmware, Unread& unread) {
    FirmwareTable t;
    auto raw = firmware.rawSMBIOS();
    if (!raw.ok()) {
        t.error = raw.error().message();
        unread.add(t.error);
    } else {
        t.structures = parseSMBIOS(*raw);
    }
    return t;
}

// Asks both sources whatever the first one says, then merges them per password. Each source
// contributes a reading to Detail if it gave at least one code, and a reason to Source if it gave
// none.
FirmwarePasswordsFact readFirmwarePasswords(const FirmwareTable& table, WmiSource& wmi, const Context& ctx,
                                            Unread& unread) {
    FirmwarePasswordsFact f;
    std::optional<std::uint32_t> fwPowerOn, fwAdmin, wmiPowerOn, wmiAdmin;
    std::vector<std::string> readings;

    std::string firmwareSource = std::string("SMBIOS tipo 24 (GetSystemFirmwareTable)");
    if (!table.error.empty()) {
        firmwareSource += ": " + table.error;
    } else if (auto hw = hardwareSecurity(table.structures)) {
        // The firmware's states become plain numbers on the scale WMI uses, so that
        // passwordPresence can compare the two.
        fwPowerOn = static_cast<std::uint32_t>(hw->PowerOnPassword);
        fwAdmin = static_cast<std::uint32_t>(hw->AdminPassword);
        readings.push_back(passwordReading("SMBIOS", fwPowerOn, fwAdmin));
    } else {
        firmwareSource += ": o firmware não tem essa estrutura";
    }

    std::string wmiSource = "WMI Win32_ComputerSystem";
    auto rows = wmi.query(ctx, kWmiCimv2, kPasswordQuery);
    if (!rows.ok()) {
        wmiSource += ": " + rows.error().message();
        unread.add(rows.error().message());
    } else if (rows->empty()) {
        wmiSource += ": nenhuma resposta";
    } else {
        wmiPowerOn = wmiNumber(rows->front(), "PowerOnPasswordStatus");
        wmiAdmin = wmiNumber(rows->front(), "AdminPasswordStatus");
        // One code of the two is enough for a reading; the other is then shown as "sem resposta".
        if (wmiPowerOn || wmiAdmin) readings.push_back(passwordReading("WMI", wmiPowerOn, wmiAdmin));
        else wmiSource += ": sem os campos de senha";
    }

    f.PowerOn = passwordPresence(fwPowerOn, wmiPowerOn);
    f.Admin = passwordPresence(fwAdmin, wmiAdmin);
    f.Detail = join(readings, " · ");
    f.Source = firmwareSource + " + " + wmiSource;
    return f;
}

// Unlike the passwords, the tag takes its first source that answers: WMI is asked only when the
// table yields no tag. A tag found in the table ends the search even if cleanMark then rejects it
// as filler.
MarkFact readAssetTag(const FirmwareTable& table, WmiSource& wmi, const Context& ctx, Unread& unread) {
    MarkFact f;
    std::optional<std::string> tag = table.error.empty() ? chassisAssetTag(table.structures) : std::nullopt;
    if (tag) {
        f.Source = "SMBIOS tipo 3 (GetSystemFirmwareTable)";
    } else {
        // Without the table (or without its enclosure) WMI may still know.
        f.Source = "WMI Win32_SystemEnclosure";
        auto rows = wmi.query(ctx, kWmiCimv2, kAssetTagQuery);
        if (!rows.ok()) {
            f.Source += ": " + rows.error().message();
            unread.add(rows.error().message());
        } else if (!rows->empty()) {
            tag = wmiText(rows->front(), "SMBIOSAssetTag");
        } else {
            f.Source += ": nenhuma resposta";
        }
    }
    // With no answer from either source the state keeps its initial value; Absent is kept for a
    // tag that was read and turned out blank or filler.
    if (!tag) return f;
    f.Value = cleanMark(*tag);
    f.State = f.Value.empty() ? Presence::Absent : Presence::Present;
    return f;
}

// Reads each fixed internal volume through the shell, lets WMI fill the gaps, then reduces the
// volumes to one state for the computer.
BitLockerFact readBitLocker(OwnershipSource& own, VolumeSource& volumes, WmiSource& wmi, const Context& ctx,
                            Unread& unread) {
    BitLockerFact f;
    // Done before the early return below, so that a computer without such disks also gets a list
    // that was set.
    f.Volumes.setEmpty();
    f.Source = "shell (System.Volume.BitLockerProtection)";
    std::vector<VolumeRead> reads;
    // An external disk that happens to be plugged in is not part of the sale.
    for (const VolumeFacts& v : volumes.volumes())
        if (v.Fixed && !v.USB && v.Answered) reads.push_back(shellProtection(own, ctx, v));
    if (reads.empty()) {
        f.Source += ": nenhum disco local fixo encontrado";
        return f;
    }
    // WMI is queried only if the shell left a gap, and it is named as a source only if it settled
    // at least one volume.
    const bool allRead = std::none_of(reads.begin(), reads.end(), [](const VolumeRead& r) { return !r.error.empty(); });
    if (!allRead && fillFromWmi(reads, wmi, ctx)) f.Source += " + WMI Win32_EncryptableVolume";

    std::string firstError;
    bool encrypted = false, unknown = false;
    for (VolumeRead& r : reads) {
        // Only volumes that neither source settled still have an error, because fillFromWmi clears
        // it for those it fills.
        if (!r.error.empty()) {
            if (firstError.empty()) firstError = r.error;
            r.volume.State = Presence::Unknown;
            r.volume.Protection = "não lido";
        }
        encrypted = encrypted || r.volume.State == Presence::Present;
        unknown = unknown || r.volume.State == Presence::Unknown;
        f.Volumes.push_back(r.volume);
    }
    // One encrypted volume decides for Present, even beside unread ones. Otherwise an unknown
    // volume prevents a claim of Absent: C: off and D: unread give Unknown.
    f.State = encrypted ? Presence::Present : unknown ? Presence::Unknown : Presence::Absent;
    if (!firstError.empty()) {
        f.Source += ": " + firstError;
        unread.add(firstError);
    }
    return f;
}

}  // namespace ownership

}  // namespace qv
