/*
 * Asks the TPM base services about the device and turns the answer into the board's TPM entry. A
 * missing service or an error code leaves a Detail text without setting Checked, while a definite
 * answer, found or not found, sets it. WMI is asked for the maker after a version was recognised,
 * and its failure changes nothing.
 */
#include "collectors/tpm.h"

#include "base/text.h"

namespace qv {

namespace {

struct Win32Tpm {
    Text ManufacturerIdTxt, ManufacturerVersion, SpecVersion;
    bool IsEnabled_InitialValue = false, IsActivated_InitialValue = false;
};
// The pointer just selects the overload; these names must match the columns selected in addMaker.
constexpr auto wmiFields(Win32Tpm*) {
    using T = Win32Tpm;
    return std::tuple{wmiField("ManufacturerIdTxt", &T::ManufacturerIdTxt),
                      wmiField("ManufacturerVersion", &T::ManufacturerVersion),
                      wmiField("SpecVersion", &T::SpecVersion),
                      wmiField("IsEnabled_InitialValue", &T::IsEnabled_InitialValue),
                      wmiField("IsActivated_InitialValue", &T::IsActivated_InitialValue)};
}

void addMaker(WmiSource& wmi, const Context& ctx, TPMInfo& tpm) {
    std::vector<Win32Tpm> rows;
    // On a refused query or an empty result tpm stays untouched, so Source does not name WMI.
    if (wmiQuery(wmi, ctx,
                 "SELECT ManufacturerIdTxt, ManufacturerVersion, SpecVersion, IsEnabled_InitialValue, "
                 "IsActivated_InitialValue FROM Win32_Tpm",
                 rows, kWmiTpm) ||
        rows.empty())
        return;
    if (std::string id = trimSpace(rows[0].ManufacturerIdTxt); !id.empty()) {
        std::string version = trimSpace(rows[0].ManufacturerVersion);
        // An id "ABCD" with version "7.2" gives "ABCD 7.2"; without a version the id stands alone.
        tpm.Manufacturer = version.empty() ? id : id + " " + version;
    }
    tpm.Source += " + WMI (Win32_Tpm)";
}

}  // namespace

// The outcome is told through Checked and Detail only; nothing here fails the run.
Error WindowsTPMCollector::Collect(const Context& ctx, Report& report) {
    TPMInfo& tpm = report.Board.TPM;
    TpmAnswer answer = firmware_.tpmDeviceInfo();
    if (!answer.available) {
        tpm.Detail = "serviço TBS indisponível";
        return Error();
    }
    tpm.Source = "Tbsi_GetDeviceInfo (tbs.dll)";
    // Tested before the general error check, because this code is an answer: no TPM, and Checked
    // is set.
    if (answer.result == kTbsTpmNotFound) {
        tpm.Checked = true;
        return Error();
    }
    if (answer.result != 0) {
        tpm.Detail = "o serviço TBS respondeu com erro";
        return Error();
    }
    tpm.Checked = true;
    if (answer.info.TPMVersion == 1) tpm.Version = "1.2";
    else if (answer.info.TPMVersion == 2) tpm.Version = "2.0";
    // A version number other than 1 or 2 leaves Version empty and skips the WMI query.
    if (!tpm.Version.empty()) addMaker(wmi_, ctx, tpm);
    return Error();
}

}  // namespace qv
