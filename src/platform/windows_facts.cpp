#include "platform/windows_facts.h"

#include <charconv>

#include "base/format.h"
#include "base/text.h"

namespace qv {

std::string windowsProductName(std::string product, std::string_view build) {
    size_t ten = product.find("Windows 10");
    if (ten == std::string::npos) return product;
    long number = 0;
    std::from_chars(build.data(), build.data() + build.size(), number);
    if (number > 21999) product.replace(ten, 10, "Windows 11");
    return product;
}

std::string windowsPlatformName(RegistrySource& registry) {
    auto product = regString(registry, RegRoot::LocalMachine, kWindowsCurrentVersionKey, "ProductName");
    std::string name = product.ok() ? *product : "";
    if (name.find("Windows 10") != std::string::npos) {
        auto build = regString(registry, RegRoot::LocalMachine, kWindowsCurrentVersionKey, "CurrentBuildNumber");
        name = windowsProductName(std::move(name), build.ok() ? *build : "");
    }
    if (!startsWith(name, "Microsoft")) name = "Microsoft " + name;
    // Only the service-pack era fills CSDVersion; later systems (and Wine)
    // may keep it empty, which must not leave a trailing blank.
    if (auto sp = regString(registry, RegRoot::LocalMachine, kWindowsCurrentVersionKey, "CSDVersion");
        sp.ok() && !trimSpace(*sp).empty())
        name += " " + trimSpace(*sp);
    return name;
}

std::string windowsPlatformFamily(unsigned productType) {
    switch (productType) {
    case 1: return "Standalone Workstation";
    case 2: return "Server (Domain Controller)";
    case 3: return "Server";
    default: return "";
    }
}

std::string windowsKernelVersion(unsigned major, unsigned minor, unsigned build, std::uint64_t ubr) {
    unsigned long long revision = ubr;
    return qv::sprintf("%u.%u.%u.%llu Build %u.%llu", major, minor, build, revision, build, revision);
}

std::string windowsKernelArch(unsigned architecture, unsigned level) {
    switch (architecture) {
    case 9: return "x86_64";
    case 12: return "aarch64";
    case 5: return "arm";
    case 6: return "ia64";
    case 0:
        if (level < 3) return "i386";
        if (level > 6) return "i686";
        return qv::sprintf("i%u86", level);
    default: return "";
    }
}

Result<std::string> windowsMachineGuid(RegistrySource& registry) {
    auto guid = regString(registry, RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Cryptography", "MachineGuid");
    if (!guid.ok()) return guid.error().wrap("MachineGuid: ");
    if (guid->size() != 36) return Error(qv::sprintf("MachineGuid com tamanho inesperado: %zu", guid->size()));
    return toLowerASCII(*guid);
}

}  // namespace qv
