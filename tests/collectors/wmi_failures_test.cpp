// Every hardware collector facing a refusal of its main WMI query: the
// section tells why in its status, the collector returns the cause (or not,
// where the run should not carry a note), and nothing else is touched.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "collectors/battery.h"
#include "collectors/board.h"
#include "collectors/cpu_details.h"
#include "collectors/disks.h"
#include "collectors/gpu.h"
#include "collectors/memory_modules.h"
#include "collectors/recorded.h"
#include "support/fake_platform.h"

namespace qv {
namespace {

using namespace qv::testing;

// One row per collector. The failure is registered under the exact text of wql, so a change to a
// collector's query has to be repeated here. Both wanted texts are templates in which %s stands
// for the injected cause.
struct Case {
    const char* collector;
    const char* wql;
    std::function<std::unique_ptr<Collector>(Platform&)> make;
    // A null function converts to false, which is how the loop skips the status checks for
    // cpu-detalhes.
    std::function<std::string(const Report&)> status;  // empty function: the collector has no status text
    const char* wantStatus;
    // The battery row uses this: its failure shows in the status text while Collect returns no
    // error.
    const char* wantError;  // "" when the collector reports no error
};

const Case kCases[] = {
    {"cpu-detalhes", "SELECT MaxClockSpeed, L2CacheSize, L3CacheSize FROM Win32_Processor",
     [](Platform& p) { return std::make_unique<WindowsCPUDetailsCollector>(p.wmi); }, nullptr, "",
     "Win32_Processor: %s"},
    {"memoria-modulos", "SELECT * FROM Win32_PhysicalMemory",
     [](Platform& p) { return std::make_unique<WindowsMemoryModulesCollector>(p.wmi); },
     [](const Report& r) { return r.Memory.ModulesStatus; }, "não disponível: falha ao consultar WMI (%s)",
     "Win32_PhysicalMemory: %s"},
    {"discos", "SELECT * FROM Win32_DiskDrive",
     [](Platform& p) { return std::make_unique<WindowsDisksCollector>(p.wmi); },
     [](const Report& r) { return r.Storage.DisksStatus; }, "não disponível: falha ao consultar WMI (%s)",
     "Win32_DiskDrive: %s"},
    {"gpu",
     "SELECT Name, AdapterCompatibility, DriverVersion, PNPDeviceID, AdapterRAM, CurrentHorizontalResolution, "
     "CurrentVerticalResolution, CurrentRefreshRate FROM Win32_VideoController",
     [](Platform& p) { return std::make_unique<WindowsGPUCollector>(p.wmi, p.registry); },
     [](const Report& r) { return r.GPU.Status; }, "não disponível: falha ao consultar WMI (%s)",
     "Win32_VideoController: %s"},
    {"bateria", "SELECT DeviceID, Name, EstimatedChargeRemaining, BatteryStatus, Chemistry FROM Win32_Battery",
     [](Platform& p) { return std::make_unique<WindowsBatteryCollector>(p.wmi); },
     [](const Report& r) { return r.Peripherals.BatteriesStatus; }, "não disponível: falha ao consultar WMI (%s)",
     ""},
};

// Plain text replacement of the first %s, not printf formatting: "Win32_DiskDrive: %s" with
// "0x80041010" gives "Win32_DiskDrive: 0x80041010". A template without %s comes back unchanged, so
// an empty one stays empty.
std::string withCause(const char* format, const std::string& cause) {
    std::string out = format;
    if (size_t at = out.find("%s"); at != std::string::npos) out.replace(at, 2, cause);
    return out;
}

TEST(MainWmiQueryFailure, StatusAndErrorCarryTheServiceText) {
    // A refusal from the service and an answer that cannot be decoded.
    const std::pair<std::string, std::function<void(FakeWmi&, const char*)>> failures[] = {
        {"0x80041010", [](FakeWmi& w, const char* wql) { w.fail(kWmiCimv2, wql, "0x80041010"); }},
        {"falha ao decodificar resposta do WMI: ",
         [](FakeWmi& w, const char* wql) {
             WmiRow row;
             // One row serves all five queries: each name is a numeric column belonging to one of
             // the collectors, in table order, and the text in it cannot be decoded as a number.
             for (const char* name : {"MaxClockSpeed", "Capacity", "Size", "AdapterRAM", "BatteryStatus"})
                 row.set(name, WmiValue::ofText("não é número"));
             w.add(kWmiCimv2, wql, {row});
         }},
    };
    for (const Case& c : kCases) {
        for (const auto& [cause, inject] : failures) {
            // A new platform for each of the ten combinations keeps the count of asked queries
            // from adding up between runs.
            FakePlatform p;
            loadWmi(p.wmi, "desktop.wmi");
            // Comes after the recording is loaded, so the failure takes the place of the good
            // answer to this query while the others stay answerable.
            inject(p.wmi, c.wql);
            Report r = freshReport();
            // A marker value set beforehand: a collector that wrote a zero or a recorded speed
            // despite the failure would change it.
            r.CPU.BaseMHz = 2600;
            Error err = c.make(p.platform)->Collect(noDeadline(), r);

            // The decoding cause ends in a space because further detail follows it, so only its
            // beginning can be compared. The service code is complete and is compared exactly.
            const bool decoding = cause.back() == ' ';
            std::string got = err.message();
            std::string want = withCause(c.wantError, cause);
            // The empty case must go to the exact comparison, since every message starts with an
            // empty prefix and an unexpected battery error would pass.
            if (decoding && !want.empty()) {
                EXPECT_EQ(got.rfind(want, 0), 0u) << c.collector << ": " << got;
            } else {
                EXPECT_EQ(got, want) << c.collector;
            }
            if (c.status) {
                std::string status = c.status(r);
                std::string wantStatus = withCause(c.wantStatus, cause);
                if (decoding) {
                    // The detail sits between the known cause and the closing parenthesis. The
                    // expected text therefore loses its last character for the prefix check, and
                    // the parenthesis is checked separately on the next line.
                    EXPECT_EQ(status.rfind(wantStatus.substr(0, wantStatus.size() - 1), 0), 0u) << status;
                    EXPECT_EQ(status.back(), ')') << status;
                } else {
                    EXPECT_EQ(status, wantStatus) << c.collector;
                }
            }
            // Only the status changed: no partial list, no rewritten figures.
            EXPECT_DOUBLE_EQ(r.CPU.BaseMHz, 2600) << c.collector;
            // Null rather than empty: the lists must be left as never filled in, not replaced by a
            // list with no items.
            EXPECT_TRUE(r.Memory.Modules.isNull()) << c.collector;
            EXPECT_TRUE(r.Storage.Disks.isNull()) << c.collector;
            EXPECT_TRUE(r.GPU.GPUs.isNull()) << c.collector;
            EXPECT_TRUE(r.Peripherals.Batteries.isNull()) << c.collector;
            EXPECT_EQ(p.wmi.asked().size(), 1u) << c.collector << ": nothing is asked after the main query fails";
        }
    }
}

}  // namespace
}  // namespace qv
