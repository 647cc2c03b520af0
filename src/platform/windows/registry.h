#pragma once
#include "platform/registry.h"

namespace qv::win {

// The registry through the Win32 API, keys opened for reading only.
class WindowsRegistry : public RegistrySource {
public:
    Error openKey(RegRoot root, std::string_view path) override;
    Result<bool> keyExists(RegRoot root, std::string_view path) override;
    Result<RegValue> value(RegRoot root, std::string_view path, std::string_view name) override;
    Result<std::vector<std::string>> subkeys(RegRoot root, std::string_view path) override;
    Result<std::vector<std::string>> valueNames(RegRoot root, std::string_view path) override;
};

}  // namespace qv::win
