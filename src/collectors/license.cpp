/*
 * Fills the report's licence section from the registry and two WMI queries. Collect takes edition
 * and version first, then queries the products that have a key installed and the key held by the
 * firmware, and only afterwards looks at whether the product query failed, so the other facts
 * survive that failure. From the products it chooses one, whose status code becomes a state and
 * level and whose channel text becomes an explanation for the reader. A failed firmware query is
 * ignored; a failed product query is returned as the collector's error.
 */
#include "collectors/license.h"

#include <algorithm>

#include "base/format.h"
#include "base/text.h"
#include "platform/windows_facts.h"

namespace qv {

namespace {

struct SoftwareLicensingProduct {
    Text Name, Description;
    u32 LicenseStatus = 0;
    Text PartialProductKey, ProductKeyChannel, LicenseFamily;
};
// The pointer only selects the type. The names here must agree with those in kProductQuery, which
// lists its columns one by one.
constexpr auto wmiFields(SoftwareLicensingProduct*) {
    using T = SoftwareLicensingProduct;
    return std::tuple{wmiField("Name", &T::Name), wmiField("Description", &T::Description),
                      wmiField("LicenseStatus", &T::LicenseStatus),
                      wmiField("PartialProductKey", &T::PartialProductKey),
                      wmiField("ProductKeyChannel", &T::ProductKeyChannel),
                      wmiField("LicenseFamily", &T::LicenseFamily)};
}

struct SoftwareLicensingService {
    Text OA3xOriginalProductKey, OA3xOriginalProductKeyDescription;
};
constexpr auto wmiFields(SoftwareLicensingService*) {
    using T = SoftwareLicensingService;
    return std::tuple{wmiField("OA3xOriginalProductKey", &T::OA3xOriginalProductKey),
                      wmiField("OA3xOriginalProductKeyDescription", &T::OA3xOriginalProductKeyDescription)};
}

// Asks only for products with a partial key, that is, with a key installed. Collect relies on this
// when it reads an empty result as "no key installed".
constexpr const char* kProductQuery =
    "SELECT Name, Description, LicenseStatus, PartialProductKey, ProductKeyChannel, LicenseFamily FROM "
    "SoftwareLicensingProduct WHERE ApplicationID = '55c92734-d682-4d71-983e-d6ec3f16059f' AND PartialProductKey IS "
    "NOT NULL";
constexpr const char* kServiceQuery =
    "SELECT OA3xOriginalProductKey, OA3xOriginalProductKeyDescription FROM SoftwareLicensingService";

// Maps LicenseStatus to the text and level shown. Only 1 counts as activated; the grace states 2,
// 3 and 6 warn, and a code above 6 is unknown rather than bad.
std::pair<const char*, Level> activation(std::uint32_t status) {
    switch (status) {
    case 0: return {"não ativado", Level::No};
    case 1: return {"ativado", Level::Ok};
    case 2:
    case 3:
    case 6: return {"em período de tolerância (ainda não ativado)", Level::Warn};
    case 4: return {"não original (aviso do Windows)", Level::No};
    case 5: return {"não ativado (o Windows mostra avisos)", Level::No};
    default: return {"desconhecido", Level::Unknown};
    }
}

// A value that is missing or unreadable becomes an empty string, so callers test for emptiness
// instead of handling errors.
std::string readText(RegistrySource& reg, std::string_view name) {
    auto v = regString(reg, RegRoot::LocalMachine, kWindowsCurrentVersionKey, name);
    return v.ok() ? *v : "";
}

// Leaves edition and version untouched when the key cannot be opened.
void editionAndVersion(RegistrySource& reg, LicenseInfo& l) {
    if (reg.openKey(RegRoot::LocalMachine, kWindowsCurrentVersionKey)) return;
    std::string product = readText(reg, "ProductName");
    std::string display = readText(reg, "DisplayVersion");
    // ReleaseId stands in where DisplayVersion is absent, as on older Windows 10 releases.
    if (display.empty()) display = readText(reg, "ReleaseId");
    std::string build = readText(reg, "CurrentBuild");
    auto ubr = regInteger(reg, RegRoot::LocalMachine, kWindowsCurrentVersionKey, "UBR");
    l.Edition = windowsProductName(std::move(product), build);
    l.Version = trimSpace(display);
    // Display 23H2, build 22631 and UBR 3007 give "23H2 (build 22631.3007)". An unreadable UBR
    // prints as .0, and without a display version the trim removes the leading blank. With no
    // build, the display version stands alone.
    if (!build.empty())
        l.Version = trimSpace(qv::sprintf("%s (build %s.%llu)", l.Version.c_str(), build.c_str(),
                                          static_cast<unsigned long long>(ubr.ok() ? *ubr : 0)));
}

}  // namespace

// The first row with a needle found in the lower-cased text wins, so order matters: "OEM:DM" must
// meet the "oem:dm" row before the broader "oem" one, which takes the likes of "OEM:SLP". Text
// that matches no row gives two empty strings.
std::pair<std::string, std::string> licenseChannel(std::string_view text) {
    static const struct {
        std::vector<const char*> needles;
        const char* channel;
        const char* detail;
    } rows[] = {
        {{"oem:dm"},
         "OEM, gravada na placa pelo fabricante",
         "Veio com o computador e vale só para ele. Reinstalar o Windows reativa sozinho."},
        {{"oem"}, "OEM, veio com o computador", "Vale só para este computador."},
        {{"retail"},
         "Varejo (comprada à parte ou licença digital)",
         "Pode ser transferida para outro computador, desde que saia deste."},
        {{"gvlk", "kms"},
         "Volume (KMS), de empresas",
         "Ativação por servidor de empresa. Num computador vendido para uso em casa, pergunte de onde vem a licença: "
         "ativadores não oficiais usam esse modo e a ativação pode cair."},
        {{"mak"},
         "Volume (MAK), de empresas",
         "Licença corporativa: confirme se ela pode sair da empresa junto com o computador."},
    };
    const std::string lower = toLowerASCII(text);
    for (const auto& row : rows)
        for (const char* needle : row.needles)
            if (lower.find(needle) != std::string::npos) return {row.channel, row.detail};
    return {"", ""};
}

Error WindowsLicenseCollector::Collect(const Context& ctx, Report& report) {
    LicenseInfo& l = report.License;
    // Cleared up front: a failed licence query is told through State and Detail, not through
    // Status.
    l.Status = "";
    editionAndVersion(registry_, l);

    std::vector<SoftwareLicensingProduct> products;
    Error productErr = wmiQuery(wmi_, ctx, kProductQuery, products);
    std::vector<SoftwareLicensingService> service;
    // wmiQuery yields an error on failure, so the negation means success. Only whether the first
    // row's key is non-blank goes into the report; if the query fails or returns no row,
    // FirmwareKey keeps its earlier value.
    if (!wmiQuery(wmi_, ctx, kServiceQuery, service) && !service.empty())
        l.FirmwareKey = !trimSpace(service[0].OA3xOriginalProductKey).empty();
    for (auto& row : service) std::fill(row.OA3xOriginalProductKey.begin(), row.OA3xOriginalProductKey.end(), '\0');
    service.clear();  // the key itself is never kept
    l.Source = "registro + WMI (SoftwareLicensingProduct)";

    if (productErr) {
        l.State = "não identificado";
        l.Level = Level::Unknown;
        l.Detail = "falha ao consultar a licença: " + productErr.message();
        return productErr.wrap("SoftwareLicensingProduct: ");
    }
    if (products.empty()) {
        l.State = "não ativado";
        l.Level = Level::No;
        l.Detail = "nenhuma chave de produto instalada";
        return Error();
    }
    // Prefers the first activated product, since several can have a key installed. If none is
    // activated, the first row describes the state. The pointer refers into products, so that
    // vector must not change while chosen is in use.
    const SoftwareLicensingProduct* chosen = &products[0];
    for (const auto& p : products)
        if (p.LicenseStatus == 1) {
            chosen = &p;
            break;
        }
    auto [state, level] = activation(chosen->LicenseStatus);
    l.State = state;
    l.Level = level;
    l.PartialKey = chosen->PartialProductKey;
    // Channel and description are searched together, so the description can still reveal the
    // channel when ProductKeyChannel is blank.
    std::tie(l.Channel, l.Detail) = licenseChannel(chosen->ProductKeyChannel + " " + chosen->Description);
    return Error();
}

}  // namespace qv
