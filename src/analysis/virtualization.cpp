/*
 * Recognizes a virtual machine by product names in the board and BIOS texts when no virtualization
 * was recorded. The first match wins and is stored with a "(guest)" suffix, which platformKind
 * looks for.
 */
#include "analysis/analysis.h"
#include "base/text.h"

namespace qv {

void inferVirtualization(Report& report) {
    if (!report.System.Virtualization.empty()) return;
    const BoardInfo& b = report.Board;
    std::string text = toLowerASCII(join({b.SystemVendor, b.SystemProduct, b.SystemVersion, b.Manufacturer, b.Product,
                                          b.BIOSVendor, b.BIOSVersion},
                                         " | "));
    auto has = [&](std::string_view needle) { return text.find(needle) != std::string::npos; };
    // Hyper-V needs both of its phrases, since Microsoft also makes physical computers. Without a
    // match the field stays empty.
    const char* name = nullptr;
    if (has("qemu") || has("kvm")) name = "QEMU/KVM";
    else if (has("vmware")) name = "VMware";
    else if (has("virtualbox") || has("innotek")) name = "VirtualBox";
    else if (has("parallels")) name = "Parallels";
    else if (has("xen")) name = "Xen";
    else if (has("bochs")) name = "Bochs";
    else if (has("bhyve")) name = "bhyve";
    else if (has("microsoft corporation") && has("virtual machine")) name = "Hyper-V";
    if (name) report.System.Virtualization = std::string(name) + " (guest)";
}

}  // namespace qv
