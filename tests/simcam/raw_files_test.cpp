// SPDX-License-Identifier: GPL-3.0-or-later
// Raw pictures: the files each capture makes, and the added-file events that report the second
// of a pair, as libgphoto2 hands them to a host.

#include "camera_session.h"
#include "support/simcam_scenario.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// One gp_camera_wait_for_event: the event's kind and, for an added file, its path.
struct Event {
    int result = GP_OK;
    CameraEventType type = GP_EVENT_UNKNOWN;
    std::string path;
};

Event wait_for_event(CameraSession& session) {
    Event event;
    void* data = nullptr;
    event.result =
        gp_camera_wait_for_event(session.camera(), 100, &event.type, &data, session.context());
    if (event.result == GP_OK && event.type == GP_EVENT_FILE_ADDED) {
        const auto* path = static_cast<CameraFilePath*>(data);
        event.path = std::string(path->folder) + "/" + path->name;
    }
    std::free(data);
    return event;
}

bool is_dng(const std::string& bytes) {
    return bytes.compare(0, 4, std::string("II*\0", 4)) == 0;
}

bool is_jpeg(const std::string& bytes) {
    return bytes.compare(0, 2, "\xff\xd8") == 0;
}

struct PairCase {
    const char* files;
    const char* captured;
    const char* added;
};

class SimcamPair : public testing::TestWithParam<PairCase> {};

// The capture names one file; the other comes at the next wait, and then nothing more.
TEST_P(SimcamPair, SecondFileComesAsAnAddedFileRightAfterTheCapture) {
    SimcamScenario scenario(std::string("picture jpeg 600 400\nfiles ") + GetParam().files + "\n");
    CameraSession session;
    ASSERT_EQ(session.init(), GP_OK);
    std::string captured;
    ASSERT_EQ(session.capture(captured), GP_OK);
    EXPECT_EQ(captured, GetParam().captured);
    const Event added = wait_for_event(session);
    ASSERT_EQ(added.result, GP_OK);
    EXPECT_EQ(added.type, GP_EVENT_FILE_ADDED);
    EXPECT_EQ(added.path, GetParam().added);
    const Event after = wait_for_event(session);
    EXPECT_EQ(after.result, GP_OK);
    EXPECT_EQ(after.type, GP_EVENT_TIMEOUT);

    EXPECT_EQ(session.files("/DCIM/100SIMCM"),
              (std::vector<std::string>{"IMG_0001.DNG", "IMG_0001.JPG"}));
    std::string dng, jpeg;
    ASSERT_EQ(session.download("/DCIM/100SIMCM/IMG_0001.DNG", dng), GP_OK);
    ASSERT_EQ(session.download("/DCIM/100SIMCM/IMG_0001.JPG", jpeg), GP_OK);
    EXPECT_TRUE(is_dng(dng));
    EXPECT_TRUE(is_jpeg(jpeg));
    // The mosaic alone is 16 bits a photosite.
    EXPECT_GT(dng.size(), 600u * 400 * 2);
    EXPECT_EQ(session.remove(added.path), GP_OK);
    EXPECT_EQ(scenario.count("wait_for_event file_added " + added.path), 1);
}

INSTANTIATE_TEST_SUITE_P(EitherOrder, SimcamPair,
                         testing::Values(PairCase{"raw+jpeg", "/DCIM/100SIMCM/IMG_0001.DNG",
                                                  "/DCIM/100SIMCM/IMG_0001.JPG"},
                                         PairCase{"jpeg+raw", "/DCIM/100SIMCM/IMG_0001.JPG",
                                                  "/DCIM/100SIMCM/IMG_0001.DNG"}));

TEST(SimcamRaw, RawAloneIsOneDngAndNoEvent) {
    SimcamScenario scenario("picture jpeg 600 400\nfiles raw\n");
    CameraSession session;
    ASSERT_EQ(session.init(), GP_OK);
    std::string captured, bytes;
    ASSERT_EQ(session.capture(captured), GP_OK);
    EXPECT_EQ(captured, "/DCIM/100SIMCM/IMG_0001.DNG");
    EXPECT_EQ(wait_for_event(session).type, GP_EVENT_TIMEOUT);
    EXPECT_EQ(session.files("/DCIM/100SIMCM"), std::vector<std::string>{"IMG_0001.DNG"});
    ASSERT_EQ(session.download(captured, bytes), GP_OK);
    EXPECT_TRUE(is_dng(bytes));
}

// A file reported late goes with the next pass: after the next capture, before that one's own.
TEST(SimcamRaw, LateFileComesAtALaterWait) {
    SimcamScenario scenario("picture jpeg 300 200\nfiles raw+jpeg\nadded-file-late 1\n");
    CameraSession session;
    ASSERT_EQ(session.init(), GP_OK);
    std::string first, second;
    ASSERT_EQ(session.capture(first), GP_OK);
    EXPECT_EQ(wait_for_event(session).type, GP_EVENT_TIMEOUT);
    ASSERT_EQ(session.capture(second), GP_OK);
    EXPECT_EQ(second, "/DCIM/100SIMCM/IMG_0002.DNG");
    EXPECT_EQ(wait_for_event(session).path, "/DCIM/100SIMCM/IMG_0001.JPG");
    EXPECT_EQ(wait_for_event(session).type, GP_EVENT_TIMEOUT);
    EXPECT_EQ(wait_for_event(session).path, "/DCIM/100SIMCM/IMG_0002.JPG");
}

// A camera that makes only JPEGs keeps its driver as it was: it has no event wait at all.
TEST(SimcamRaw, JpegCameraHasNoEventWait) {
    SimcamScenario scenario;
    CameraSession session;
    ASSERT_EQ(session.init(), GP_OK);
    std::string captured;
    ASSERT_EQ(session.capture(captured), GP_OK);
    EXPECT_EQ(wait_for_event(session).result, GP_ERROR_NOT_SUPPORTED);
}

} // namespace
