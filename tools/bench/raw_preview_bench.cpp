// SPDX-License-Identifier: GPL-3.0-or-later
// A raw file on disk to a 640 x 480 preview's RGB pixels, against the same scene's JPEG, side by
// side: the simulated camera's DNG and JPEG of one frame, read in turn so both see the same
// cache and load. Prints a Markdown table of the median times and their ratio (goal: raw at
// most 1.5 times the JPEG).
//
//   raw_preview_bench WORK-FOLDER [WIDTH HEIGHT [ROUNDS]]

#include "picture.h"

#include "jpeg/raw_decoder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double milliseconds_of(const std::function<bool()>& decode) {
    const Clock::time_point start = Clock::now();
    if (!decode()) {
        std::fprintf(stderr, "decoding failed\n");
        std::exit(1);
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s WORK-FOLDER [WIDTH HEIGHT [ROUNDS]]\n", argv[0]);
        return 2;
    }
    simcam::PictureKind kind;
    kind.width = argc > 2 ? std::atoi(argv[2]) : 6000;
    kind.height = argc > 2 ? std::atoi(argv[3]) : 4000;
    kind.style = simcam::PictureStyle::Scene;
    kind.day_frames = 9;
    // As large as a real body's files.
    kind.grain = 24;
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 15;
    const std::string raw = std::string(argv[1]) + "/IMG_0004.DNG";
    const std::string jpeg = std::string(argv[1]) + "/IMG_0004.JPG";
    write_file(raw, simcam::make_dng(4, kind, -0.5));
    write_file(jpeg, simcam::make_picture(4, kind, -0.5));

    std::vector<unsigned char> pixels;
    const RgbDestination destination = [&pixels](unsigned w, unsigned h) {
        pixels.resize(3 * static_cast<size_t>(w) * h);
        return pixels.data();
    };
    std::vector<double> raw_times, jpeg_times;
    for (int round = 0; round < rounds; ++round) {
        raw_times.push_back(milliseconds_of([&] {
            return decode_raw_scaled(raw, 640, 480, JpegFit::Fill, destination) ==
                   RawDecodeResult::Decoded;
        }));
        jpeg_times.push_back(milliseconds_of([&] {
            return decode_jpeg_scaled(jpeg, 640, 480, JpegFit::Fill, destination) ==
                   JpegDecodeResult::Decoded;
        }));
    }
    const double raw_ms = median(raw_times), jpeg_ms = median(jpeg_times);
    std::printf("| %d x %d, median of %d | raw (DNG) | JPEG | raw / JPEG |\n", kind.width,
                kind.height, rounds);
    std::printf("|---|---|---|---|\n");
    std::printf("| file to 640 x 480 preview RGB | %.1f ms | %.1f ms | %.2f (goal <= 1.5) |\n",
                raw_ms, jpeg_ms, raw_ms / jpeg_ms);
    return 0;
}
