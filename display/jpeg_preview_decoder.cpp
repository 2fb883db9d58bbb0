// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/jpeg_preview_decoder.h"

#include "jpeg/raw_decoder.h"

#include <algorithm>

namespace {

// Decodes into the image, which is left empty unless the decoding succeeded.
template <class Decode> auto decode_into(wxImage& out, Decode decode) {
    // Emptied first, so a decode that fails before it asks for pixels leaves no earlier picture in
    // the image.
    out = wxImage();
    // This lambda is the destination. Once the decoder knows the output size, it calls the lambda,
    // which allocates the image without clearing it and returns the image's RGB buffer. It returns
    // null if the allocation fails.
    const auto result = decode([&out](unsigned width, unsigned height) {
        return out.Create(int(width), int(height), false) ? out.GetData() : nullptr;
    });
    // decltype(result)::Decoded lets one template serve both JpegDecodeResult and RawDecodeResult,
    // since each has a Decoded value. Any other result throws away a partly written image.
    if (result != decltype(result)::Decoded)
        out = wxImage();
    return result;
}

} // namespace

JpegDecodeResult decode_jpeg_reduced(const wxString& fileName, const wxSize& minSize,
                                     wxImage& out) {
    // A null buffer means the name has no form in the file system's encoding. It is reported as
    // NotJpeg so that callers still try their other loaders.
    const wxCharBuffer path = fileName.fn_str();
    if (!path.data()) {
        out = wxImage();
        return JpegDecodeResult::NotJpeg;
    }
    return decode_into(out, [&](const RgbDestination& destination) {
        return decode_jpeg_scaled(path.data(), unsigned(minSize.x), unsigned(minSize.y),
                                  JpegFit::Fill, destination);
    });
}

RawDecodeResult decode_raw_reduced(const wxString& fileName, const wxSize& minSize, wxImage& out) {
    const wxCharBuffer path = fileName.fn_str();
    // A file is handed to LibRaw only when is_raw_file accepts its extension or its first bytes.
    // Any other file returns NotRaw, and the caller goes on to the JPEG decoder.
    if (!path.data() || !is_raw_file(path.data())) {
        out = wxImage();
        return RawDecodeResult::NotRaw;
    }
    return decode_into(out, [&](const RgbDestination& destination) {
        return decode_raw_scaled(path.data(), unsigned(minSize.x), unsigned(minSize.y),
                                 JpegFit::Fill, destination);
    });
}

JpegDecodeResult decode_jpeg_to_fit(const unsigned char* data, std::size_t size, const wxSize& area,
                                    wxImage& out) {
    // Contain rather than Fill, because the picture is shown fitted inside area rather than
    // covering it.
    return decode_into(out, [&](const RgbDestination& destination) {
        return decode_jpeg_in_memory(data, size, unsigned(area.x), unsigned(area.y),
                                     JpegFit::Contain, destination);
    });
}

wxSize fit_within(const wxSize& picture, const wxSize& area) {
    using Wide = long long;
    // A picture with a zero or negative side has no aspect, and using it would divide by zero.
    if (picture.x <= 0 || picture.y <= 0)
        return wxSize(1, 1);
    // The side that limits keeps the area's length exactly; the other is rounded.
    wxSize fitted = area;
    // Compares the two aspects by cross-multiplying in 64 bits, so large sizes cannot overflow
    // int. Adding half the divisor rounds to the nearest pixel. For example, with picture
    // 4000x3000 and area 640x640, 1,920,000 <= 2,560,000, so the width limits, and y = (1,920,000
    // + 2000) / 4000 = 480.
    if (Wide(area.x) * picture.y <= Wide(area.y) * picture.x)
        fitted.y = int((Wide(picture.y) * area.x + picture.x / 2) / picture.x);
    else
        fitted.x = int((Wide(picture.x) * area.y + picture.y / 2) / picture.y);
    // Very thin pictures or an empty area could round a side to 0, so each side is kept at least
    // 1.
    return wxSize(std::max(fitted.x, 1), std::max(fitted.y, 1));
}
