// SPDX-License-Identifier: GPL-3.0-or-later
#include "jpeg/raw_decoder.h"

#include "jpeg/upright.h"

#include <libexif/exif-data.h>
#include <libraw/libraw.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

namespace {

// LibRaw would print data errors of damaged files on stderr.
const unsigned kQuiet = LIBRAW_OPIONS_NO_MEMERR_CALLBACK | LIBRAW_OPIONS_NO_DATAERR_CALLBACK;

// Each call builds its own LibRaw with the quiet options. The result is null when LibRaw cannot
// open the file.
std::unique_ptr<LibRaw> open_raw(const std::string& path) {
    auto raw = std::make_unique<LibRaw>(kQuiet);
    if (raw->open_file(path.c_str()) != LIBRAW_SUCCESS)
        return nullptr;
    return raw;
}

bool has_raw_extension(const std::string& path) {
    static const char* const extensions[] = {
        "dng", "cr2", "cr3", "crw", "nef", "nrw", "arw", "srf", "sr2", "orf", "raf", "rw2",
        "rwl", "pef", "iiq", "3fr", "erf", "mef", "mos", "mrw", "x3f", "srw", "kdc", "dcr"};
    // The extension is taken after the last dot, unless a slash follows that dot, which means the
    // dot belongs to a folder name. Case is ignored, so "IMG.CR2" matches "cr2".
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
        return false;
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return std::find_if(std::begin(extensions), std::end(extensions), [&](const char* known) {
               return extension == known;
           }) != std::end(extensions);
}

bool has_raw_signature(const std::string& path) {
    std::array<char, 16> head{};
    std::ifstream file(path, std::ios::binary);
    // A file shorter than 16 bytes fails the read and is not treated as raw by signature.
    if (!file.read(head.data(), head.size()))
        return false;
    const std::string bytes(head.data(), head.size());
    return bytes.compare(0, 8, "FUJIFILM") == 0 ||                                 // RAF
           bytes.compare(4, 8, "ftypcrx ") == 0 ||                                 // CR3
           bytes.compare(0, 4, "IIRO") == 0 || bytes.compare(0, 4, "IIRS") == 0 || // ORF
           bytes.compare(0, 4, std::string("IIU\0", 4)) == 0 ||                    // RW2
           (bytes.compare(0, 4, std::string("II*\0", 4)) == 0 && bytes.compare(8, 2, "CR") == 0);
}

// LibRaw's flip, as dcraw counts it, to EXIF's orientation.
int orientation_of_flip(int flip) {
    static const int exif[8] = {1, 2, 4, 3, 5, 8, 6, 7};
    // Indexes flip 0 to 7 into EXIF orientations; flip 5, for example, gives 8. Values outside
    // that range give 1, upright.
    return flip >= 0 && flip < 8 ? exif[flip] : 1;
}

// The preview's own EXIF orientation, or 0 when it has none.
int jpeg_orientation(const unsigned char* data, size_t size) {
    ExifData* exif = exif_data_new_from_data(data, static_cast<unsigned int>(size));
    if (!exif)
        return 0;
    int orientation = 0;
    if (ExifEntry* entry = exif_data_get_entry(exif, EXIF_TAG_ORIENTATION))
        orientation = exif_get_short(entry->data, exif_data_get_byte_order(exif));
    exif_data_unref(exif);
    // Values outside 1 to 8 count as absent, so the caller falls back to LibRaw's flip.
    return orientation >= 1 && orientation <= 8 ? orientation : 0;
}

bool reaches(unsigned width, unsigned height, unsigned targetWidth, unsigned targetHeight,
             JpegFit fit) {
    // Fill needs both sides to reach the target, while any other fit needs only one. For a 640x480
    // target, a 1620x1080 preview reaches under Fill, but a 600x1080 one does not.
    if (fit == JpegFit::Fill)
        return width >= targetWidth && height >= targetHeight;
    return width >= targetWidth || height >= targetHeight;
}

// Decodes the preview for a target given upright, and turns it upright.
JpegDecodeResult decode_preview(const libraw_thumbnail_t& thumb, int flip, unsigned targetWidth,
                                unsigned targetHeight, JpegFit fit,
                                const RgbDestination& destination) {
    const auto* data = reinterpret_cast<const unsigned char*>(thumb.thumb);
    const size_t size = thumb.tlength;
    // An orientation recorded in the preview's own EXIF takes precedence over LibRaw's flip.
    int orientation = jpeg_orientation(data, size);
    if (!orientation)
        orientation = orientation_of_flip(flip);
    if (orientation == 1)
        return decode_jpeg_in_memory(data, size, targetWidth, targetHeight, fit, destination);
    // The target is given upright, but the preview is decoded as stored. So for a sideways
    // picture, a 640x480 target becomes 480x640.
    if (turns_sideways(orientation))
        std::swap(targetWidth, targetHeight);
    // The picture is decoded into a buffer of its own, because the destination must be asked for
    // the upright size, which differs when the picture turns sideways.
    std::vector<unsigned char> stored;
    unsigned width = 0, height = 0;
    const JpegDecodeResult result = decode_jpeg_in_memory(
        data, size, targetWidth, targetHeight, fit, [&](unsigned w, unsigned h) {
            width = w;
            height = h;
            stored.resize(3 * static_cast<size_t>(w) * h);
            return stored.data();
        });
    if (result != JpegDecodeResult::Decoded)
        return result;
    const bool sideways = turns_sideways(orientation);
    unsigned char* out = destination(sideways ? height : width, sideways ? width : height);
    if (!out)
        return JpegDecodeResult::Failed;
    turn_upright(stored.data(), width, height, orientation, out);
    return JpegDecodeResult::Decoded;
}

struct ImageFree {
    void operator()(libraw_processed_image_t* image) const { LibRaw::dcraw_clear_mem(image); }
};

// The raw data developed at half size; LibRaw turns it upright itself.
RawDecodeResult decode_half(LibRaw& raw, const RgbDestination& destination) {
    // Half size and the as-shot white balance keep development quick. output_bps 8 matches the
    // 3-bytes-per-pixel copy below.
    raw.imgdata.params.half_size = 1;
    raw.imgdata.params.use_camera_wb = 1;
    raw.imgdata.params.output_bps = 8;
    // The camera's JPEG white, where the meter's offset puts it, rather than LibRaw's guess.
    raw.imgdata.params.no_auto_bright = 1;
    // With kRawMeterOffsetEv at 2, the brightness factor is 4: two stops up, and no automatic
    // brightening.
    raw.imgdata.params.bright = static_cast<float>(std::exp2(kRawMeterOffsetEv));
    // sRGB's curve, as the camera's own JPEGs have it.
    raw.imgdata.params.gamm[0] = 1 / 2.4;
    raw.imgdata.params.gamm[1] = 12.92;
    if (raw.unpack() != LIBRAW_SUCCESS || raw.dcraw_process() != LIBRAW_SUCCESS)
        return RawDecodeResult::Failed;
    int error = 0;
    const std::unique_ptr<libraw_processed_image_t, ImageFree> image(
        raw.dcraw_make_mem_image(&error));
    // The memcpy assumes packed 8-bit RGB, so any other layout is refused.
    if (!image || image->type != LIBRAW_IMAGE_BITMAP || image->colors != 3 || image->bits != 8)
        return RawDecodeResult::Failed;
    unsigned char* out = destination(image->width, image->height);
    if (!out)
        return RawDecodeResult::Failed;
    std::memcpy(out, image->data, 3 * static_cast<size_t>(image->width) * image->height);
    return RawDecodeResult::Decoded;
}

// The black level of one photosite: the overall one, its colour's, and its place in the
// repeating pattern DNG's BlackLevel may give.
unsigned black_at(const libraw_colordata_t& color, int c, int row, int col) {
    unsigned black = color.black + color.cblack[c];
    const unsigned rows = color.cblack[4], cols = color.cblack[5];
    // Entries 4 and 5 give the pattern's rows and columns, and the pattern itself starts at entry
    // 6. The pattern is used only when it fits in the array. For a 2x2 pattern, row 3 and column 4
    // read entry 6 + 1*2 + 0 = 8.
    if (rows && cols && rows * cols <= LIBRAW_CBLACK_SIZE - 6)
        black += color.cblack[6 + (row % rows) * cols + col % cols];
    return black;
}

// The as-shot white balance, relative to green, so that a grey reads alike in every channel.
std::array<double, 4> balance_of(const libraw_colordata_t& color) {
    // The camera's multipliers are used when the first two are positive; otherwise the preset ones
    // are. balance[3] copies green, since colour 3 is the second green.
    const float* mul = color.cam_mul[0] > 0 && color.cam_mul[1] > 0 ? color.cam_mul : color.pre_mul;
    std::array<double, 4> balance{1, 1, 1, 1};
    if (mul[1] > 0)
        for (int c = 0; c < 3; ++c)
            balance[c] = mul[c] > 0 ? mul[c] / mul[1] : 1;
    balance[3] = balance[1];
    return balance;
}

} // namespace

