// The purchase check of what may still tie the computer to its previous
// owner. The costliest surprise of a used ex-corporate notebook is one that
// still belongs to someone: after a reset it asks for the company's login,
// is locked remotely, or keeps a firmware password or an anti-theft agent.
#include <algorithm>
#include <initializer_list>

#include "analysis/rules.h"
#include "base/text.h"

namespace qv {

namespace {

constexpr const char* kItem = "Vínculos do dono anterior";
constexpr const char* kNeed = "livre de empresa, senhas e bloqueios";

// Makers, and Windows itself, fill RegisteredOrganization on the images they
// ship; their names mark no previous owner. Nor do the words people type for
// a home computer.
constexpr std::string_view kNotAnOwner[] = {
    "microsoft", "dell", "hp", "hewlett", "packard", "lenovo", "acer", "asus", "asustek", "samsung", "toshiba",
    "dynabook", "sony", "vaio", "fujitsu", "positivo", "multilaser", "compaq", "lg", "avell", "itautec", "semp",
    "apple", "msi", "gigabyte", "huawei", "xiaomi", "philco", "intel", "home", "casa", "personal", "pessoal",
    "particular", "familia", "família", "private", "privado", "user", "usuario", "usuário", "organization",
    "organização", "organizacao",
};

bool namesNoOwner(const std::string& text) {
    const std::string lower = toLowerASCII(text);
    return std::any_of(std::begin(kNotAnOwner), std::end(kNotAnOwner),
                       [&](std::string_view w) { return containsWord(lower, w, WordBoundary::NonWordChar); });
}

bool sameText(const std::string& a, const std::string& b) {
    return !a.empty() && equalFoldASCII(trimSpace(a), trimSpace(b));
}

bool corporateOrganization(const Report& r) {
    const MarkFact& org = r.Ownership.Organization;
    if (org.State != Presence::Present || org.Value.empty()) return false;
    return !namesNoOwner(org.Value) && !sameText(org.Value, r.Board.SystemVendor) &&
           !sameText(org.Value, r.Board.Manufacturer);
}

// Some makers copy the serial number or the model into the asset tag field.
bool corporateAssetTag(const Report& r) {
    const MarkFact& tag = r.Ownership.AssetTag;
    if (tag.State != Presence::Present || tag.Value.empty()) return false;
    for (const std::string* other : {&r.Board.SystemSerial, &r.Board.Serial, &r.Board.SystemProduct,
                                     &r.Board.SystemVendor, &r.Board.Product})
        if (sameText(tag.Value, *other)) return false;
    return true;
}

// The company the machine answers to, as the sources name it.
std::string companyName(const OwnershipInfo& o) {
    for (const std::string* name : {&o.Autopilot.TenantDomain, &o.Entra.TenantName, &o.Autopilot.TenantID,
                                    &o.Entra.TenantID})
        if (!name->empty()) return *name;
    return "";
}

std::string liveProviders(const MDMFact& mdm) {
    std::vector<std::string> names;
    for (const MDMEnrollment& e : mdm.Enrollments)
        if (e.Live && std::find(names.begin(), names.end(), e.Provider) == names.end()) names.push_back(e.Provider);
    return joinSentence(names);
}

std::string encryptedDrives(const BitLockerFact& b) {
    std::vector<std::string> drives;
    for (const VolumeEncryption& v : b.Volumes)
        if (v.State == Presence::Present && !v.Drive.empty()) drives.push_back(v.Drive);
    return joinSentence(drives);
}

std::string withTenant(std::string text, const EntraFact& e) {
    const std::string tenant = !e.TenantName.empty() ? e.TenantName : e.TenantID;
    return tenant.empty() ? text : text + " (" + tenant + ")";
}

// What was seen, in order of weight, and how heavy the heaviest thing is.
struct Seen {
    std::vector<std::string> found, unread, advice;
    bool companyLock = false;  // the company must release the machine
    bool mustRemove = false;   // the seller must remove something in front of the buyer
    bool worthAsking = false;  // a mark of company use to clear up
};

void companyLocks(const OwnershipInfo& o, Seen& s) {
    if (o.Autopilot.State == Presence::Present) {
        s.found.push_back("Autopilot da empresa " +
                          (o.Autopilot.TenantDomain.empty() ? o.Autopilot.TenantID : o.Autopilot.TenantDomain));
        s.companyLock = true;
    }
    if (o.Entra.DeviceJoin == Presence::Present) {
        s.found.push_back(withTenant("ingressado no Microsoft Entra ID", o.Entra));
        s.companyLock = true;
    }
    if (o.MDM.State == Presence::Present) {
        const std::string providers = liveProviders(o.MDM);
        s.found.push_back(providers.empty() ? "gerenciado por uma empresa" : "gerenciado por " + providers);
        s.companyLock = true;
    }
    if (!s.companyLock) return;
    const std::string company = companyName(o);
    s.advice.push_back(
        (company.empty() ? std::string("Este computador ainda está ligado a uma empresa.")
                         : "Este computador ainda pertence à empresa " + company + ".") +
        " Antes de pagar, peça que ela o libere, tirando-o da lista do Autopilot e do gerenciamento (Intune ou "
        "outro). Sem isso, depois de formatado ele pode pedir o login da empresa ou ser bloqueado a distância.");
}

void sellerMustRemove(const OwnershipInfo& o, Seen& s) {
    const FirmwarePasswordsFact& pw = o.FirmwarePasswords;
    const bool powerOn = pw.PowerOn == Presence::Present, admin = pw.Admin == Presence::Present;
    if (powerOn || admin) {
        s.found.push_back(powerOn && admin ? "senha na BIOS (inicialização e administrador)"
                          : powerOn        ? "senha na BIOS (inicialização)"
                                           : "senha na BIOS (administrador)");
        s.advice.push_back(
            "Peça ao vendedor que, na sua frente, entre na configuração da BIOS/UEFI com a senha e a remova. Com "
            "senha, não dá para formatar pelo pendrive nem mudar a configuração.");
        s.mustRemove = true;
    }
    if (o.AntiTheft.State == Presence::Present) {
        std::vector<std::string> services(o.AntiTheft.Services.begin(), o.AntiTheft.Services.end());
        s.found.push_back("antifurto Absolute no firmware" +
                          (services.empty() ? std::string() : " (serviço " + joinSentence(services) + ")"));
        s.advice.push_back(
            "Peça ao vendedor que mostre, na sua frente, a liberação do antifurto Absolute para este computador, "
            "dada pela empresa dona no painel dela: ele fica gravado no firmware, volta depois de formatar e pode "
            "bloquear o computador como roubado.");
        s.mustRemove = true;
    }
}

void companyMarks(const Report& r, Seen& s) {
    const OwnershipInfo& o = r.Ownership;
    if (o.Domain.State == Presence::Present) {
        s.found.push_back(o.Domain.Name.empty() ? "em um domínio" : "domínio " + o.Domain.Name);
        s.advice.push_back("Peça que o computador saia do domínio da empresa e seja formatado antes da entrega.");
        s.worthAsking = true;
    }
    if (o.Entra.DeviceJoin != Presence::Present && o.Entra.WorkAccount == Presence::Present) {
        s.found.push_back(withTenant("conta de trabalho ou escola", o.Entra));
        s.advice.push_back(
            "Peça que a conta de trabalho ou escola seja removida em Configurações > Contas > Acessar trabalho ou "
            "escola.");
        s.worthAsking = true;
    }
    if (o.BitLocker.State == Presence::Present) {
        const std::string drives = encryptedDrives(o.BitLocker);
        s.found.push_back(drives.empty() ? "BitLocker ativo" : "BitLocker em " + drives);
        s.advice.push_back(
            "Peça a chave de recuperação do BitLocker ou que o disco seja formatado na sua frente: sem a chave, os "
            "dados ficam ilegíveis depois de uma troca de placa ou de uma atualização da BIOS.");
        s.worthAsking = true;
    }
    // Their own texts stay out of this one, which reaches the shared laudo:
    // the tag names this one machine, like a serial number, and people type
    // their own names as the organisation. The card shows both.
    const bool tag = corporateAssetTag(r), org = corporateOrganization(r);
    if (tag) s.found.push_back("etiqueta de patrimônio na BIOS");
    if (org) s.found.push_back("organização registrada no Windows");
    if (tag || org) {
        s.advice.push_back(
            "O computador tem marcas de empresa (etiqueta de patrimônio ou organização registrada): confirme a origem "
            "com a nota fiscal.");
        s.worthAsking = true;
    }
}

void unreadFacts(const OwnershipInfo& o, Seen& s) {
    auto unknown = [](Presence p) { return p == Presence::Unknown; };
    if (unknown(o.Autopilot.State)) s.unread.push_back("Autopilot");
    if (unknown(o.MDM.State)) s.unread.push_back("gerenciamento (MDM)");
    if (unknown(o.Entra.DeviceJoin)) s.unread.push_back("Entra ID");
    if (unknown(o.Domain.State)) s.unread.push_back("domínio");
    const FirmwarePasswordsFact& pw = o.FirmwarePasswords;
    if (unknown(pw.PowerOn) && unknown(pw.Admin)) s.unread.push_back("senhas da BIOS");
    else if (unknown(pw.PowerOn)) s.unread.push_back("senha de inicialização");
    else if (unknown(pw.Admin)) s.unread.push_back("senha de administrador");
    if (unknown(o.AntiTheft.State)) s.unread.push_back("antifurto");
    if (unknown(o.BitLocker.State)) s.unread.push_back("BitLocker");
    if (unknown(o.AssetTag.State)) s.unread.push_back("etiqueta de patrimônio");
    if (unknown(o.Organization.State)) s.unread.push_back("organização registrada");
}

}  // namespace

std::optional<Check> ownershipCheck(const Report& r) {
    const OwnershipInfo& o = r.Ownership;
    if (o.Status == kNotCollected) return std::nullopt;  // a report from a version that did not look
    Seen s;
    companyLocks(o, s);
    sellerMustRemove(o, s);
    companyMarks(r, s);
    unreadFacts(o, s);

    Check c{kItem, kNeed, "", Level::None, ""};
    std::vector<std::string> parts = s.found;
    if (parts.empty()) parts.push_back(s.unread.empty() ? "nenhum vínculo encontrado" : "nenhum vínculo visto");
    if (!s.unread.empty()) parts.push_back("não foi possível ler: " + joinSentence(s.unread));
    c.Found = join(parts, " · ");

    // Autopilot and the management enrollments are the two ties that lock a
    // machine after a reset; without them read, "free" cannot be said.
    const bool locksUnread = o.Autopilot.State == Presence::Unknown || o.MDM.State == Presence::Unknown;
    if (s.companyLock) {
        c.Level = Level::No;
        c.Advice = s.advice.front();
    } else if (s.mustRemove || s.worthAsking) {
        c.Level = Level::Warn;
        c.Advice = join(s.advice, " ");
    } else if (locksUnread) {
        c.Level = Level::Unknown;
        c.Advice = "Não deu para conferir " + joinSentence(s.unread) +
                   ". Veja em Configurações > Contas > Acessar trabalho ou escola se há conta de empresa e peça a nota "
                   "fiscal.";
    } else {
        c.Level = Level::Ok;
    }
    return c;
}

}  // namespace qv
