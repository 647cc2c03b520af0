/*
 * Gathers the facts that describe the machine: name, distribution, kernel, uptime, process count,
 * id and virtualization. hostFacts drives the helpers in turn and treats their failures in two
 * ways: without a host name, uname or /proc/uptime the whole call fails, while the other sources
 * just leave their fields empty or zero. The file and line readers defined here also serve the
 * other Linux sources, and parseOsRelease works on text alone.
 */
#include <dirent.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "base/text.h"
#include "platform/linux/sysinfo.h"

namespace qv::linux_sys {

namespace {

// Only a matching pair of quotes is removed, and the length test keeps a single quote character
// from counting as both ends. Escapes inside the quotes are left as they are.
std::string unquote(std::string_view v) {
    std::string s = trimSpace(v);
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) s = s.substr(1, s.size() - 2);
    return s;
}

std::string familyOf(std::string_view id) {
    static const std::pair<const char*, const char*> table[] = {
        {"debian", "debian"}, {"ubuntu", "debian"}, {"linuxmint", "debian"}, {"raspbian", "debian"},
        {"pop", "debian"}, {"elementary", "debian"}, {"kali", "debian"}, {"fedora", "fedora"},
        {"rhel", "rhel"}, {"centos", "rhel"}, {"rocky", "rhel"}, {"almalinux", "rhel"}, {"ol", "rhel"},
        {"amzn", "rhel"}, {"arch", "arch"}, {"manjaro", "arch"}, {"endeavouros", "arch"},
        {"opensuse", "suse"}, {"opensuse-leap", "suse"}, {"opensuse-tumbleweed", "suse"}, {"sles", "suse"},
        {"suse", "suse"}, {"alpine", "alpine"}, {"gentoo", "gentoo"},
    };
    for (const auto& [k, v] : table)
        if (id == k) return v;
    // The empty answer tells parseOsRelease to try the ID_LIKE words next. Ids must match the
    // table exactly, including case.
    return "";
}

// A file that can't be read looks the same as one with an empty first line, which lets callers
// chain fallbacks with empty(). Without a newline, find gives npos and substr takes the whole
// text.
std::string firstLine(const std::string& path) {
    auto text = readFile(path);
    if (!text.ok()) return "";
    return trimSpace(std::string_view(*text).substr(0, text->find('\n')));
}

// "3d1219c7c4c5404aaa1f6d2a48adfda4" -> "3d1219c7-c4c5-404a-aa1f-6d2a48adfda4"
std::string uuidForm(const std::string& hex) {
    // Text of another length passes through unchanged, so an empty id stays empty and hostID moves
    // on to its next source.
    if (hex.size() != 32) return hex;
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
           hex.substr(20);
}

std::string hostID() {
    // The firmware's UUID is normally readable by root only, so other users usually get the
    // machine id.
    std::string id = toLowerASCII(firstLine("/sys/class/dmi/id/product_uuid"));
    if (id.empty()) id = uuidForm(toLowerASCII(firstLine("/etc/machine-id")));
    // This id changes at each boot, which is why it comes last.
    if (id.empty()) id = toLowerASCII(firstLine("/proc/sys/kernel/random/boot_id"));
    return id;
}

std::uint64_t countProcesses() {
    DIR* dir = opendir("/proc");
    if (!dir) return 0;
    std::uint64_t n = 0;
    while (dirent* e = readdir(dir)) {
        const char* p = e->d_name;
        // An empty name would pass the digit test below, as its end is reached at once.
        if (*p == 0) continue;
        while (*p && std::isdigit(static_cast<unsigned char>(*p))) ++p;
        if (*p == 0) ++n;
    }
    closedir(dir);
    return n;
}

// A container first, then a hypervisor named by the firmware's texts.
void virtualization(HostFacts& h) {
    // A container sees the firmware texts of the machine it runs on, so these checks must return
    // before the table is searched; otherwise a container inside a virtual machine would be
    // reported as that machine's hypervisor.
    if (access("/.dockerenv", F_OK) == 0) {
        h.VirtualizationSystem = "docker";
        h.VirtualizationRole = "guest";
        return;
    }
    if (access("/run/.containerenv", F_OK) == 0) {
        h.VirtualizationSystem = "podman";
        h.VirtualizationRole = "guest";
        return;
    }
    if (access("/proc/xen", F_OK) == 0) {
        h.VirtualizationSystem = "xen";
        // The privileged Xen domain lists control_d among its capabilities. If the file can't be
        // read the text is empty and the role is guest.
        h.VirtualizationRole = firstLine("/proc/xen/capabilities").find("control_d") != std::string::npos ? "host" : "guest";
        return;
    }
    // The texts are lowered because the words searched for are all in lower case. A text that
    // can't be read adds nothing.
    std::string dmi = toLowerASCII(firstLine("/sys/class/dmi/id/sys_vendor") + " " +
                                   firstLine("/sys/class/dmi/id/product_name") + " " +
                                   firstLine("/sys/class/dmi/id/bios_vendor"));
    static const std::pair<const char*, const char*> table[] = {
        {"qemu", "kvm"}, {"kvm", "kvm"}, {"vmware", "vmware"}, {"virtualbox", "vbox"}, {"innotek", "vbox"},
        {"parallels", "parallels"}, {"bochs", "bochs"}, {"bhyve", "bhyve"},
    };
    // The first entry found wins, so the order of the table matters when the texts hold several of
    // the words.
    for (const auto& [needle, name] : table) {
        if (dmi.find(needle) != std::string::npos) {
            h.VirtualizationSystem = name;
            h.VirtualizationRole = "guest";
            return;
        }
    }
    // Both texts are required, since the vendor's name also appears on physical machines. With no
    // match the two fields keep their defaults.
    if (dmi.find("microsoft corporation") != std::string::npos && dmi.find("virtual machine") != std::string::npos) {
        h.VirtualizationSystem = "hyperv";
        h.VirtualizationRole = "guest";
    }
}

}  // namespace

