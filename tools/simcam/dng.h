// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

namespace simcam {

// A raw picture as a body writes it: the sensor's linear light under an RGGB filter mosaic,
// and a JPEG preview beside it for viewers that cannot develop raw data.
struct DngPicture {
    int width = 0;
    int height = 0;
    // Fills row y with width linear RGB triples, 1.0 where the camera's JPEG clips; values
    // above it are kept up to the sensor's own full scale.
    std::function<void(int y, float* rgb)> linear_row;
    std::string preview_jpeg;
    int preview_width = 0;
    int preview_height = 0;
    // As EXIF counts it: 1 upright, 6 when the body was turned a quarter clockwise.
    int orientation = 1;
};

// The sensor's levels: where no light and full scale sit, and where the JPEG's white falls,
// which leaves two stops of headroom above it.
constexpr int kDngBlack = 256;
constexpr int kDngWhite = 16383;
constexpr double kDngJpegWhite = (kDngWhite - kDngBlack) / 4.0;

// The DNG file: the preview in IFD0 and the mosaic in its SubIFD. Empty when libtiff fails.
std::string write_dng(const DngPicture& picture);

} // namespace simcam
