// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "jpeg/jpeg_decoder.h"
#include "movie/movie_source.h"

#include <vector>

struct AVFrame;
struct SwsContext;

// Where a picture goes in a frame: scaled to fit, never stretched, centred, with black bars.
// Offsets and sizes are even, as the halved colour planes of yuv420p need.
struct FrameArea {
    int x, y, width, height;
};
FrameArea fit_area(unsigned uprightWidth, unsigned uprightHeight, int frameWidth, int frameHeight);
// Where a picture goes to fill the frame: scaled to cover it, never stretched, centred, its
// edges past the frame's (x and y at most 0).
FrameArea cover_area(unsigned uprightWidth, unsigned uprightHeight, int frameWidth,
                     int frameHeight);

// The picture's size once turned upright as its EXIF orientation says.
void upright_size(const MoviePicture& picture, unsigned* width, unsigned* height);

// The part of the frame the picture shows in: all of it when it fills the frame, else the area
// between the bars.
FrameArea shown_area(const MoviePicture& picture, int frameWidth, int frameHeight, bool fill);

// One decoding thread's buffers and scalers, kept from picture to picture so that big buffers
// are not made again for each.
struct PictureScratch {
    std::vector<unsigned char> decoded[3]; // the JPEG's planes, or RGB in the first
    std::vector<unsigned char> scaled;     // scaled, before it goes into the frame
    SwsContext* scaler = nullptr;

    PictureScratch() = default;
    ~PictureScratch();
    PictureScratch(const PictureScratch&) = delete;
    PictureScratch& operator=(const PictureScratch&) = delete;
};

// A yuv420p frame of the movie's size, or null when there is no memory for it.
AVFrame* alloc_movie_frame(int width, int height);

// The picture, or the first of its stand-ins, that decodes, tried at the smallest scale so that
// it costs little; null when none does.
const MoviePicture* decoding_picture(const MoviePicture& picture, PictureScratch& scratch);

// Paints the picture into the frame, fitted between bars or, with `fill`, its centre cropped to
// the frame's shape; decoded at the smallest DCT scale that still covers its area (a raw file:
// its embedded preview when that covers it, else developed at half size), in BT.601
// limited-range colours. Unless the result is Decoded, the frame holds nothing to show.
JpegDecodeResult picture_to_frame(const MoviePicture& picture, PictureScratch& scratch,
                                  AVFrame* frame, bool fill = false);
// As picture_to_frame, trying the picture's stand-ins in turn when it does not decode: the one
// painted, or null when none decodes.
const MoviePicture* capture_to_frame(const MoviePicture& picture, PictureScratch& scratch,
                                     AVFrame* frame, bool fill = false);
