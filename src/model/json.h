#pragma once
// The report's JSON form: the program's data format inside the page, in the
// -json file and as -render's input.
#include <string>
#include <string_view>

#include "base/error.h"
#include "model/report.h"

namespace qv {

// Serialises the report. Compact when indent is false, otherwise indented by
// two blanks. Refuses non-finite floats. <, >, &, U+2028 and U+2029 are
// always escaped, so the text can stand inside an HTML script element.
Result<std::string> toJSON(const Report& report, bool indent);

// Decodes JSON into a report that already holds its defaults: members are
// matched by key (exact, else ignoring letter case), unknown members are
// ignored and absent ones keep their value. Errors name the offending place.
Error fromJSON(std::string_view json, Report& into);

// One value written as the report writes it, for tools that print a part of
// a record: a quoted text with the same escapes, a number in the same form.
std::string jsonText(std::string_view text);
Result<std::string> jsonNumber(double value);

}  // namespace qv
