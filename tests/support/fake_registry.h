#pragma once
// A registry held in memory. Setting a value creates its key and every
// parent key; addKey creates an empty key.
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/registry.h"

namespace qv {

class FakeRegistry : public RegistrySource {
public:
    void addKey(RegRoot root, std::string_view path);
    void set(RegRoot root, std::string_view path, std::string_view name, RegValue value);
    // Makes opening this key fail with the given text (e.g. access denied).
    void deny(RegRoot root, std::string_view path, std::string errorText);

    Error openKey(RegRoot root, std::string_view path) override;
    Result<bool> keyExists(RegRoot root, std::string_view path) override;
    Result<RegValue> value(RegRoot root, std::string_view path, std::string_view name) override;
    Result<std::vector<std::string>> subkeys(RegRoot root, std::string_view path) override;
    Result<std::vector<std::string>> valueNames(RegRoot root, std::string_view path) override;

private:
    struct Key {
        std::string name;  // as first written, for listings
        std::vector<std::string> subkeys;
        std::vector<std::pair<std::string, RegValue>> values;
        std::string denied;  // non-empty: opening fails with this text
    };
    Key* find(RegRoot root, std::string_view path);
    Key& make(RegRoot root, std::string_view path);
    std::map<std::pair<RegRoot, std::string>, Key> keys_;  // by lower-case path
};

}  // namespace qv
