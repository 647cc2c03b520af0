# Windows test programs run under Wine on the build machine. Every test that
# starts a Windows program requires the fixture "wine", which keeps one
# wineserver (with Wine's services) alive for the whole ctest run.

find_program(QUORVEX_WINE wine)
find_program(QUORVEX_WINESERVER wineserver)
if(NOT QUORVEX_WINE OR NOT QUORVEX_WINESERVER)
  message(WARNING "wine not found: the Windows tests cannot run here")
endif()

set(QUORVEX_WINEPREFIX ${CMAKE_BINARY_DIR}/wine/prefix)
set(QUORVEX_WINE_RUN ${CMAKE_BINARY_DIR}/wine/run)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${QUORVEX_WINE_RUN} @ONLY)
# Used by gtest discovery and by add_test for every executable target.
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORVEX_WINE_RUN})

# Adds the setup and cleanup tests of the "wine" fixture once.
function(quorvex_wine_fixture)
  get_property(done GLOBAL PROPERTY QUORVEX_WINE_FIXTURE)
  if(done)
    return()
  endif()
  set_property(GLOBAL PROPERTY QUORVEX_WINE_FIXTURE TRUE)
  add_test(NAME wine.start COMMAND ${QUORVEX_WINE_RUN} --start)
  add_test(NAME wine.stop COMMAND ${QUORVEX_WINE_RUN} --stop)
  set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine TIMEOUT 120 LABELS wine)
  set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 60 LABELS wine)
endfunction()

# Registers the GoogleTest cases of a Windows test program, each run under Wine.
function(quorvex_wine_tests target)
  quorvex_wine_fixture()
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 120
    PROPERTIES FIXTURES_REQUIRED wine LABELS "unit;wine")
endfunction()
