#pragma once
// Recorded process snapshots: each call hands out the next one; after the
// last, the last again.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/processes.h"

namespace qv {

class FakeProcesses : public ProcessSource {
public:
    std::deque<Result<ProcessSnapshot>> snapshots;
    std::int32_t self = 0;
    std::vector<bool> detailsAsked;

    Result<ProcessSnapshot> snapshot(const Context&, bool details) override {
        detailsAsked.push_back(details);
        if (snapshots.empty()) return Error("nenhum instantâneo gravado no teste");
        Result<ProcessSnapshot> s = snapshots.front();
        if (snapshots.size() > 1) snapshots.pop_front();
        return s;
    }
    std::int32_t ownPID() override { return self; }
    std::string sourceText() override { return "processos gravados"; }
    std::string memoryMetric() override { return "memória gravada"; }
};

}  // namespace qv
