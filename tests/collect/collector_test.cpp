#include "collect/collector.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>


namespace qv {
namespace {

class ScriptedCollector : public Collector {
public:
    ScriptedCollector(std::string name, std::function<Error(const Context&, Report&)> body)
        : name_(std::move(name)), body_(std::move(body)) {}
    std::string Name() const override { return name_; }
    Error Collect(const Context& ctx, Report& r) override { return body_(ctx, r); }

private:
    std::string name_;
    std::function<Error(const Context&, Report&)> body_;
};

CollectorList collectors(std::vector<std::pair<std::string, std::function<Error(const Context&, Report&)>>> specs) {
    CollectorList list;
    for (auto& [name, body] : specs) list.push_back(std::make_unique<ScriptedCollector>(name, body));
    return list;
}

Error ok(const Context&, Report&) { return {}; }

// Stands in for the analysis pass: counts its runs and records how many
// collectors had reported when it ran.
struct AnalysisProbe {
    int runs = 0;
    size_t diagnosticsSeen = 0;
    AnalysisStep step() {
        return [this](Report& r) {
            ++runs;
            diagnosticsSeen = r.Diagnostics.size();
        };
    }
};

TEST(CollectAll, ErrorsAndFaultsBecomeDiagnosticsAndNotesAndTheRunGoesOn) {
    bool lastRan = false;
    auto list = collectors({
        {"sistema", [](const Context&, Report& r) { r.System.Hostname = "PC"; return Error(); }},
        {"placa-mae", [](const Context&, Report&) { return Error("x"); }},
        {"gpu", [](const Context&, Report& r) -> Error {
             r.GPU.Status = "parcial";
             throw std::out_of_range("índice fora do intervalo");
         }},
        {"bateria", [&](const Context&, Report&) { lastRan = true; return Error(); }},
    });
    AnalysisProbe analysis;
    Report r = CollectAll(Context::background(), "quorvex", "0.5.1", list, analysis.step());
    ASSERT_EQ(r.Diagnostics.size(), 4u);
    EXPECT_EQ(r.Diagnostics[0].Collector, "sistema");
    EXPECT_EQ(r.Diagnostics[0].Error, "");
    EXPECT_EQ(r.Diagnostics[1].Error, "x");
    EXPECT_EQ(r.Diagnostics[2].Error, "falha interna do coletor: índice fora do intervalo");
    EXPECT_TRUE(lastRan);
    EXPECT_EQ(r.GPU.Status, "parcial");  // what it wrote before the fault stays
    ASSERT_GE(r.Notes.size(), 2u);
    EXPECT_EQ(r.Notes[0], "placa-mae: x");
    EXPECT_EQ(r.Notes[1], "gpu: falha interna do coletor: índice fora do intervalo");
    EXPECT_EQ(r.System.Hostname, "PC");
    EXPECT_EQ(analysis.runs, 1);  // once, after the last collector
    EXPECT_EQ(analysis.diagnosticsSeen, 4u);
}

// The context ends by the collectors' own doing, so no clock decides where
// the run stops: a cancel at the end of the third collector, or a deadline
// already gone when the run starts. Either way the collector at work
// finishes, the rest are skipped, and the analysis still runs once.
TEST(CollectAll, AnEndedContextStopsTheRest) {
    struct Case {
        const char* name;
        Context ctx;
        std::vector<std::string> ran, notes;
    };
    const Case cases[] = {
        {"cancelled during c", Context::background(), {"a", "b", "c"}, {"b: falhou", "coleta interrompida: context canceled"}},
        {"deadline already passed", Context::withDeadline(Context::Clock::now()), {"a"},
         {"coleta interrompida: context deadline exceeded"}},
    };
    for (const Case& c : cases) {
        AnalysisProbe analysis;
        auto list = collectors({
            {"a", ok},
            {"b", [](const Context&, Report&) { return Error("falhou"); }},
            {"c", [](const Context& ctx, Report&) {
                 std::this_thread::sleep_for(std::chrono::milliseconds(60));
                 ctx.cancel();
                 return Error();
             }},
            {"d", [](const Context&, Report& r) { r.Memory.ModulesStatus = ""; return Error(); }},
        });
        Report r = CollectAll(c.ctx, "quorvex", "0.5.1", list, analysis.step());
        std::vector<std::string> ran;
        for (const Diagnostic& d : r.Diagnostics) {
            ran.push_back(d.Collector);
            // A sleep never ends early, so load cannot make this fail.
            if (d.Collector == "c") {
                EXPECT_GE(d.DurationMs, 50);
            }
        }
        EXPECT_EQ(ran, c.ran) << c.name;
        EXPECT_EQ(std::vector<std::string>(r.Notes.begin(), r.Notes.end()), c.notes) << c.name;
        EXPECT_EQ(r.Memory.ModulesStatus, kNotCollected) << c.name;
        EXPECT_EQ(analysis.runs, 1) << c.name;  // a cut-short run is analysed all the same
        EXPECT_EQ(analysis.diagnosticsSeen, c.ran.size()) << c.name;
    }
}

TEST(CollectAll, EmptyListStillAnalyses) {
    AnalysisProbe analysis;
    Report r = CollectAll(Context::background(), "quorvex", "0.5.1", {}, analysis.step());
    EXPECT_TRUE(r.Diagnostics.empty());
    EXPECT_TRUE(r.Notes.empty());
    EXPECT_FALSE(r.Notes.isNull());
    EXPECT_EQ(analysis.runs, 1);
}

}  // namespace
}  // namespace qv
