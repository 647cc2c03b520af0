#pragma once
// Recorded machines for the collector tests: WMI answers from the files in
// tests/data/collectors, registry and firmware answers set up in code.
#include <gtest/gtest.h>

#include <string>

#include "base/context.h"
#include "model/report.h"
#include "support/fake_platform.h"

namespace qv::testing {

inline std::string collectorData(const std::string& name) {
    return std::string(QUORVEX_TEST_DATA) + "/collectors/" + name;
}

// Loads one recorded WMI file into the fake; a bad file fails the test.
inline void loadWmi(FakeWmi& wmi, const std::string& file) {
    Error err = wmi.load(collectorData(file));
    ASSERT_FALSE(err) << err.message();
}

inline void loadWmiText(FakeWmi& wmi, std::string_view text) {
    Error err = wmi.loadText(text);
    ASSERT_FALSE(err) << err.message();
}

inline Report freshReport() { return NewReport(kToolName, kToolVersion); }

inline const Context& noDeadline() {
    static const Context ctx = Context::background();
    return ctx;
}

}  // namespace qv::testing
