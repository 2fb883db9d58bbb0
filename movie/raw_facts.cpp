// SPDX-License-Identifier: GPL-3.0-or-later
#include "movie/raw_facts.h"

#include <libraw/libraw.h>

#include <memory>

bool read_raw_facts(const std::string& path, RawFacts* facts) {
    // Quiet: LibRaw would print the errors of damaged files.
    const auto raw = std::make_unique<LibRaw>(LIBRAW_OPIONS_NO_MEMERR_CALLBACK |
                                              LIBRAW_OPIONS_NO_DATAERR_CALLBACK);
    if (raw->open_file(path.c_str()) != LIBRAW_SUCCESS)
        return false;
    const libraw_image_sizes_t& sizes = raw->imgdata.sizes;
    if (sizes.width == 0 || sizes.height == 0)
        return false;
    // dcraw's flip: bit 2 swaps the sides.
    const bool sideways = sizes.flip & 4;
    facts->width = sideways ? sizes.height : sizes.width;
    facts->height = sideways ? sizes.width : sizes.height;
    // LibRaw reads the camera's local time as this computer's, as the JPEGs' EXIF is read.
    if (raw->imgdata.other.timestamp > 0)
        facts->captured = double(raw->imgdata.other.timestamp);
    else
        facts->captured.reset();
    return true;
}
