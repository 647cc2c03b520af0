/*
 * Builds the blank record that later steps write over. As fromJSON keeps absent members, these
 * values also remain wherever the decoded JSON has no entry.
 */
#include "model/report.h"

namespace qv {

Report NewReport(const std::string& name, const std::string& version) {
    Report r;
    r.Tool.Name = name;
    r.Tool.Version = version;
    for (Text* status : {&r.Memory.ModulesStatus, &r.Storage.DisksStatus, &r.Board.Status, &r.GPU.Status,
                         &r.Peripherals.MonitorsStatus, &r.Peripherals.BatteriesStatus, &r.Processes.Status,
                         &r.Processes.GPUStatus, &r.License.Status, &r.Ownership.Status, &r.Software.Status})
        *status = kNotCollected;
    r.Folders.Status = "não solicitada";
    r.Stress.Status = "não solicitado";
    // The struct's own default is 0, which would claim a count that found none, so -1 has to be
    // set here.
    r.Upgrades.SATAPortsTotal = -1;
    r.Upgrades.SATAPortsUsed = -1;
    r.Upgrades.NVMeControllers = -1;
    // Lists not named from here on stay null, Memory.Modules for example, and are written as null.
    r.Users.Accounts.setEmpty();
    r.Upgrades.Items.setEmpty();
    r.Upgrades.Slots.setEmpty();
    r.Upgrades.SATAPorts.setEmpty();
    r.Upgrades.SATAConnectors.setEmpty();
    r.Folders.Roots.setEmpty();
    r.Folders.Hints.setEmpty();
    r.Windows11.Checks.setEmpty();
    r.Windows11.Notes.setEmpty();
    r.Software.Programs.setEmpty();
    r.Ownership.MDM.Enrollments.setEmpty();
    r.Ownership.AntiTheft.Services.setEmpty();
    r.Ownership.BitLocker.Volumes.setEmpty();
    r.Stress.Samples.setEmpty();
    r.Stress.Findings.setEmpty();
    r.Purchase.Checks.setEmpty();
    r.Notes.setEmpty();
    r.Diagnostics.setEmpty();
    return r;
}

}  // namespace qv
