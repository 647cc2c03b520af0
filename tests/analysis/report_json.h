#pragma once
// The whole report as compact JSON: a faithful way to compare two states.
#include <string>

#include "model/json.h"

namespace qv::test {

inline std::string reportJSON(const Report& r) {
    Result<std::string> j = toJSON(r, false);
    return j.ok() ? *j : "error: " + j.error().message();
}

}  // namespace qv::test
