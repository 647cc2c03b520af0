// Any bytes handed to the report loader end as a report or an error, never a
// crash; whatever it accepts must serialise again, and its anonymous copy
// (what -render -anonimo writes) too, the same when made twice.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/json.h"
#include "report/anonymous.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qv::Report report = qv::NewReport("quorvex", "0.5.1");
    qv::Error err = qv::fromJSON(std::string_view(reinterpret_cast<const char*>(data), size), report);
    if (!err) {
        auto again = qv::toJSON(report, false);
        // Only non-finite floats are refused, and the reader cannot produce them.
        if (!again.ok()) __builtin_trap();
        qv::Report second = qv::NewReport("quorvex", "0.5.1");
        if (qv::fromJSON(*again, second)) __builtin_trap();
        if (qv::toJSON(second, false).value() != *again) __builtin_trap();
        if (qv::anonymize(second)) __builtin_trap();
        auto copy = qv::toJSON(second, false);
        if (!copy.ok()) __builtin_trap();
        if (qv::anonymize(second)) __builtin_trap();
        if (qv::toJSON(second, false).value() != *copy) __builtin_trap();
    }
    return 0;
}
