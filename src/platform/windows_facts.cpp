/*
 * Turns Windows' registry values, version numbers and processor records into the texts and counts
 * that describe a host. The registry functions read through the RegistrySource they are given; the
 * others work on their arguments alone, and nothing is kept between calls. windowsPlatformName
 * calls windowsProductName to settle the product, then adds prefix and service pack.
 * walkProcessorTopology goes through a raw buffer record by record and checks sizes before it
 * loads a field.
 */
#include "platform/windows_facts.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <vector>

#include "base/format.h"
#include "base/text.h"

namespace qv {

std::string windowsProductName(std::string product, std::string_view build) {
    size_t ten = product.find("Windows 10");
    if (ten == std::string::npos) return product;
    // A build that is not a number leaves this at 0, so the name stays as it came. "Windows 10
    // Pro" with build "22631" becomes "Windows 11 Pro"; with "19045" it does not change.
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
        // A build that cannot be read is passed as empty text, which counts as 0 and keeps the
        // Windows 10 name.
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
    // %llu needs an unsigned long long, and uint64_t is another type on some platforms.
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
        // Levels 3 to 6 become the digit in the name: 5 gives i586.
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

namespace {

template <class T>
T load(std::span<const std::uint8_t> b, size_t at) {
    // Copied bytewise because a field may lie unaligned in the buffer. Nothing is checked here: at
    // + sizeof v must lie within b.
    T v;
    std::memcpy(&v, b.data() + at, sizeof v);
    return v;
}

}  // namespace

ProcessorTopology walkProcessorTopology(std::span<const std::uint8_t> bytes) {
    using namespace slpi;
    ProcessorTopology t;
    int largestLevel = 0;
    for (size_t off = 0; bytes.size() - off >= kSize + 4;) {
        auto record = bytes.subspan(off);
        std::uint32_t relationship = load<std::uint32_t>(record, kRelationship);
        std::uint32_t size = load<std::uint32_t>(record, kSize);
        // At least 8 bytes makes off advance, and no more than what is left keeps off within
        // bytes, so the subtraction in the loop condition cannot wrap.
        if (size < kSize + 4 || size > record.size()) break;
        record = record.first(size);
        if (relationship == kPackage) ++t.packages;
        if (relationship == kCore) {
            if (size < kGroupMasks) break;
            std::uint16_t groups = load<std::uint16_t>(record, kGroupCount);
            // A record of 48 bytes has room for (48 - 32) / 16 = 1 mask, so a count of 2 stops the
            // walk before this core is counted.
            if ((size - kGroupMasks) / kGroupMaskSize < groups) break;
            ++t.cores;
            for (std::uint16_t g = 0; g < groups; ++g)
                t.logical += std::popcount(load<std::uint64_t>(record, kGroupMasks + g * kGroupMaskSize));
        }
        if (relationship == kCache) {
            if (size < kCacheSize + 4) break;
            int level = record[kCacheLevel];
            if (level >= largestLevel) {
                largestLevel = level;
                t.largestCacheBytes = load<std::uint32_t>(record, kCacheSize);
            }
        }
        off += size;
    }
    return t;
}

std::string hardwareAddressText(std::span<const std::uint8_t> address, std::uint32_t length) {
    std::vector<std::string> octets;
    for (size_t i = 0; i < length && i < address.size(); ++i) octets.push_back(qv::sprintf("%02x", address[i]));
    return join(octets, ":");
}

}  // namespace qv
