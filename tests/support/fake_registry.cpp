/*
 * Holds a registry in memory, as a map from root and normalised path to a key with its values,
 * subkey names and an optional refusal. addKey, set and deny all go through make, which also
 * creates the parents, so a test may name a deep key directly. The reading methods share openKey
 * for the missing and denied cases, except keyExists, which treats a missing key as an ordinary
 * answer.
 */
#include "support/fake_registry.h"

#include "base/text.h"

namespace qv {

namespace {

// Serves for a missing key and for a missing value alike.
const Error kNotFound("O sistema não pode encontrar o arquivo especificado.");

// Lower case and without outer backslashes, so "\Software\" and "software" are one key; the empty
// string is the root itself.
std::string normalPath(std::string_view path) {
    std::string p = toLowerASCII(path);
    while (!p.empty() && p.back() == '\\') p.pop_back();
    while (!p.empty() && p.front() == '\\') p.erase(p.begin());
    return p;
}

std::string lastPart(std::string_view path) {
    size_t slash = path.rfind('\\');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

FakeRegistry::Key* FakeRegistry::find(RegRoot root, std::string_view path) {
    auto it = keys_.find({root, normalPath(path)});
    return it == keys_.end() ? nullptr : &it->second;
}

FakeRegistry::Key& FakeRegistry::make(RegRoot root, std::string_view path) {
    std::string norm = normalPath(path);
    auto it = keys_.find({root, norm});
    if (it != keys_.end()) return it->second;
    // The reference stays valid while the parents are added below, because inserting into a
    // std::map does not move its nodes.
    Key& key = keys_[{root, norm}];
    key.name = lastPart(path);
    size_t slash = norm.rfind('\\');
    // The empty path ends the recursion. For "A\B" the key itself comes first, then "A" gains the
    // subkey "B", then the root gains "A". An existing key returns early above, so no name is
    // listed twice.
    if (!norm.empty()) {
        std::string_view trimmed = path;
        while (!trimmed.empty() && trimmed.back() == '\\') trimmed.remove_suffix(1);
        std::string_view parentPath = slash == std::string::npos ? std::string_view() : trimmed.substr(0, trimmed.rfind('\\'));
        make(root, parentPath).subkeys.push_back(key.name);
    }
    return key;
}

void FakeRegistry::addKey(RegRoot root, std::string_view path) { make(root, path); }

void FakeRegistry::set(RegRoot root, std::string_view path, std::string_view name, RegValue value) {
    Key& key = make(root, path);
    for (auto& [n, v] : key.values) {
        if (equalFoldASCII(n, name)) {
            // Replaces the data but keeps the place and the first spelling of the name.
            v = std::move(value);
            return;
        }
    }
    key.values.emplace_back(std::string(name), std::move(value));
}

void FakeRegistry::deny(RegRoot root, std::string_view path, std::string errorText) {
    // Creates the key if needed, so a denied key still shows up among its parent's subkeys.
    make(root, path).denied = std::move(errorText);
}

Error FakeRegistry::openKey(RegRoot root, std::string_view path) {
    Key* key = find(root, path);
    if (!key) return kNotFound;
    if (!key->denied.empty()) return Error(key->denied);
    return Error();
}

Result<bool> FakeRegistry::keyExists(RegRoot root, std::string_view path) {
    Key* key = find(root, path);
    if (!key) return false;
    // A denied key is an error and not false, so a caller can tell "absent" from "unknown".
    if (!key->denied.empty()) return Error(key->denied);
    return true;
}

Result<RegValue> FakeRegistry::value(RegRoot root, std::string_view path, std::string_view name) {
    // Once openKey reports no error the key is known to exist, so the result of find can be used
    // without a null check.
    if (Error err = openKey(root, path)) return err;
    for (const auto& [n, v] : find(root, path)->values)
        if (equalFoldASCII(n, name)) return v;
    return kNotFound;
}

Result<std::vector<std::string>> FakeRegistry::subkeys(RegRoot root, std::string_view path) {
    if (Error err = openKey(root, path)) return err;
    // Direct children only, by name and in creation order.
    return find(root, path)->subkeys;
}

Result<std::vector<std::string>> FakeRegistry::valueNames(RegRoot root, std::string_view path) {
    if (Error err = openKey(root, path)) return err;
    std::vector<std::string> names;
    for (const auto& [n, v] : find(root, path)->values) names.push_back(n);
    return names;
}

}  // namespace qv
