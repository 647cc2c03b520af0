#include "app/guard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

namespace qv {
namespace {

// Death tests need fork; the Windows build checks the guard end to end.
#ifndef _WIN32
void printFatal(const std::string& message) {
    std::fprintf(stderr, "erro: %s\n", message.c_str());
    std::fflush(stderr);
}

void throwFault() { throw std::runtime_error("índice fora do intervalo"); }
void (*volatile thrower)() = throwFault;

// Escapes through a noexcept frame, so no handler of the test framework sees it.
void throwUncaught() noexcept {
    installLastResortGuard(printFatal);
    thrower();
}

void dereferenceNull() {
    installLastResortGuard(printFatal);
    volatile int* volatile p = nullptr;
    *p = 1;
}

TEST(LastResortGuard, AnEscapedFaultEndsAsTheFatalLineWithExitCodeOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(throwUncaught(), ::testing::ExitedWithCode(1),
                "erro: falha inesperada: índice fora do intervalo\n\n  ");
#if !defined(__SANITIZE_ADDRESS__)
    // The fatal line and at least one frame, written without allocating.
    EXPECT_EXIT(dereferenceNull(), ::testing::ExitedWithCode(1),
                "erro: falha inesperada: sinal 11 \\(Segmentation fault\\)\n\n  [^\n]+\n");
#endif
}
#endif

}  // namespace
}  // namespace qv
