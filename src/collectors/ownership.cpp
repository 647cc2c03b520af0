/*
 * Gathers the signs that a machine is still bound to an organisation, with one reader for each
 * fact. A reader names its source and settles on Present or Absent; when it cannot, failed() marks
 * the state Unknown, appends the reason to the source and records it in the Unread list shared by
 * the whole run. Collect calls the readers in turn and gives one firmware table to both the
 * password and the asset tag readers. The section's status is written only when anythingRead finds
 * no settled state.
 */
#include "collectors/ownership.h"

#include <algorithm>

#include "base/text.h"
#include "collectors/ownership_parts.h"
#include "platform/windows_facts.h"

namespace qv {

namespace ownership {

void Unread::add(const std::string& cause) {
    // Several readers can fail for the same reason, which the status should tell once; causes keep
    // the order in which they first came.
    if (std::find(causes_.begin(), causes_.end(), cause) == causes_.end()) causes_.push_back(cause);
}

}  // namespace ownership

namespace {

using ownership::Unread;

constexpr RegRoot kHKLM = RegRoot::LocalMachine;
constexpr const char* kAutopilotKey = "SOFTWARE\\Microsoft\\Provisioning\\Diagnostics\\AutoPilot";
constexpr const char* kEnrollmentsKey = "SOFTWARE\\Microsoft\\Enrollments";
constexpr const char* kServicesKey = "SYSTEM\\CurrentControlSet\\Services";
// Windows keeps this enrollment for itself on every machine, enrolled or not.
constexpr std::string_view kPlaceholderEnrollment = "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF";
// EnrollmentState of an enrollment in force.
constexpr std::uint64_t kEnrolled = 1;

std::string where(const char* key) { return std::string("registro HKLM\\") + key; }

// A value of a key known to be there; one that is not set reads as empty.
std::string textValue(RegistrySource& reg, std::string_view key, std::string_view name) {
    // Any read failure also becomes the empty text, so callers check the key first to keep "not
    // set" apart from "not readable".
    auto v = regString(reg, kHKLM, key, name);
    return v.ok() ? trimSpace(*v) : "";
}

i64 numberValue(RegistrySource& reg, std::string_view key, std::string_view name) {
    auto v = regInteger(reg, kHKLM, key, name);
    // -1 marks a value that is missing or unreadable, which keeps it apart from a stored 0.
    return v.ok() ? static_cast<i64>(*v) : -1;
}

// A tenant ID left blank can also be an all-zero GUID.
bool blankID(std::string_view id) {
    // An empty ID passes too, since all_of holds for an empty range.
    return std::all_of(id.begin(), id.end(), [](char c) { return c == '0' || c == '-' || c == '{' || c == '}' || c == ' '; });
}

void failed(std::string& source, Presence& state, const Error& err, Unread& unread) {
    state = Presence::Unknown;
    // Appends to the source, so the reader must have set it beforehand; the result reads like
    // "NetGetJoinInformation: " followed by the error's message.
    source += ": " + err.message();
    unread.add(err.message());
}

AutopilotFact readAutopilot(RegistrySource& reg, Unread& unread) {
    AutopilotFact f;
    f.Source = where(kAutopilotKey);
    auto exists = reg.keyExists(kHKLM, kAutopilotKey);
    if (!exists.ok()) {
        failed(f.Source, f.State, exists.error(), unread);
        return f;
    }
    // From here on the key query has succeeded, so a missing key is a firm Absent and not Unknown.
    f.State = Presence::Absent;
    if (!*exists) return f;  // never provisioned through Autopilot
    f.TenantDomain = textValue(reg, kAutopilotKey, "CloudAssignedTenantDomain");
    f.TenantID = textValue(reg, kAutopilotKey, "CloudAssignedTenantId");
    if (blankID(f.TenantID)) f.TenantID.clear();
    f.Disabled = numberValue(reg, kAutopilotKey, "IsAutoPilotDisabled");
    // The key's existence proves nothing by itself: a tenant domain or a non-blank tenant ID is
    // needed. Disabled is reported but does not affect the state.
    if (!f.TenantDomain.empty() || !f.TenantID.empty()) f.State = Presence::Present;
    return f;
}

// Enrollments live in subkeys named by GUID. Windows also keeps subkeys of
// its own there (Context, Status, a placeholder GUID); only a subkey naming
// its provider is an enrollment, and only one in the enrolled state binds
// the machine now.
MDMFact readEnrollments(RegistrySource& reg, Unread& unread) {
    MDMFact f;
    f.Enrollments.setEmpty();
    f.Source = where(kEnrollmentsKey);
    auto exists = reg.keyExists(kHKLM, kEnrollmentsKey);
    if (!exists.ok()) {
        failed(f.Source, f.State, exists.error(), unread);
        return f;
    }
    f.State = Presence::Absent;
    if (!*exists) return f;
    auto names = reg.subkeys(kHKLM, kEnrollmentsKey);
    if (!names.ok()) {
        failed(f.Source, f.State, names.error(), unread);
        return f;
    }
    // Holds the first subkey error while the loop goes on, because a later subkey may still settle
    // the state as Present.
    Error unreadable;
    for (const std::string& name : *names) {
        if (equalFoldASCII(name, kPlaceholderEnrollment)) continue;
        const std::string key = std::string(kEnrollmentsKey) + "\\" + name;
        // Checked separately because textValue would turn an unreadable subkey into an empty
        // provider, and it would be skipped as if it were no enrollment.
        auto open = reg.keyExists(kHKLM, key);
        if (!open.ok()) {
            if (!unreadable) unreadable = open.error();
            continue;
        }
        MDMEnrollment e;
        e.Provider = textValue(reg, key, "ProviderID");
        if (e.Provider.empty()) continue;
        e.UPN = textValue(reg, key, "UPN");
        e.EnrollmentState = numberValue(reg, key, "EnrollmentState");
        e.EnrollmentType = numberValue(reg, key, "EnrollmentType");
        // A state of 1 is live. Any other value, including -1 for one that could not be read,
        // leaves the enrollment listed but not live.
        e.Live = e.EnrollmentState == static_cast<i64>(kEnrolled);
        if (e.Live) f.State = Presence::Present;
        f.Enrollments.push_back(std::move(e));
    }
    // An unreadable subkey might be the live enrollment.
    if (unreadable && f.State != Presence::Present) failed(f.Source, f.State, unreadable, unread);
    return f;
}

AntiTheftFact readAntiTheft(RegistrySource& reg, Unread& unread) {
    AntiTheftFact f;
    f.Services.setEmpty();
    f.Source = where(kServicesKey) + " (";
    for (std::string_view name : kAntiTheftServices) {
        // Puts the comma before each name but the first, so the source ends in "(rpcnet,
        // rpcnetp)".
        if (name != kAntiTheftServices[0]) f.Source += ", ";
        f.Source += name;
    }
    f.Source += ")";
    Error unreadable;
    for (std::string_view name : kAntiTheftServices) {
        auto exists = reg.keyExists(kHKLM, std::string(kServicesKey) + "\\" + std::string(name));
        if (!exists.ok()) {
            if (!unreadable) unreadable = exists.error();
        } else if (*exists) {
            f.Services.push_back(std::string(name));
        }
    }
    // One service found settles the matter even if another lookup failed, but Absent requires that
    // every lookup succeeded.
    if (!f.Services.empty()) f.State = Presence::Present;
    else if (unreadable) failed(f.Source, f.State, unreadable, unread);
    else f.State = Presence::Absent;
    return f;
}

MarkFact readOrganization(RegistrySource& reg, Unread& unread) {
    MarkFact f;
    f.Source = where(kWindowsCurrentVersionKey) + " (RegisteredOrganization)";
    auto exists = reg.keyExists(kHKLM, kWindowsCurrentVersionKey);
    if (!exists.ok()) {
        failed(f.Source, f.State, exists.error(), unread);
        return f;
    }
    if (!*exists) {
        // Unlike the Autopilot and enrollment keys, a missing key here counts as a failed read, so
        // the state becomes Unknown and not Absent.
        failed(f.Source, f.State, Error("chave não encontrada"), unread);
        return f;
    }
    // cleanMark empties filler texts such as "Default string", so these end up as Absent.
    f.Value = cleanMark(textValue(reg, kWindowsCurrentVersionKey, "RegisteredOrganization"));
    f.State = f.Value.empty() ? Presence::Absent : Presence::Present;
    return f;
}

DomainFact readDomain(OwnershipSource& own, const Context& ctx, Unread& unread) {
    DomainFact f;
    f.Source = "NetGetJoinInformation";
    auto join = own.netJoin(ctx);
    if (!join.ok()) {
        failed(f.Source, f.State, join.error(), unread);
        return f;
    }
    // The joined name goes to Name for a domain and to Workgroup for a workgroup, so a workgroup's
    // name is not taken for a domain's.
    switch (join->status) {
    case NetJoin::Status::Domain:
        f.State = Presence::Present;
        f.Name = trimSpace(join->name);
        break;
    case NetJoin::Status::Workgroup:
        f.State = Presence::Absent;
        f.Workgroup = trimSpace(join->name);
        break;
    case NetJoin::Status::Unjoined: f.State = Presence::Absent; break;
    case NetJoin::Status::Unknown: failed(f.Source, f.State, Error("situação desconhecida"), unread); break;
    }
    return f;
}

EntraFact readEntra(OwnershipSource& own, const Context& ctx, Unread& unread) {
    EntraFact f;
    f.Source = "NetGetAadJoinInformation";
    auto join = own.aadJoin(ctx);
    if (!join.ok()) {
        failed(f.Source, f.DeviceJoin, join.error(), unread);
        return f;
    }
    // The call answers for one join: a device join, else the work account
    // the user added.
    using T = AadJoin::Type;
    // Device gives Present here and Absent for the work account, Workplace the reverse. An unknown
    // type leaves this state Unknown but still counts as a work account below.
    f.DeviceJoin = join->type == T::Device ? Presence::Present
                   : join->type == T::Unknown ? Presence::Unknown
                                              : Presence::Absent;
    f.WorkAccount = join->type == T::Workplace || join->type == T::Unknown ? Presence::Present : Presence::Absent;
    f.TenantName = trimSpace(join->tenantName);
    f.TenantID = trimSpace(join->tenantId);
    // Cleared after trimming, so a blank tenant ID is reported as empty, as readAutopilot does.
    if (blankID(f.TenantID)) f.TenantID.clear();
    f.JoinUserEmail = trimSpace(join->joinUserEmail);
    f.UserEmail = trimSpace(join->userEmail);
    return f;
}

bool anythingRead(const OwnershipInfo& o) {
    for (Presence p : {o.Autopilot.State, o.MDM.State, o.Domain.State, o.Entra.DeviceJoin, o.Entra.WorkAccount,
                       o.FirmwarePasswords.PowerOn, o.FirmwarePasswords.Admin, o.AntiTheft.State, o.BitLocker.State,
                       o.AssetTag.State, o.Organization.State})
        if (p != Presence::Unknown) return true;
    return false;
}

}  // namespace

Error OwnershipCollector::Collect(const Context& ctx, Report& report) {
    // Filled locally and moved into the report at the end, so the report receives the section in
    // one piece.
    OwnershipInfo o;
    Unread unread;
    o.Autopilot = readAutopilot(registry_, unread);
    o.MDM = readEnrollments(registry_, unread);
    o.Domain = readDomain(ownership_, ctx, unread);
    o.Entra = readEntra(ownership_, ctx, unread);
    // Read once, ahead of the two readers that use it; its own failure goes into the same list of
    // causes.
    const ownership::FirmwareTable table = ownership::readFirmwareTable(firmware_, unread);
    o.FirmwarePasswords = ownership::readFirmwarePasswords(table, wmi_, ctx, unread);
    o.AntiTheft = readAntiTheft(registry_, unread);
    o.BitLocker = ownership::readBitLocker(ownership_, volumes_, wmi_, ctx, unread);
    o.AssetTag = ownership::readAssetTag(table, wmi_, ctx, unread);
    o.Organization = readOrganization(registry_, unread);
    // When only some facts failed, no status is written here, and the sources of those facts carry
    // the reasons.
    if (!anythingRead(o)) {
        o.Status = "nada pôde ser lido";
        if (!unread.causes().empty()) o.Status += ": " + join(unread.causes(), "; ");
    }
    report.Ownership = std::move(o);
    return Error();
}

}  // namespace qv
