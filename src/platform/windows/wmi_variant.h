#pragma once
// A property value as WMI hands it over in a VARIANT, turned into a WmiValue.
#include <wbemidl.h>

#include "platform/wmi.h"

namespace qv::win {

// base: the property's CIM type without CIM_FLAG_ARRAY. Lists hold scalars;
// an array whose own element type or size does not match what the VARIANT
// says it holds, a nested array, or a type no record reads is null.
WmiValue wmiValueFromVariant(const VARIANT& v, CIMTYPE base);

}  // namespace qv::win
