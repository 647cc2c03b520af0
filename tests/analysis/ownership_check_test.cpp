/*
 * Pins ownershipCheck, which boils the traces of a previous owner down to one purchase check with
 * a level, a list of findings and advice. The table starts each case from a Windows machine where
 * the facts were read and found absent, lets a small function change some of them, and compares
 * the result. Company ties such as Autopilot, an enrollment or an Entra device join give No;
 * passwords, the anti-theft agent, a domain, a work account, BitLocker and company marks give
 * Warn. A second test runs analyzePurchase to fix the place of the check among the others and its
 * weight in the verdict.
 */
#include <gtest/gtest.h>

#include <functional>

#include "analysis/analysis.h"
#include "analysis/rules.h"
#include "support/level_print.h"

namespace qv {
namespace {

// A machine whose every fact was read and found absent.
OwnershipInfo nothingFound() {
    // A fact left out of the list below would keep its default state, so a newly added fact has to
    // be listed here for the "nothing" case to still mean read and absent.
    OwnershipInfo o;
    // The pointers lead into the local o, so they must be used before it is returned, as the loop
    // does.
    for (Presence* p : {&o.Autopilot.State, &o.MDM.State, &o.Domain.State, &o.Entra.DeviceJoin, &o.Entra.WorkAccount,
                        &o.FirmwarePasswords.PowerOn, &o.FirmwarePasswords.Admin, &o.AntiTheft.State,
                        &o.BitLocker.State, &o.AssetTag.State, &o.Organization.State})
        *p = Presence::Absent;
    return o;
}

// The vendor and serial number are not just decoration: the rules compare the registered
// organisation with the maker and the asset tag with the serial, and two cases below rely on these
// exact values.
Report machine(OwnershipInfo o) {
    Report r = NewReport("quorvex", "test");
    r.System.GoOS = "windows";
    r.Board.SystemVendor = "Dell Inc.";
    r.Board.SystemProduct = "Latitude 5490";
    r.Board.SystemSerial = "7XK2F33";
    r.Ownership = std::move(o);
    return r;
}

// Starts with a space because it is appended straight to the sentence that says which company the
// computer belongs to.
const char* const kRelease =
    " Antes de pagar, peça que ela o libere, tirando-o da lista do Autopilot e do gerenciamento (Intune ou outro). Sem "
    "isso, depois de formatado ele pode pedir o login da empresa ou ser bloqueado a distância.";
// One text serves the power-on password, the administrator password and both together.
const char* const kPassword =
    "Peça ao vendedor que, na sua frente, entre na configuração da BIOS/UEFI com a senha e a remova. Com senha, não dá "
    "para formatar pelo pendrive nem mudar a configuração.";
const char* const kAgent =
    "Peça ao vendedor que mostre, na sua frente, a liberação do antifurto Absolute para este computador, dada pela "
    "empresa dona no painel dela: ele fica gravado no firmware, volta depois de formatar e pode bloquear o computador "
    "como roubado.";
const char* const kDomain = "Peça que o computador saia do domínio da empresa e seja formatado antes da entrega.";
const char* const kWorkAccount =
    "Peça que a conta de trabalho ou escola seja removida em Configurações > Contas > Acessar trabalho ou escola.";
const char* const kBitLocker =
    "Peça a chave de recuperação do BitLocker ou que o disco seja formatado na sua frente: sem a chave, os dados ficam "
    "ilegíveis depois de uma troca de placa ou de uma atualização da BIOS.";
// Shared by the asset tag and the registered organisation, since both are hints of a company and
// not locks.
const char* const kMarks =
    "O computador tem marcas de empresa (etiqueta de patrimônio ou organização registrada): confirme a origem com a "
    "nota fiscal.";

// The order of the arguments is the order the advice must appear in, joined by one space.
std::string both(const char* a, const char* b) { return std::string(a) + " " + b; }

// The strongest finding sets the level and the advice, while Found still lists the weaker ones,
// joined by " · ". Advice from several Warn findings is joined, but under a No the release text
// stands alone.
TEST(OwnershipCheck, FirstRuleThatApplies) {
    struct Case {
        const char* what;
        // Runs on a fresh copy of nothingFound(), so a case states just what differs.
        // std::function is needed because some of the lambdas capture the live helper and so have
        // types of their own.
        std::function<void(OwnershipInfo&)> setup;
        Level level;
        std::string found;
        std::string advice;
    };
    // The UPN can be a person's e-mail address. It is filled in so that the search for '@' at the
    // end of the loop would notice it leaking into the result.
    auto live = [](const char* provider, const char* upn) {
        MDMEnrollment e;
        e.Provider = provider;
        e.UPN = upn;
        e.EnrollmentState = 1;
        e.Live = true;
        return e;
    };
    const Case cases[] = {
        {"nothing", [](OwnershipInfo&) {}, Level::Ok, "nenhum vínculo encontrado", ""},
        {"Autopilot names the company", [](OwnershipInfo& o) {
             o.Autopilot.State = Presence::Present;
             // The domain names the company twice: in Found and in the first sentence of the
             // advice.
             o.Autopilot.TenantDomain = "contoso.onmicrosoft.com";
         }, Level::No, "Autopilot da empresa contoso.onmicrosoft.com",
         std::string("Este computador ainda pertence à empresa contoso.onmicrosoft.com.") + kRelease},
        {"an enrollment alone, its user's e-mail kept out", [&](OwnershipInfo& o) {
             o.MDM.State = Presence::Present;
             // An enrollment gives the provider, not the owner, so the advice speaks of "uma
             // empresa" without a name. The company is not guessed from the e-mail domain.
             o.MDM.Enrollments.push_back(live("MS DM Server", "ana.souza@contoso.com"));
             // The same provider a second time must not be repeated in Found.
             o.MDM.Enrollments.push_back(live("MS DM Server", "ana.souza@contoso.com"));
         }, Level::No, "gerenciado por MS DM Server",
         std::string("Este computador ainda está ligado a uma empresa.") + kRelease},
        {"an Entra device join with its tenant, password too", [](OwnershipInfo& o) {
             o.Entra.DeviceJoin = Presence::Present;
             o.Entra.TenantName = "Contoso";
             // The tenant name may be shown, but the address of the person who joined the device
             // may not.
             o.Entra.JoinUserEmail = "ana.souza@contoso.com";
             // The password shows up in Found, yet kPassword is not expected in the advice because
             // the company tie comes first.
             o.FirmwarePasswords.Admin = Presence::Present;
         }, Level::No, "ingressado no Microsoft Entra ID (Contoso) · senha na BIOS (administrador)",
         std::string("Este computador ainda pertence à empresa Contoso.") + kRelease},
        {"every company tie at once", [&](OwnershipInfo& o) {
             o.Autopilot.State = Presence::Present;
             // With no domain, Found falls back to the tenant ID. The advice prefers a readable
             // name when another source has one, here "Contoso" from Entra.
             o.Autopilot.TenantID = "8a3b1c2d-0000-4000-8000-123456789abc";
             o.Entra.DeviceJoin = Presence::Present;
             o.Entra.TenantName = "Contoso";
             o.MDM.State = Presence::Present;
             o.MDM.Enrollments.push_back(live("MS DM Server", ""));
             // On its own a domain is a Warn with kDomain as advice. Next to Autopilot it is one
             // more entry at the end of Found.
             o.Domain.State = Presence::Present;
             o.Domain.Name = "CONTOSO";
         }, Level::No,
         "Autopilot da empresa 8a3b1c2d-0000-4000-8000-123456789abc · ingressado no Microsoft Entra ID (Contoso) · "
         "gerenciado por MS DM Server · domínio CONTOSO",
         std::string("Este computador ainda pertence à empresa Contoso.") + kRelease},
        {"a power-on password", [](OwnershipInfo& o) { o.FirmwarePasswords.PowerOn = Presence::Present; },
         Level::Warn, "senha na BIOS (inicialização)", kPassword},
        {"both passwords and the agent", [](OwnershipInfo& o) {
             o.FirmwarePasswords.PowerOn = Presence::Present;
             o.FirmwarePasswords.Admin = Presence::Present;
             o.AntiTheft.State = Presence::Present;
             // Service names are joined with "e", as in "rpcnet e rpcnetp".
             o.AntiTheft.Services = List<Text>{"rpcnet", "rpcnetp"};
         }, Level::Warn,
         "senha na BIOS (inicialização e administrador) · antifurto Absolute no firmware (serviço rpcnet e rpcnetp)",
         both(kPassword, kAgent)},
        {"a domain", [](OwnershipInfo& o) {
             o.Domain.State = Presence::Present;
             o.Domain.Name = "CORP";
         }, Level::Warn, "domínio CORP", kDomain},
        {"a work account", [](OwnershipInfo& o) {
             o.Entra.WorkAccount = Presence::Present;
             // The work account is labelled with the tenant name, and UserEmail stays out of the
             // text.
             o.Entra.TenantName = "Escola Estadual";
             o.Entra.UserEmail = "aluno@escola.edu.br";
         }, Level::Warn, "conta de trabalho ou escola (Escola Estadual)", kWorkAccount},
        {"BitLocker on two drives", [](OwnershipInfo& o) {
             o.BitLocker.State = Presence::Present;
             // D: is Absent and must be skipped, which turns three volumes into "C: e E:". E:
             // counts although its text says it is still encrypting: the Presence value decides.
             o.BitLocker.Volumes = List<VolumeEncryption>{{"C:", Presence::Present, "ativado", 1},
                                                         {"D:", Presence::Absent, "desativado", 2},
                                                         {"E:", Presence::Present, "criptografando", 3}};
         }, Level::Warn, "BitLocker em C: e E:", kBitLocker},
        {"a corporate asset tag, its text kept out", [](OwnershipInfo& o) {
             o.AssetTag.State = Presence::Present;
             // The tag is reported as existing, but its text is not repeated in the result.
             o.AssetTag.Value = "PAT-0042";
         }, Level::Warn, "etiqueta de patrimônio na BIOS", kMarks},
        {"an asset tag that is the serial number", [](OwnershipInfo& o) {
             o.AssetTag.State = Presence::Present;
             // Equals the serial from machine() apart from letter case, so it is taken as the
             // maker's own tag and not as a company mark.
             o.AssetTag.Value = "7xk2f33";
         }, Level::Ok, "nenhum vínculo encontrado", ""},
        {"a company as organisation", [](OwnershipInfo& o) {
             o.Organization.State = Presence::Present;
             o.Organization.Value = "Contoso Ltda";
         }, Level::Warn, "organização registrada no Windows", kMarks},
        {"the maker as organisation", [](OwnershipInfo& o) {
             o.Organization.State = Presence::Present;
             // Equals SystemVendor from machine(), so it says nothing about a previous owner,
             // unlike "Contoso Ltda" above.
             o.Organization.Value = "Dell Inc.";
         }, Level::Ok, "nenhum vínculo encontrado", ""},
        {"Windows' own words as organisation", [](OwnershipInfo& o) {
             o.Organization.State = Presence::Present;
             // Treated as text that comes with Windows and not as a company that owned the
             // computer.
             o.Organization.Value = "Microsoft";
         }, Level::Ok, "nenhum vínculo encontrado", ""},
        {"BitLocker and a password: the password's advice first", [](OwnershipInfo& o) {
             // Set before the password on purpose: the order of findings and advice comes from the
             // rules, not from the order of setting. With no volumes listed, the text is
             // "BitLocker ativo" instead of drive letters.
             o.BitLocker.State = Presence::Present;
             o.FirmwarePasswords.Admin = Presence::Present;
         }, Level::Warn, "senha na BIOS (administrador) · BitLocker ativo", both(kPassword, kBitLocker)},
        {"some facts unread, the company ones read", [](OwnershipInfo& o) {
             // Two unread Entra facts are named once as "Entra ID", and the two passwords once as
             // "senhas da BIOS". The level stays Ok, while the unread Autopilot of the next case
             // makes it Unknown.
             o.Entra.DeviceJoin = Presence::Unknown;
             o.Entra.WorkAccount = Presence::Unknown;
             o.FirmwarePasswords.PowerOn = Presence::Unknown;
             o.FirmwarePasswords.Admin = Presence::Unknown;
             o.BitLocker.State = Presence::Unknown;
         }, Level::Ok, "nenhum vínculo visto · não foi possível ler: Entra ID, senhas da BIOS e BitLocker", ""},
        {"Autopilot unread", [](OwnershipInfo& o) { o.Autopilot.State = Presence::Unknown; }, Level::Unknown,
         "nenhum vínculo visto · não foi possível ler: Autopilot",
         "Não deu para conferir Autopilot. Veja em Configurações > Contas > Acessar trabalho ou escola se há conta de "
         "empresa e peça a nota fiscal."},
        {"unread, but a domain seen", [](OwnershipInfo& o) {
             // A tie that was seen outweighs a fact that was not read: the level is Warn with the
             // domain's advice, and the unread part is just appended to Found.
             o.MDM.State = Presence::Unknown;
             // No domain name is given, so the text becomes "em um domínio".
             o.Domain.State = Presence::Present;
         }, Level::Warn, "em um domínio · não foi possível ler: gerenciamento (MDM)", kDomain},
        {"nothing read at all", [](OwnershipInfo& o) {
             // Throws away the Absent states from nothingFound() and goes back to a default
             // object.
             o = OwnershipInfo();
             // This status still yields a check, with level Unknown. Only kNotCollected, tested at
             // the end, suppresses it.
             o.Status = "nada pôde ser lido: não disponível neste sistema";
         }, Level::Unknown,
         "nenhum vínculo visto · não foi possível ler: Autopilot, gerenciamento (MDM), Entra ID, domínio, senhas da "
         "BIOS, antifurto, BitLocker, etiqueta de patrimônio e organização registrada",
         "Não deu para conferir Autopilot, gerenciamento (MDM), Entra ID, domínio, senhas da BIOS, antifurto, "
         "BitLocker, etiqueta de patrimônio e organização registrada. Veja em Configurações > Contas > Acessar "
         "trabalho ou escola se há conta de empresa e peça a nota fiscal."},
    };
    for (const Case& c : cases) {
        OwnershipInfo o = nothingFound();
        c.setup(o);
        auto got = ownershipCheck(machine(o));
        // The result is an optional, so it must be known to hold a value before the lines below
        // dereference it.
        ASSERT_TRUE(got.has_value()) << c.what;
        EXPECT_EQ(got->Item, "Vínculos do dono anterior") << c.what;
        EXPECT_EQ(got->Need, "livre de empresa, senhas e bloqueios") << c.what;
        EXPECT_EQ(got->Level, c.level) << c.what;
        EXPECT_EQ(got->Found, c.found) << c.what;
        EXPECT_EQ(got->Advice, c.advice) << c.what;
        // Guards privacy for the whole table: whichever field an e-mail address came from, it must
        // not reach the text shown to the buyer.
        EXPECT_EQ(got->Found.find('@'), std::string::npos) << c.what;
        EXPECT_EQ(got->Advice.find('@'), std::string::npos) << c.what;
    }
}

TEST(OwnershipCheck, AfterTheLicenceAndCountedInTheVerdict) {
    Report r = machine(nothingFound());
    // The empty status lets the licence check appear, so that the order of the two checks can be
    // tested.
    r.License.Status = "";
    r.License.State = "ativado";
    r.License.Level = Level::Ok;
    r.Ownership.Autopilot.State = Presence::Present;
    r.Ownership.Autopilot.TenantDomain = "contoso.com";
    analyzePurchase(r);
    std::vector<std::string> items;
    for (const Check& c : r.Purchase.Checks) items.push_back(c.Item);
    // The whole list is compared, so this also shows that no battery or Windows 11 check appears
    // for a report without that data.
    EXPECT_EQ(items, (std::vector<std::string>{"Configuração", "Discos", "Windows ativado", "Vínculos do dono anterior",
                                               "Temperatura em carga"}));
    EXPECT_EQ(r.Purchase.Level, Level::No);
    // Autopilot is the one problem counted. The missing disk data and the stress test that was not
    // run are unknowns and add nothing to the number.
    EXPECT_EQ(r.Purchase.Verdict, "1 problema(s) encontrado(s)");

    // A report from a version that never looked gets no such check.
    Report older = machine(OwnershipInfo());
    // Here the facts were not looked for at all, so the result is empty instead of an Unknown
    // check that would ask the buyer to follow it up.
    older.Ownership.Status = kNotCollected;
    EXPECT_FALSE(ownershipCheck(older).has_value());
}

}  // namespace
}  // namespace qv
