// SPDX-License-Identifier: GPL-3.0-or-later
#include "dng.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace simcam {
namespace {

// A file in memory that libtiff writes and reads back (it reads while it writes directories).
struct MemoryFile {
    // The whole file grows here, and write_dng returns it once libtiff has closed.
    std::string bytes;
    // The current read/write position. It can lie past the end of bytes after a seek.
    toff_t at = 0;
};

MemoryFile& file_of(thandle_t handle) {
    return *static_cast<MemoryFile*>(handle);
}

// Copies at most what lies between the position and the end. Past the end it copies nothing and
// returns 0, which libtiff takes as end of file.
tmsize_t read_bytes(thandle_t handle, void* data, tmsize_t size) {
    MemoryFile& file = file_of(handle);
    const toff_t left = file.at < file.bytes.size() ? file.bytes.size() - file.at : 0;
    const tmsize_t count = std::min<tmsize_t>(size, static_cast<tmsize_t>(left));
    std::memcpy(data, file.bytes.data() + file.at, static_cast<size_t>(count));
    file.at += static_cast<toff_t>(count);
    return count;
}

// A write past the end first grows the string, zero-filling any gap an earlier seek left. The
// position then moves to the end of the written span.
tmsize_t write_bytes(thandle_t handle, void* data, tmsize_t size) {
    MemoryFile& file = file_of(handle);
    const size_t end = file.at + static_cast<size_t>(size);
    if (file.bytes.size() < end)
        file.bytes.resize(end);
    std::memcpy(&file.bytes[file.at], data, static_cast<size_t>(size));
    file.at = end;
    return size;
}

// SEEK_SET keeps offset as given, while SEEK_CUR and SEEK_END add the position or the size. The
// new position is returned.
toff_t seek_to(thandle_t handle, toff_t offset, int whence) {
    MemoryFile& file = file_of(handle);
    if (whence == SEEK_CUR)
        offset += file.at;
    else if (whence == SEEK_END)
        offset += file.bytes.size();
    return file.at = offset;
}

// Nothing to release, since the MemoryFile lives in write_dng's stack frame.
int close_file(thandle_t) {
    return 0;
}

toff_t size_of(thandle_t handle) {
    return file_of(handle).bytes.size();
}

// Tags every IFD of the file shares.
void set_common(TIFF* tiff, uint32_t subfile, int width, int height) {
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, subfile);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Rows per strip equal to the height make each image a single strip. So strip 0 is the whole
    // image, both for the raw JPEG and for the scanlines.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(height));
}

// IFD0: the JPEG stream as it is, one strip, and the tags that make the file a DNG. The
// camera's colours are linear sRGB, so its matrix from XYZ is sRGB's own (D65).
bool write_preview(TIFF* tiff, const DngPicture& picture) {
    static const uint8_t version[4] = {1, 4, 0, 0};
    static const float xyz_to_camera[9] = {3.2406f, -1.5372f, -0.4986f, -0.9689f, 1.8758f,
                                           0.0415f, 0.0557f,  -0.2040f, 1.0570f};
    static const float neutral[3] = {1, 1, 1};
    // A placeholder offset that libtiff fills with the next directory written. So write_mosaic
    // must follow this call for the mosaic to become the SubIFD.
    uint64_t sub_ifds[1] = {0};
    set_common(tiff, FILETYPE_REDUCEDIMAGE, picture.preview_width, picture.preview_height);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, static_cast<uint16_t>(picture.orientation));
    TIFFSetField(tiff, TIFFTAG_MAKE, "Simcam");
    TIFFSetField(tiff, TIFFTAG_MODEL, "Simulated Camera");
    TIFFSetField(tiff, TIFFTAG_DNGVERSION, version);
    TIFFSetField(tiff, TIFFTAG_UNIQUECAMERAMODEL, "Simcam Simulated Camera");
    TIFFSetField(tiff, TIFFTAG_COLORMATRIX1, 9, xyz_to_camera);
    TIFFSetField(tiff, TIFFTAG_CALIBRATIONILLUMINANT1, 21);
    TIFFSetField(tiff, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
    TIFFSetField(tiff, TIFFTAG_SUBIFD, 1, sub_ifds);
    // Copied because TIFFWriteRawStrip takes a non-const buffer.
    std::string jpeg = picture.preview_jpeg;
    return TIFFWriteRawStrip(tiff, 0, jpeg.data(), static_cast<tmsize_t>(jpeg.size())) >= 0 &&
           TIFFWriteDirectory(tiff);
}

// Maps linear light onto the sensor's scale. For example, 0 lands on black (256), 1.0 on 256 +
// 4031.75, rounded to 4288, and 4.0 on 16383. Brighter values clip to white and negatives to
// black.
uint16_t sensor_value(float linear) {
    const double value = kDngBlack + std::max(0.0f, linear) * kDngJpegWhite;
    return static_cast<uint16_t>(std::lround(std::min<double>(value, kDngWhite)));
}

// The SubIFD: each photosite keeps the one colour its filter passes, RGGB from the top left.
bool write_mosaic(TIFF* tiff, const DngPicture& picture) {
    static const uint16_t repeat[2] = {2, 2};
    static const uint8_t pattern[4] = {0, 1, 1, 2};
    const float black = kDngBlack;
    const uint32_t white = kDngWhite;
    set_common(tiff, 0, picture.width, picture.height);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, 32803); // CFA
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tiff, TIFFTAG_CFAREPEATPATTERNDIM, repeat);
    TIFFSetField(tiff, TIFFTAG_CFAPATTERN, 4, pattern);
    // These are the levels that sensor_value writes between, so a reader subtracts the same black
    // and scales by the same white.
    TIFFSetField(tiff, TIFFTAG_BLACKLEVEL, 1, &black);
    TIFFSetField(tiff, TIFFTAG_WHITELEVEL, 1, &white);
    // One row of linear triples and one of sensor samples, reused for every row.
    std::vector<float> rgb(3 * static_cast<size_t>(picture.width));
    std::vector<uint16_t> row(static_cast<size_t>(picture.width));
    for (int y = 0; y < picture.height; ++y) {
        picture.linear_row(y, rgb.data());
        for (int x = 0; x < picture.width; ++x)
            row[x] = sensor_value(rgb[3 * x + (y % 2) + (x % 2)]);
        if (TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) < 0)
            return false;
    }
    // Writing this directory also fills in the SubIFD entry reserved in IFD0.
    return TIFFWriteDirectory(tiff);
}

} // namespace

std::string write_dng(const DngPicture& picture) {
    MemoryFile file;
    // libtiff reaches file only through these callbacks.
    TIFF* tiff = TIFFClientOpen("simcam.dng", "w", &file, read_bytes, write_bytes, seek_to,
                                close_file, size_of, nullptr, nullptr);
    if (!tiff)
        return {};
    const bool written = write_preview(tiff, picture) && write_mosaic(tiff, picture);
    // Closing flushes what libtiff still holds, so the bytes are taken only after it.
    TIFFClose(tiff);
    // A failure in either directory yields an empty string.
    return written ? file.bytes : std::string();
}

} // namespace simcam
