// SPDX-License-Identifier: GPL-3.0-or-later
// The camera thread as a debugger or `top -H` shows it.
#include "camera/camera_thread.h"
#include "support/thread_names.h"

#include <gtest/gtest.h>

namespace {

TEST(CameraThread, CarriesTheNameCameraAndLeavesItsStarterAlone) {
    const std::string starter = this_thread_name();
    ASSERT_FALSE(starter.empty());
    std::string own;
    std::map<std::string, int> during;
    start_camera_thread();
    // The stop's last job runs on the thread, and the stop returns as soon as it has; the
    // patience only bounds a hang.
    ASSERT_TRUE(stop_camera_thread(std::chrono::seconds(10), [&] {
        own = this_thread_name();
        during = thread_names();
    }));
    EXPECT_EQ(own, "camera");
    EXPECT_EQ(during["camera"], 1);
    EXPECT_EQ(this_thread_name(), starter);
    EXPECT_EQ(thread_names().count("camera"), 0u) << "the thread has ended";
}

} // namespace
