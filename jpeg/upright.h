// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Turning RGB pictures as their EXIF orientation (1 to 8) says.

// Whether the orientation swaps width and height (5 to 8).
bool turns_sideways(int orientation);

// Writes the w x h picture `rgb` (rows packed tight) into `out` upright: out is h x w when the
// orientation turns it sideways, else w x h. Unknown orientations copy as they are.
void turn_upright(const unsigned char* rgb, unsigned w, unsigned h, int orientation,
                  unsigned char* out);
