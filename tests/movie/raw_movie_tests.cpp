// SPDX-License-Identifier: GPL-3.0-or-later
// Movies of raw pictures as the simulated camera makes them, alone and paired with JPEGs, read
// back with libavformat and libavcodec.
#include "movie/movie_reader.h"
#include "movie/movie_samples.h"

#include "display/jpeg_samples.h"
#include "movie/make_movie.h"
#include "movie/picture_frame.h"
#include "picture.h"
#include "record/series_record.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <vector>

namespace {

simcam::PictureKind digits_kind(int orientation = 1) {
    simcam::PictureKind kind;
    kind.width = 480;
    kind.height = 320;
    kind.orientation = orientation;
    return kind;
}

// Turned a quarter clockwise, as a viewer shows a picture whose orientation is 6.
RgbImage turned_right(const RgbImage& image) {
    RgbImage turned;
    turned.width = image.height;
    turned.height = image.width;
    turned.pixels.resize(image.pixels.size());
    for (int y = 0; y < turned.height; ++y)
        for (int x = 0; x < turned.width; ++x)
            std::copy_n(image.at(y, image.height - 1 - x), 3,
                        &turned.pixels[3 * (std::size_t(y) * turned.width + x)]);
    return turned;
}

// The colours of the JPEG that the camera makes of the same frame, upright.
std::vector<double> jpeg_colours(int frame, int orientation = 1) {
    std::optional<RgbImage> image = decode_jpeg(simcam::make_picture(frame, digits_kind()));
    const RgbImage upright = orientation == 6 ? turned_right(*image) : *image;
    return cell_colours(upright, 0, 0, upright.width, upright.height);
}

MovieResult make(const std::string& source, const std::string& output, int width, int height,
                 int deflicker = 0) {
    MovieRequest request;
    request.source = source;
    request.output = output;
    request.fps = 10;
    request.width = width;
    request.height = height;
    request.replace = true;
    request.deflicker = deflicker;
    std::atomic<bool> cancel{false};
    return make_movie(request, nullptr, cancel);
}

// What each picture of the movie should show: the frame number of the camera's picture and its
// orientation.
struct Shown {
    int frame;
    int orientation;
};

// Each frame shows the expected picture, where a picture of its shape goes, nearer to it than to
// any other the test made.
void expect_frames(const MovieOnDisk& movie, const std::vector<Shown>& expected,
                   const std::vector<int>& others = {}) {
    ASSERT_EQ(movie.frames.size(), expected.size());
    std::vector<std::vector<double>> candidates;
    for (const Shown& shown : expected)
        candidates.push_back(jpeg_colours(shown.frame, shown.orientation));
    for (int frame : others)
        candidates.push_back(jpeg_colours(frame));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const bool sideways = expected[i].orientation == 6;
        const FrameArea area =
            fit_area(sideways ? 320 : 480, sideways ? 480 : 320, movie.width, movie.height);
        const std::vector<double> colours =
            cell_colours(movie.frames[i], area.x, area.y, area.width, area.height);
        EXPECT_EQ(nearest(colours, candidates), int(i))
            << "frame " << i << " should show picture " << expected[i].frame;
        EXPECT_LT(colour_distance(colours, candidates[i]), 15.0) << "frame " << i;
    }
}

struct MovieSize {
    int width, height;
};

class RawFolder : public testing::TestWithParam<MovieSize> {};

// A folder of DNGs: one frame each, at the size asked for, upright; a cut-short one left out.
TEST_P(RawFolder, EachRawFileIsAFrameUprightAndADamagedOneIsLeftOut) {
    const MovieSize size = GetParam();
    TempDir work;
    const std::string pictures = work.file("pictures");
    std::filesystem::create_directory(pictures);
    const std::map<int, int> orientations = {{3, 6}};
    for (int frame = 1; frame <= 6; ++frame) {
        const std::string path = pictures + "/IMG_000" + std::to_string(frame) + ".DNG";
        const auto turned = orientations.find(frame);
        write_file(
            path, simcam::make_dng(frame,
                                   digits_kind(turned == orientations.end() ? 1 : turned->second)));
        set_file_time(path, 1700000000 + frame);
    }
    truncate_file(pictures + "/IMG_0005.DNG", 0.5);

    const MovieResult result = make(pictures, work.file("raw.mp4"), size.width, size.height);
    ASSERT_EQ(result.outcome, MovieOutcome::Made) << result.error;
    EXPECT_EQ(result.frames, 5);
    EXPECT_EQ(result.damaged, std::vector<std::string>{pictures + "/IMG_0005.DNG"});
    EXPECT_TRUE(result.notPictures.empty());
    const MovieOnDisk movie = read_movie(work.file("raw.mp4"));
    EXPECT_EQ(movie.width, size.width);
    EXPECT_EQ(movie.height, size.height);
    expect_frames(movie, {{1, 1}, {2, 1}, {3, 6}, {4, 1}, {6, 1}});
}

