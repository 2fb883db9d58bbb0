// SPDX-License-Identifier: GPL-3.0-or-later
// Raw files from the simulated camera read back through LibRaw: for display, for the meter,
// and damaged.

#include "capture/light_meter.h"
#include "jpeg/raw_decoder.h"
#include "picture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Rgb {
    unsigned width = 0, height = 0;
    std::vector<unsigned char> pixels;

    RgbDestination destination() {
        return [this](unsigned w, unsigned h) {
            width = w;
            height = h;
            pixels.assign(3 * static_cast<size_t>(w) * h, 0);
            return pixels.data();
        };
    }

    // The mean of one channel over the columns [from, to) of the picture, 0 to 255.
    double mean(int channel, double from = 0, double to = 1) const {
        double sum = 0;
        long count = 0;
        for (unsigned y = 0; y < height; ++y)
            for (auto x = static_cast<unsigned>(from * width); x < to * width; ++x, ++count)
                sum += pixels[3 * (static_cast<size_t>(y) * width + x) + channel];
        return count ? sum / count : 0;
    }

    double mean_grey(double from = 0, double to = 1) const {
        return (mean(0, from, to) + mean(1, from, to) + mean(2, from, to)) / 3;
    }
};

simcam::PictureKind scene_kind(int orientation = 1) {
    simcam::PictureKind kind;
    kind.width = 1200;
    kind.height = 800;
    kind.style = simcam::PictureStyle::Scene;
    kind.day_frames = 9;
    kind.orientation = orientation;
    return kind;
}

std::optional<double> jpeg_brightness(const std::string& path) {
    wxImage image;
    const JpegDecodeResult result =
        decode_jpeg_scaled(path, 1, 1, JpegFit::Contain, [&image](unsigned w, unsigned h) {
            image.Create(static_cast<int>(w), static_cast<int>(h), false);
            return image.GetData();
        });
    return result == JpegDecodeResult::Decoded ? picture_brightness(image) : std::nullopt;
}

struct DisplayCase {
    int orientation;
    unsigned target_width, target_height;
    unsigned width, height; // what comes out, upright
};

class RawDisplay : public testing::TestWithParam<DisplayCase> {};

// The preview where it reaches the target, else the half-size development; upright either way,
// with the JPEG's colours, and the sky above (or, turned, beside) the darker land.
TEST_P(RawDisplay, UprightWithTheJpegsColours) {
    const DisplayCase& c = GetParam();
    TempDir dir;
    const simcam::PictureKind kind = scene_kind(c.orientation);
    write_file(dir.file("IMG_0005.DNG"), simcam::make_dng(5, kind, -0.5));
    write_file(dir.file("IMG_0005.JPG"), simcam::make_picture(5, kind, -0.5));
    EXPECT_TRUE(is_raw_file(dir.file("IMG_0005.DNG")));
    EXPECT_FALSE(is_raw_file(dir.file("IMG_0005.JPG")));

    Rgb raw, jpeg;
    ASSERT_EQ(decode_raw_scaled(dir.file("IMG_0005.DNG"), c.target_width, c.target_height,
                                JpegFit::Fill, raw.destination()),
              RawDecodeResult::Decoded);
    EXPECT_EQ(raw.width, c.width);
    EXPECT_EQ(raw.height, c.height);
    ASSERT_EQ(
        decode_jpeg_scaled(dir.file("IMG_0005.JPG"), 600, 400, JpegFit::Fill, jpeg.destination()),
        JpegDecodeResult::Decoded);
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(raw.mean(channel), jpeg.mean(channel), 12) << "channel " << channel;
    // Quarter turns put the stored bottom, the dark land, on the left (6) or the right (8) of
    // the bright horizon.
    if (c.orientation == 6) {
        EXPECT_LT(raw.mean_grey(0, 0.25) + 30, raw.mean_grey(0.25, 0.5));
    } else if (c.orientation == 8) {
        EXPECT_LT(raw.mean_grey(0.75, 1) + 30, raw.mean_grey(0.5, 0.75));
    }
}

// The preview is 750 x 500; the half-size development 600 x 400.
INSTANTIATE_TEST_SUITE_P(PreviewOrDevelopment, RawDisplay,
                         testing::Values(DisplayCase{1, 640, 480, 750, 500},
                                         DisplayCase{6, 480, 640, 500, 750},
                                         DisplayCase{8, 800, 1200, 400, 600},
                                         DisplayCase{1, 1200, 800, 600, 400}));

// Cut short anywhere or no image at all, a raw file is left out, and never read past its end.
TEST(RawDamaged, TruncatedOrGarbageFiles) {
    TempDir dir;
    const std::string dng = simcam::make_dng(3, scene_kind());
    const std::string path = dir.file("IMG_0003.DNG");
    for (double kept : {0.001, 0.1, 0.5, 0.9, 0.999}) {
        write_file(path, dng.substr(0, static_cast<size_t>(kept * dng.size())));
        Rgb out;
        EXPECT_EQ(decode_raw_scaled(path, 640, 480, JpegFit::Fill, out.destination()),
                  RawDecodeResult::Failed)
            << kept;
        EXPECT_FALSE(raw_brightness(path)) << kept;
    }
    simcam::PictureKind noise;
    noise.raw = true;
    noise.raw_size = 100000;
    write_file(path, simcam::make_picture(3, noise));
    Rgb out;
    EXPECT_EQ(decode_raw_scaled(path, 640, 480, JpegFit::Fill, out.destination()),
              RawDecodeResult::Failed);
    EXPECT_FALSE(raw_brightness(path));
    write_file(dir.file("notes.txt"), "no picture here");
    EXPECT_FALSE(is_raw_file(dir.file("notes.txt")));
    EXPECT_EQ(decode_raw_scaled(dir.file("notes.txt"), 640, 480, JpegFit::Fill, out.destination()),
              RawDecodeResult::NotRaw);
    EXPECT_EQ(decode_raw_scaled(dir.file("gone.DNG"), 640, 480, JpegFit::Fill, out.destination()),
              RawDecodeResult::NotRaw);
}

// The raw meter reads what the JPEG meter reads while the JPEG keeps its highlights, and goes on
// reading the scene's light where the JPEG clips.
TEST(RawMeter, AgreesWithTheJpegAndReadsOnWhereItClips) {
    TempDir dir;
    const simcam::PictureKind kind = scene_kind();
    for (double stops : {-4.0, -1.0, 0.0, 2.0}) {
        write_file(dir.file("a.DNG"), simcam::make_dng(2, kind, stops));
        write_file(dir.file("a.JPG"), simcam::make_picture(2, kind, stops));
        const std::optional<double> raw = raw_brightness(dir.file("a.DNG"));
        const std::optional<double> jpeg = jpeg_brightness(dir.file("a.JPG"));
        ASSERT_TRUE(raw && jpeg) << stops;
        EXPECT_NEAR(*raw, stops, 0.1);
        // The sun clips in the JPEG from about mid-grey up.
        if (stops < 0) {
            EXPECT_NEAR(*raw, *jpeg, 0.1) << stops;
        } else if (stops > 1) {
            EXPECT_GT(*raw - *jpeg, 0.3) << stops;
        }
    }
}

} // namespace
