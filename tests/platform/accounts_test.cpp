/*
 * Runs expandEnvironment over a table of texts with a fixed lookup in place of the real
 * environment, so the results do not depend on the machine.
 */
#include "platform/accounts.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(ExpandEnvironment, KnownNamesOnlyAsWindowsDoes) {
    const EnvironmentLookup env = [](std::string_view name) -> std::optional<std::string> {
        if (name == "SystemDrive") return std::string("C:");
        if (name == "USERNAME") return std::string("ana");
        if (name == "VAZIA") return std::string();
        return std::nullopt;
    };
    struct Case { const char* in; const char* want; };
    // After an unknown name, its closing percent sign does not open another: %NAOEXISTE%USERNAME%
    // stays whole. A known but empty variable vanishes, unlike an unknown one.
    const Case cases[] = {
        {"%SystemDrive%\\Users\\%USERNAME%", "C:\\Users\\ana"},
        {"%NAOEXISTE%\\Users\\x", "%NAOEXISTE%\\Users\\x"},
        {"%NAOEXISTE%USERNAME%", "%NAOEXISTE%USERNAME%"},
        {"100%", "100%"},
        {"%%", "%%"},
        {"a%VAZIA%b", "ab"},
        {"%SystemDrive", "%SystemDrive"},
        {"sem variáveis", "sem variáveis"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(expandEnvironment(c.in, env), c.want) << c.in;
}

}  // namespace
}  // namespace qv
