// SPDX-License-Identifier: GPL-3.0-or-later
// Where the card stands before a series' first capture, and the pictures taken after that point,
// through the real camera library and the simulated camera's card.
#include "support/simcam_scenario.h"
#include "support/temp_dir.h"

#include "camera/camera_handle.h"
#include "capture/card_walk.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<std::string> paths(const std::vector<CapturedPicture>& pictures) {
    std::vector<std::string> found;
    for (const CapturedPicture& picture : pictures)
        found.push_back(picture.folder + "/" + picture.name);
    return found;
}

class CardWalk : public testing::Test {
  protected:
    // A card in the state `card` gives (the next number, then folder, name, frame, raw), or as
    // the camera left it.
    void open(const std::string& card, const std::string& folder = "/DCIM/100SIMCM") {
        if (!card.empty())
            std::ofstream(cardFile) << card;
        camera.replace("card " + cardFile + "\ncapture-folder " + folder + "\n");
        init_camera_handle(&cameraHandle);
        ASSERT_EQ(gp_camera_init(cameraHandle.camera, cameraHandle.context), GP_OK);
    }
    void close() { gp_camera_exit(cameraHandle.camera, cameraHandle.context); }
    std::string capture() {
        CameraFilePath path;
        EXPECT_EQ(
            gp_camera_capture(cameraHandle.camera, GP_CAPTURE_IMAGE, &path, cameraHandle.context),
            GP_OK);
        return std::string(path.folder) + "/" + path.name;
    }
    void TearDown() override { close(); }

    TempDir dir;
    const std::string cardFile = dir.file("card");
    SimcamScenario camera;
};

// The camera's own folders beside its pictures' are passed over, and a folder that fills up
// and gives way to the next loses no picture.
TEST_F(CardWalk, PicturesAfterTheMarkAreFoundInTheFolderAndTheOneAfterIt) {
    open("1000\n/DCIM/100SIMCM\tIMG_0998.JPG\t998\t0\n/DCIM/100SIMCM\tIMG_0999.JPG\t999\t0\n"
         "/DCIM/CANONMSC\tM0001.CTG\t0\t0\n/MISC\tINFO.TXT\t0\t0\n");
    const std::optional<CapturedPicture> mark = card_mark();
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->folder + "/" + mark->name, "/DCIM/100SIMCM/IMG_0999.JPG");
    EXPECT_TRUE(pictures_after(*mark).empty());

    EXPECT_EQ(capture(), "/DCIM/100SIMCM/IMG_1000.JPG");
    close();
    open("", "/DCIM/101SIMCM");
    EXPECT_EQ(capture(), "/DCIM/101SIMCM/IMG_1001.JPG");
    EXPECT_EQ(
        paths(pictures_after(*mark)),
        (std::vector<std::string>{"/DCIM/100SIMCM/IMG_1000.JPG", "/DCIM/101SIMCM/IMG_1001.JPG"}));
    EXPECT_TRUE(on_card(*mark));
    EXPECT_FALSE(on_card({"/DCIM/100SIMCM", "IMG_0001.JPG", 0, {}}));
}

TEST_F(CardWalk, AnEmptyCardIsMarkedByTheFolderTheCameraWritesTo) {
    open("1\n");
    const std::optional<CapturedPicture> mark = card_mark();
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->folder + "/" + mark->name, "/DCIM/100SIMCM/");
    capture();
    capture();
    EXPECT_EQ(
        paths(pictures_after(*mark)),
        (std::vector<std::string>{"/DCIM/100SIMCM/IMG_0001.JPG", "/DCIM/100SIMCM/IMG_0002.JPG"}));
}

} // namespace
