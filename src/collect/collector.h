#pragma once
// The collector contract and the collection run.
#include <memory>
#include <string>
#include <vector>

#include "base/context.h"
#include "base/error.h"
#include "model/report.h"

namespace qv {

// A collector fills its own sections of the report. It keeps no state of its
// own between runs; platform sources it reads are handed in when it is made.
class Collector {
public:
    virtual ~Collector() = default;
    virtual std::string Name() const = 0;
    virtual Error Collect(const Context& ctx, Report& report) = 0;
};

using CollectorList = std::vector<std::unique_ptr<Collector>>;

// Runs one collector; a fault escaping it becomes "falha interna do coletor: …".
Error runCollector(const Context& ctx, Collector& collector, Report& report);

// Runs the collectors in order under ctx's deadline, then Analyze. Never fails.
Report CollectAll(const Context& ctx, const std::string& toolName, const std::string& version,
                  const CollectorList& collectors);

// The analysis pass; every step replaces its section, so it may run again.
void Analyze(Report& report);

}  // namespace qv
