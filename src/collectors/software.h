#pragma once
// The programs Windows lists as installed, from the registry's uninstall
// entries of the machine (64- and 32-bit views) and of the current user.
#include <string>
#include <string_view>

#include "collect/collector.h"
#include "platform/registry.h"

namespace qv {

class WindowsSoftwareCollector : public Collector {
public:
    explicit WindowsSoftwareCollector(RegistrySource& registry) : registry_(registry) {}
    std::string Name() const override { return "programas-instalados"; }
    Error Collect(const Context& ctx, Report& report) override;

private:
    RegistrySource& registry_;
};

// One uninstall entry; false for entries that are no program of their own
// (no name, system components, updates and their children).
bool uninstallEntry(RegistrySource& registry, RegRoot root, std::string_view key, InstalledProgram& out);

}  // namespace qv
