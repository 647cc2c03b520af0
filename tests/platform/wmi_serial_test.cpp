// Queries through the bounded, one-at-a-time WMI access against a service
// that never answers one class: the caller gets its error when its bound
// runs out, later callers are not queued behind the stuck one, and the
// service is usable again once the stuck call comes back.
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

#include "collect/collector.h"
#include "collectors/board.h"
#include "collectors/disks.h"
#include "platform/platform.h"
#include "platform/wmi.h"
#include "support/fake_platform.h"

namespace {

using namespace std::chrono_literals;

// A service whose queries of one class block until released; every other
// query answers at once from the recorded fake.
class HangingWmi : public qv::WmiSource {
public:
    HangingWmi(std::string hungClass, qv::FakeWmi answers) : hung_(std::move(hungClass)), answers_(std::move(answers)) {}

    qv::Result<std::vector<qv::WmiRow>> query(const qv::Context& ctx, std::string_view ns, std::string_view wql) override {
        if (wql.find(hung_) != std::string_view::npos) {
            std::unique_lock<std::mutex> lock(mu_);
            ++entered_;
            cv_.wait(lock, [&] { return released_; });
        }
        std::lock_guard<std::mutex> lock(answersMu_);
        return answers_.query(ctx, ns, wql);
    }

    void release() {
        std::lock_guard<std::mutex> lock(mu_);
        released_ = true;
        cv_.notify_all();
    }
    int entered() {
        std::lock_guard<std::mutex> lock(mu_);
        return entered_;
    }

private:
    std::string hung_;
    std::mutex mu_, answersMu_;
    std::condition_variable cv_;
    bool released_ = false;
    int entered_ = 0;
    qv::FakeWmi answers_;
};

struct Row {
    std::string Name;
};
constexpr auto wmiFields(Row*) { return std::tuple{qv::wmiField("Name", &Row::Name)}; }

qv::FakeWmi recorded() {
    qv::FakeWmi wmi;
    qv::WmiRow r;
    r.set("Name", qv::WmiValue::ofText("CPU0"));
    wmi.add(qv::kWmiCimv2, "SELECT Name FROM Win32_Processor", {r});
    wmi.add(qv::kWmiCimv2, "SELECT Name FROM Win32_LogicalDisk", {r});
    return wmi;
}

// Releases the hung call when the test ends, so the worker thread it holds
// comes back and ends too.
struct Hung {
    std::shared_ptr<HangingWmi> service;
    ~Hung() { service->release(); }
};

TEST(SerialWmi, HungQueryRunsOutThenLaterQueriesFailFastUntilItReturns) {
    Hung hung{std::make_shared<HangingWmi>("Win32_LogicalDisk", recorded())};
    // A ceiling longer than the second a query waits behind a stuck one.
    qv::SerialWmi wmi(hung.service, 1500ms);
    const qv::Context ctx = qv::Context::background();
    std::vector<Row> rows;

    ASSERT_FALSE(qv::wmiQuery(wmi, ctx, "SELECT Name FROM Win32_Processor", rows));
    EXPECT_EQ(rows.size(), 1u);

    qv::Error err = qv::wmiQuery(wmi, ctx, "SELECT Name FROM Win32_LogicalDisk", rows);
    EXPECT_EQ(err.message(), "WMI não respondeu em 2 s");
    EXPECT_TRUE(rows.empty());

    // The stuck call still holds the service: the next caller is told so
    // instead of waiting behind it, and the stuck call is not run again.
    err = qv::wmiQuery(wmi, ctx, "SELECT Name FROM Win32_Processor", rows);
    EXPECT_EQ(err.message(), "WMI não respondeu: uma consulta anterior continua sem resposta");
    EXPECT_EQ(hung.service->entered(), 1);

    hung.service->release();
    qv::Error again;
    for (int i = 0; i < 200; ++i) {  // until the worker has come back from the released call
        again = qv::wmiQuery(wmi, ctx, "SELECT Name FROM Win32_Processor", rows);
        if (!again) break;
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_FALSE(again) << again.message();
    EXPECT_EQ(rows.size(), 1u);
}

TEST(SerialWmi, CallerDeadlineBoundsTheQueryAndAnExpiredOneAsksNothing) {
    Hung hung{std::make_shared<HangingWmi>("Win32_LogicalDisk", recorded())};
    qv::SerialWmi wmi(hung.service, std::chrono::hours(1));
    std::vector<Row> rows;

    qv::Error err = qv::wmiQuery(wmi, qv::Context::withTimeout(200ms), "SELECT Name FROM Win32_LogicalDisk", rows);
    EXPECT_EQ(err.message(), "WMI não respondeu em 1 s");

    const qv::Context expired = qv::Context::withTimeout(0ms);
    err = qv::wmiQuery(wmi, expired, "SELECT Name FROM Win32_Processor", rows);
    EXPECT_EQ(err.message(), "tempo da coleta esgotado antes da consulta ao WMI");
}

// A whole collection with the board's main query hung: the board collector
// names the class and the cause, and the run goes on to the next collector,
// which is told at once that the service is stuck.
TEST(SerialWmi, CollectionGoesOnPastAHungCollector) {
    qv::FakePlatform fake;
    fake.wmi.add(qv::kWmiCimv2, "SELECT * FROM Win32_DiskDrive", {});
    Hung hung{std::make_shared<HangingWmi>("Win32_BaseBoard", std::move(fake.wmi))};
    qv::SerialWmi wmi(hung.service, 1500ms);
    qv::CollectorList collectors;
    collectors.push_back(std::make_unique<qv::WindowsBoardCollector>(wmi, fake.registry, fake.firmware));
    collectors.push_back(std::make_unique<qv::WindowsDisksCollector>(wmi));

    qv::Report report = qv::CollectAll(qv::Context::withTimeout(30s), "quorvex", "0.5.1", collectors, {});

    ASSERT_EQ(report.Diagnostics.size(), 2u);
    EXPECT_EQ(report.Diagnostics[0].Error, "Win32_BaseBoard: WMI não respondeu em 2 s");
    EXPECT_EQ(report.Board.Status, "não disponível: WMI não retornou dados de placa-mãe/BIOS");
    EXPECT_EQ(report.Diagnostics[1].Collector, "discos");
    EXPECT_EQ(report.Diagnostics[1].Error,
              "Win32_DiskDrive: WMI não respondeu: uma consulta anterior continua sem resposta");
    ASSERT_FALSE(report.Notes.empty());
    EXPECT_EQ(report.Notes[0], "placa-mae: Win32_BaseBoard: WMI não respondeu em 2 s");
}

}  // namespace
