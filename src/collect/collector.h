#pragma once
// The collector contract and the collection run.
#include <exception>
#include <functional>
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

// The text of a caught fault: an exception's message, a thrown text, or
// "exceção desconhecida".
std::string faultText(std::exception_ptr fault);

// Runs one collector; a fault escaping it becomes "falha interna do coletor: …".
Error runCollector(const Context& ctx, Collector& collector, Report& report);

// What turns the collected facts into verdicts; the program passes Analyze.
// Handed in so that the collection run does not depend on the analysis.
using AnalysisStep = std::function<void(Report&)>;

// Runs the collectors in order under ctx's deadline, then analyze once, after
// the last collector. Never fails. When the deadline has passed after a
// collector, the rest are skipped and the report's notes say so.
Report CollectAll(const Context& ctx, const std::string& toolName, const std::string& version,
                  const CollectorList& collectors, const AnalysisStep& analyze);

// Whether the deadline cut the collection that made report: the last of its
// diagnostics is then the collector the run stopped at.
bool collectionInterrupted(const Report& report);

}  // namespace qv
