# Precompiled headers for the full builds of the scripts (the presets turn
# QUORVEX_PCH on): most time of a clean build goes to parsing the same
# standard headers and the report record in every file. Builds without it
# keep catching a missing #include.
option(QUORVEX_PCH "Precompile the headers every file uses" OFF)

if(QUORVEX_PCH)
  # Platform headers stay out: their macros must not reach portable code.
  set(QUORVEX_PCH_HEADERS
    <algorithm> <array> <charconv> <chrono> <cmath> <cstdint> <cstring>
    <functional> <limits> <map> <memory> <optional> <set> <string>
    <string_view> <tuple> <utility> <vector>
    [["base/error.h"]] [["base/format.h"]] [["base/text.h"]] [["model/report.h"]])
  target_precompile_headers(quorvex_lib PRIVATE ${QUORVEX_PCH_HEADERS})
  if(TARGET quorvex_tests)
    target_precompile_headers(quorvex_tests PRIVATE ${QUORVEX_PCH_HEADERS} <gtest/gtest.h>)
  endif()
endif()