std::optional<double> raw_brightness(const std::string& path) {
    const std::unique_ptr<LibRaw> raw = open_raw(path);
    if (!raw || raw->unpack() != LIBRAW_SUCCESS || !raw->imgdata.rawdata.raw_image)
        return std::nullopt;
    const libraw_image_sizes_t& sizes = raw->imgdata.sizes;
    const libraw_colordata_t& color = raw->imgdata.color;
    // raw_pitch is in bytes, while the pointer steps in 16-bit samples.
    const size_t pitch = sizes.raw_pitch / sizeof(unsigned short);
    double sum[4] = {}, black[4] = {};
    long count[4] = {};
    for (int row = 0; row < sizes.height; ++row) {
        const unsigned short* line =
            raw->imgdata.rawdata.raw_image + (row + sizes.top_margin) * pitch + sizes.left_margin;
        for (int col = 0; col < sizes.width; ++col) {
            // Colour 3 is the second green of the pattern; the mask keeps the index within the
            // four sums.
            const int c = raw->COLOR(row, col) & 3;
            const unsigned level = black_at(color, c, row, col);
            sum[c] += line[col];
            black[c] += level;
            ++count[c];
        }
    }
    const std::array<double, 4> balance = balance_of(color);
    double channel[4] = {};
    for (int c = 0; c < 4; ++c)
        if (count[c]) {
            const double dark = black[c] / count[c];
            // Each channel's mean is placed between its average black level and the white level,
            // scaled so that 0 is black and 1 is white, then balanced.
            channel[c] = balance[c] * (sum[c] / count[c] - dark) / (color.maximum - dark);
        }
    // When the pattern has a second green, the two greens are averaged, weighted by how many sites
    // each has.
    const double green =
        count[3] ? (channel[1] * count[1] + channel[3] * count[3]) / (count[1] + count[3])
                 : channel[1];
    const double luminance = 0.2126 * channel[0] + 0.7152 * green + 0.0722 * channel[2];
    // As the JPEG meter, a black frame reads as the darkest level, not as no light at all.
    const double floor = 1.0 / std::max(1u, color.maximum);
    // For a linear luminance of 0.045: log2(0.045 / 0.18) = -2, plus the 2 EV offset, reads 0 EV.
    return std::log2(std::max(luminance, floor) / 0.18) + kRawMeterOffsetEv;
}

