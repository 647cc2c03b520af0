/*
 * Checks the drive letters and the scan roots built from them against the real drives of the
 * machine, so it asserts shape, order and plausible sizes, not fixed values.
 */
#include <gtest/gtest.h>

#include "folders/roots.h"
#include "platform/windows/volumes.h"

namespace qv {
namespace {

// Wine gives C: (its own drive_c) and Z: (the Linux root), both fixed.
TEST(WindowsVolumes, DriveLettersInOrderWithSpace) {
    BoundedCalls calls;
    win::WindowsVolumes source(calls);
    std::vector<VolumeFacts> volumes = source.volumes();
    ASSERT_FALSE(volumes.empty());
    for (size_t i = 0; i < volumes.size(); ++i) {
        ASSERT_EQ(volumes[i].Path.size(), 3u);
        EXPECT_EQ(volumes[i].Path.substr(1), ":\\");
        EXPECT_EQ(volumes[i].Device, volumes[i].Path.substr(0, 2));
        if (i > 0) {
            // Strictly less, so this rules out duplicate letters as well as a wrong order.
            EXPECT_LT(volumes[i - 1].Path, volumes[i].Path);
        }
    }
    std::vector<Root> roots = LocalRoots(source);
    ASSERT_FALSE(roots.empty());
    bool c = false;
    for (const Root& r : roots) {
        c = c || r.Path == "C:\\";
        // A zero total would mean a root was offered without its space being known.
        EXPECT_GT(r.TotalBytes, 0u);
        EXPECT_LE(r.UsedBytes, r.TotalBytes);
    }
    EXPECT_TRUE(c);
}

}  // namespace
}  // namespace qv
