#pragma once
// Recorded answers of the join functions and of the shell's BitLocker
// property, volume by volume.
#include <map>
#include <string>
#include <vector>

#include "platform/ownership.h"

namespace qv {

class FakeOwnership : public OwnershipSource {
public:
    Result<NetJoin> join = NetJoin{NetJoin::Status::Workgroup, "WORKGROUP"};
    Result<AadJoin> aad = AadJoin{};
    // By volume root ("C:\"); a root not listed has no value in the shell.
    std::map<std::string, Result<std::optional<std::int32_t>>> bitLocker;
    std::vector<std::string> askedRoots;

    Result<NetJoin> netJoin(const Context&) override { return join; }
    Result<AadJoin> aadJoin(const Context&) override { return aad; }
    Result<std::optional<std::int32_t>> bitLockerProtection(const Context&, std::string_view root) override {
        askedRoots.emplace_back(root);
        auto it = bitLocker.find(std::string(root));
        if (it == bitLocker.end()) return std::optional<std::int32_t>{};
        return it->second;
    }
};

}  // namespace qv
