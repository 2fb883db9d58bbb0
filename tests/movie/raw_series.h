// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

// A night series shot raw, as the simulated camera makes its DNGs, for the sidecar tests.
struct RawSeries {
    std::vector<std::string> raws;  // IMG_1001.DNG... in the folder
    std::vector<std::string> jpegs; // the JPEG of each pair, or none
    std::vector<double> stops;      // how each frame was exposed, in EV from mid-grey
};

// The scene darkens 0.03 EV a frame and the ramp answers with a third of a stop every eleventh
// frame, while the sky flickers by up to 0.08 EV: the steps a raw developer would see.
RawSeries write_raw_series(const std::string& dir, int frames, bool pairs);

// The exposure correction of a sidecar Vantlow wrote, read through exiv2; none for any other.
std::optional<double> vantlow_sidecar_exposure(const std::string& path);

// The largest change between neighbours that both have a value (not NaN).
double largest_step(const std::vector<double>& values);
