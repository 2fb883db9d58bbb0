// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "jpeg/jpeg_decoder.h"

#include <optional>
#include <string>

// Raw camera files through LibRaw, for display and for metering; free of the toolkit. Each call
// has a decoder of its own, so any thread may call these at once.

enum class RawDecodeResult {
    NotRaw, // neither named nor shaped as a raw file, or the file cannot be opened
    Failed, // damaged, truncated or of a kind LibRaw cannot read
    Decoded,
};

// Whether the file is a camera's raw file, by its extension (DNG, CR2, CR3, NEF, ARW, ORF, RAF,
// RW2, PEF and their kin) or by a signature only raw files have.
bool is_raw_file(const std::string& path);

// The picture for display, turned upright: the embedded preview when it reaches the target
// (as `fit` counts it), else the raw data developed at half size. The preview is decoded at
// the smallest DCT scale that still reaches the target, as decode_jpeg_scaled does.
RawDecodeResult decode_raw_scaled(const std::string& path, unsigned targetWidth,
                                  unsigned targetHeight, JpegFit fit,
                                  const RgbDestination& destination);

// How far below the sensor's full scale the camera's JPEG puts its white, which the raw reading
// adds back so that the same target gives the same picture whichever file is metered; the
// half-size development puts its white there too. Measured on the simulated camera's raw and
// JPEG pairs of a landscape from -4 to -1 stops, where its JPEG clips nothing: the JPEG reads
// 2.006 to 2.013 EV above the raw data alone.
constexpr double kRawMeterOffsetEv = 2.0;

// How bright the raw data is, in EV from mid-grey, as picture_brightness reads a JPEG: log2 of
// the mean linear luminance over 0.18, the values taken between LibRaw's black and white levels
// and balanced as shot, plus kRawMeterOffsetEv. Highlights the JPEG clips still count in full.
// None for a file LibRaw cannot unpack.
std::optional<double> raw_brightness(const std::string& path);