// The lines are views into text, which must outlive them. Blank lines inside are kept, but a final
// newline adds none: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

Result<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Error("abrir " + path + ": " + std::strerror(errno));
    std::stringstream ss;
    // The stream is read to its end without asking for a size first, because files under /proc
    // report a size of zero.
    ss << in.rdbuf();
    return ss.str();
}

OsRelease parseOsRelease(std::string_view text) {
    std::string id, idLike, version;
    for (std::string_view line : splitLines(text)) {
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = trimSpace(line.substr(0, eq));
        std::string value = unquote(line.substr(eq + 1));
        if (key == "ID") id = value;
        else if (key == "ID_LIKE") idLike = value;
        else if (key == "VERSION_ID") version = value;
    }
    // The system's own ID decides the family, and ID_LIKE is used only when the table doesn't know
    // it. For an unlisted ID with ID_LIKE="ubuntu debian", the first word already gives debian. A
    // repeated key keeps its last value.
    OsRelease r{id, familyOf(id), version};
    if (r.family.empty()) {
        for (const std::string& like : splitFields(idLike)) {
            r.family = familyOf(like);
            if (!r.family.empty()) break;
        }
    }
    return r;
}

Result<std::string> LinuxSysInfo::osHostname() {
    char buf[256] = {};
    // One byte less than the buffer is offered, so even a name that fills it ends in a zero.
    if (gethostname(buf, sizeof buf - 1) != 0) return Error(std::string("gethostname: ") + std::strerror(errno));
    return std::string(buf);
}

Result<std::string> LinuxSysInfo::accountName() {
    // The record lies in static storage that a later lookup may overwrite, so the name is returned
    // as a copy.
    passwd* pw = getpwuid(geteuid());
    if (!pw || !pw->pw_name) return Error("usuário do processo não encontrado");
    return std::string(pw->pw_name);
}

Result<HostFacts> LinuxSysInfo::hostFacts(const Context&) {
    HostFacts h;
    auto name = osHostname();
    if (!name.ok()) return name.error();
    h.Hostname = *name;
    h.OS = "linux";

    auto release = readFile("/etc/os-release");
    if (!release.ok()) release = readFile("/usr/lib/os-release");
    if (release.ok()) {
        OsRelease r = parseOsRelease(*release);
        // Anyone with the rights may write that file.
        h.Platform = capText(r.platform, kMaxOutsideText);
        h.PlatformFamily = capText(r.family, kMaxOutsideText);
        h.PlatformVersion = capText(r.version, kMaxOutsideText);
    }

    utsname u{};
    if (uname(&u) != 0) return Error(std::string("uname: ") + std::strerror(errno));
    h.KernelVersion = u.release;
    h.KernelArch = u.machine;

    auto uptime = readFile("/proc/uptime");
    if (!uptime.ok()) return uptime.error();
    // The file's first number is the uptime in seconds. strtod stops at the blank after it and the
    // cast drops the fraction: "350.47 1200.10" gives 350.
    h.Uptime = static_cast<std::uint64_t>(std::strtod(uptime->c_str(), nullptr));
    if (auto stat = readFile("/proc/stat"); stat.ok()) h.BootTime = bootTimeFromStat(*stat);

    h.Procs = countProcesses();
    h.HostID = hostID();
    virtualization(h);
    return h;
}

}  // namespace qv::linux_sys