// The DNG's preview (300 x 200) covers the small movie's picture; the big one's is developed
// from the raw data at half size.
INSTANTIATE_TEST_SUITE_P(PreviewOrHalfSize, RawFolder,
                         testing::Values(MovieSize{320, 180}, MovieSize{960, 540}));

// A capture that left a raw file and a JPEG, in either order, is one frame: its JPEG, or its raw
// file where the JPEG is cut short. The raw files of pairs show other pictures than their JPEGs,
// to see which file a frame comes from. The same from the record and from its folder.
TEST(RawPairs, ACaptureIsOneFrameItsJpegUnlessDamaged) {
    TempDir work;
    const std::string pictures = work.file("pictures");
    std::filesystem::create_directory(pictures);
    struct File {
        int frame;
        std::string name;
        int shows;
    };
    const std::vector<File> files = {{1, "IMG_0001.DNG", 11}, {1, "IMG_0001.JPG", 1},
                                     {2, "IMG_0002.JPG", 2},  {2, "IMG_0002.DNG", 12},
                                     {3, "IMG_0003.DNG", 3},  {4, "IMG_0004.JPG", 14},
                                     {4, "IMG_0004.DNG", 4},  {5, "IMG_0005.JPG", 5}};
    const std::string record = series_record_begin(pictures, 1714557600, [](auto&) {});
    ASSERT_FALSE(record.empty());
    for (const File& file : files) {
        const std::string path = pictures + "/" + file.name;
        const bool raw = file.name.find(".DNG") != std::string::npos;
        write_file(path, raw ? simcam::make_dng(file.shows, digits_kind())
                             : simcam::make_picture(file.shows, digits_kind()));
        set_file_time(path, 1700000000 + file.frame);
        SeriesRecordRow row;
        row.frame = row.pass = file.frame;
        row.file = path;
        row.cameraName = file.name;
        series_record_add(row);
    }
    series_record_end();
    truncate_file(pictures + "/IMG_0004.JPG", 0.5);
    set_file_time(pictures + "/IMG_0004.JPG", 1700000004);

    for (const std::string& source : {record, pictures}) {
        const MovieResult result = make(source, work.file("pairs.mp4"), 320, 180);
        ASSERT_EQ(result.outcome, MovieOutcome::Made) << source << ": " << result.error;
        EXPECT_EQ(result.frames, 5) << source;
        EXPECT_TRUE(result.damaged.empty()) << source << ": the JPEG's raw file stood in";
        SCOPED_TRACE(source);
        expect_frames(read_movie(work.file("pairs.mp4")), {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}},
                      {11, 12, 14});
    }
}

// Raw pictures of one scene whose exposure flickers, developed from their raw data: deflicker
// evens them out as it does JPEGs.
TEST(RawDeflicker, AFlickeringRawSeriesComesOutEven) {
    TempDir work;
    const std::string pictures = work.file("pictures");
    std::filesystem::create_directory(pictures);
    simcam::PictureKind kind;
    kind.width = 320;
    kind.height = 240;
    kind.style = simcam::PictureStyle::Scene;
    kind.day_frames = 9;
    const std::vector<double> flicker = random_flicker(30, 0.3, 5);
    for (std::size_t i = 0; i < flicker.size(); ++i) {
        const std::string path = pictures + "/IMG_" + std::to_string(1000 + i) + ".DNG";
        write_file(path, simcam::make_dng(5, kind, -1 + flicker[i]));
        set_file_time(path, 1700000000 + long(i));
    }
    const std::string output = work.file("sky.mp4");
    ASSERT_EQ(make(pictures, output, 320, 180).outcome, MovieOutcome::Made);
    const std::vector<double> plain = mean_lumas(read_movie(output).frames);
    ASSERT_EQ(make(pictures, output, 320, 180, defaultDeflickerFrames).outcome, MovieOutcome::Made);
    const std::vector<double> evened = mean_lumas(read_movie(output).frames);
    ASSERT_EQ(plain.size(), flicker.size());
    ASSERT_EQ(evened.size(), flicker.size());
    EXPECT_GT(jitter(plain), 5.0) << "the pictures flicker";
    EXPECT_LT(jitter(evened), jitter(plain) / 5) << jitter(evened) << " against " << jitter(plain);
    EXPECT_LT(largest_difference(centred_log_means(plain, 14), centred_log_means(evened, 14)), 0.05)
        << "brought to the scene's own level";
}

} // namespace
