/*
 * Runs the analysis on reports built in memory and checks two properties: which virtualization
 * label the board texts lead to, and that analysing a report twice gives the same JSON. The cases
 * start from NewReport, fill in a few hardware fields and read the result back from the same
 * report, which the analysis changes in place.
 */
#include "analysis/analysis.h"

#include <gtest/gtest.h>

#include "model/json.h"

namespace {

TEST(InferVirtualization, BoardTexts) {
    struct Case {
        const char* what;
        qv::BoardInfo board;
        const char* want;
    };
    auto board = [](std::string vendor, std::string product, std::string biosVersion = "") {
        qv::BoardInfo b;
        b.SystemVendor = std::move(vendor);
        b.SystemProduct = std::move(product);
        b.BIOSVersion = std::move(biosVersion);
        return b;
    };
    // QEMU with a VMware product gives the QEMU label, so the order of the rules decides when two
    // match. Matching is by substring: the XEN inside N2XENT20W is enough for Xen. Microsoft as
    // vendor needs a matching product as well, or a Surface would count as a guest.
    const Case cases[] = {
        {"hyper-v", board("Microsoft Corporation", "Virtual Machine"), "Hyper-V (guest)"},
        {"surface", board("Microsoft Corporation", "Surface Laptop 4"), ""},
        {"vbox bios only", board("Dell Inc.", "OptiPlex", "VBOX - 1"), ""},
        {"innotek", board("innotek GmbH", "VirtualBox"), "VirtualBox (guest)"},
        {"first row wins", board("QEMU", "VMware7,1"), "QEMU/KVM (guest)"},
        {"plain substring", board("LENOVO", "ThinkPad", "N2XENT20W"), "Xen (guest)"},
        {"vmware", board("VMware, Inc.", "VMware Virtual Platform"), "VMware (guest)"},
        {"physical", board("ASUS", "ROG STRIX B550-F"), ""},
    };
    for (const Case& c : cases) {
        qv::Report r = qv::NewReport("quorvex", "test");
        r.Board = c.board;
        qv::inferVirtualization(r);
        EXPECT_EQ(r.System.Virtualization, c.want) << c.what;
    }
    // A board-level text counts as well, and an earlier answer stays.
    qv::Report r = qv::NewReport("quorvex", "test");
    r.Board.BIOSVendor = "SeaBIOS (bochs)";
    qv::inferVirtualization(r);
    EXPECT_EQ(r.System.Virtualization, "Bochs (guest)");
    r.System.Virtualization = "docker (guest)";
    r.Board.Product = "KVM";
    qv::inferVirtualization(r);
    EXPECT_EQ(r.System.Virtualization, "docker (guest)");
}

// Every step replaces its own section, so -render may analyse a loaded report
// that was analysed when it was taken.
TEST(Analyze, SecondPassChangesNothing) {
    qv::Report r = qv::NewReport("quorvex", "0.5.1");
    r.CPU.Model = "Intel(R) Core(TM) i5-8400 CPU @ 2.80GHz";
    r.Memory.TotalBytes = 8ULL << 30;
    qv::Analyze(r);
    // Without these two checks, an analysis that filled in nothing would pass the comparison
    // below.
    EXPECT_FALSE(r.Windows11.Verdict.empty());
    EXPECT_FALSE(r.Summary.CPU.empty());
    std::string once = qv::toJSON(r, false).value();
    qv::Analyze(r);
    EXPECT_EQ(qv::toJSON(r, false).value(), once);
}

}  // namespace
