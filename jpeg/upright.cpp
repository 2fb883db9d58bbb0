// SPDX-License-Identifier: GPL-3.0-or-later
#include "jpeg/upright.h"

#include <cstring>

// Orientations 1 to 4 only mirror or turn the picture half round, so its width and height stay as
// they are.
bool turns_sideways(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

void turn_upright(const unsigned char* rgb, unsigned w, unsigned h, int orientation,
                  unsigned char* out) {
    // When the picture turns sideways, each output row holds h pixels. For example, with w = 4, h
    // = 3 and orientation 6, out is 3 wide and 4 high.
    const unsigned outWidth = turns_sideways(orientation) ? h : w;
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            // Where the stored pixel (x, y) lands once the picture stands upright.
            unsigned tx = x, ty = y;
            switch (orientation) {
            case 2:
                tx = w - 1 - x;
                break;
            case 3:
                tx = w - 1 - x;
                ty = h - 1 - y;
                break;
            case 4:
                ty = h - 1 - y;
                break;
            case 5:
                tx = y;
                ty = x;
                break;
            case 6:
                // The stored pixel (x, y) goes to column h - 1 - y, row x. With w = 4 and h = 3,
                // the stored top left (0, 0) lands at (2, 0), the top right of the 3-wide output.
                tx = h - 1 - y;
                ty = x;
                break;
            case 7:
                tx = h - 1 - y;
                ty = w - 1 - x;
                break;
            case 8:
                tx = y;
                ty = w - 1 - x;
                break;
            // Orientation 1 and unknown values keep tx = x and ty = y. outWidth is w for them, so
            // this is a straight copy.
            default:
                break;
            }
            // Three bytes per pixel. The row index is widened to size_t before multiplying, so
            // large pictures do not wrap in unsigned arithmetic.
            std::memcpy(out + 3 * (static_cast<size_t>(ty) * outWidth + tx),
                        rgb + 3 * (static_cast<size_t>(y) * w + x), 3);
        }
}