bool is_raw_file(const std::string& path) {
    return has_raw_extension(path) || has_raw_signature(path);
}

RawDecodeResult decode_raw_scaled(const std::string& path, unsigned targetWidth,
                                  unsigned targetHeight, JpegFit fit,
                                  const RgbDestination& destination) {
    // A file that cannot be opened is reported as NotRaw, as the header states.
    if (!std::ifstream(path, std::ios::binary))
        return RawDecodeResult::NotRaw;
    const std::unique_ptr<LibRaw> raw = open_raw(path);
    if (!raw)
        return is_raw_file(path) ? RawDecodeResult::Failed : RawDecodeResult::NotRaw;
    const int flip = raw->imgdata.sizes.flip;
    const libraw_thumbnail_t& thumb = raw->imgdata.thumbnail;
    if (raw->unpack_thumb() == LIBRAW_SUCCESS && thumb.tformat == LIBRAW_THUMBNAIL_JPEG) {
        // The preview's size is compared upright, using LibRaw's flip only; decode_preview may
        // still prefer the preview's EXIF orientation.
        const bool sideways = turns_sideways(orientation_of_flip(flip));
        const unsigned width = sideways ? thumb.theight : thumb.twidth;
        const unsigned height = sideways ? thumb.twidth : thumb.theight;
        // A preview of unknown size is tried: the decoder says how big it is.
        if ((width == 0 || reaches(width, height, targetWidth, targetHeight, fit)) &&
            decode_preview(thumb, flip, targetWidth, targetHeight, fit, destination) ==
                JpegDecodeResult::Decoded)
            return RawDecodeResult::Decoded;
    }
    // Reached when there is no JPEG preview, when the preview is too small, or when decoding it
    // fails.
    return decode_half(*raw, destination);
}
