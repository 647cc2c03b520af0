#pragma once
// The collectors of a collecting run, in their fixed order.
#include "collect/collector.h"
#include "platform/platform.h"

namespace qv {

// Portable collectors first, then the Windows-specific ones; a build for
// another system leaves the Windows-specific ones out, except the one that
// looks for ties to a previous owner, which then says it could not look.
CollectorList makeCollectors(Platform& platform);

}  // namespace qv
