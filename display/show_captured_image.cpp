// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/display.h"
#include "display/jpeg_preview_decoder.h"

#include <iostream>
#include <wx/log.h>

// Every preview is scaled to exactly this size. It is also the minimum passed to the reduced
// decoders, so the DCT scale they choose still covers it before the final Scale.
const wxSize previewSize(640, 480);
const wxSize thumbnailSize(90, 60);
// The thumbnail strip never holds more than this; show_preview_images drops the oldest once it is
// passed.
const std::size_t maxThumbnails = 48;

wxBitmap previewBitmap;
std::vector<wxBitmap> thumbnails;

namespace {

// A picture that cannot be shown is reported on the console only: the toolkit would also raise
// a message box, one per frame of an unattended series.
bool load_any_format(const wxString& fileName, wxImage& image) {
    // While this object lives, wx log messages are suppressed, so a failed load shows no dialog.
    wxLogNull quiet;
    return image.LoadFile(fileName, wxBITMAP_TYPE_ANY, -1);
}

} // namespace

// Tries the raw decoder first, but only when showRaw is set. Next comes the reduced JPEG decoder,
// and last whatever format wx can load.
bool decode_preview_images(const wxString& fileName, PreviewImages* images, bool showRaw) {
    wxImage image;
    if (showRaw) {
        switch (decode_raw_reduced(fileName, previewSize, image)) {
        case RawDecodeResult::Decoded:
            *images = scale_for_preview(image);
            return true;
        // A file recognised as raw that fails to decode is not retried by the JPEG decoder or the
        // wx loaders.
        case RawDecodeResult::Failed:
            return false;
        case RawDecodeResult::NotRaw:
            break;
        }
    }
    switch (decode_jpeg_reduced(fileName, previewSize, image)) {
    case JpegDecodeResult::Decoded:
        break;
    // A file that is not JPEG, or is a JPEG the decoder cannot handle, goes to the wx loaders. If
    // they fail too, control falls through to Failed.
    case JpegDecodeResult::NotJpeg:
    case JpegDecodeResult::Unsupported:
        if (load_any_format(fileName, image))
            break;
        [[fallthrough]];
    case JpegDecodeResult::Failed:
        return false;
    }
    *images = scale_for_preview(image);
    return true;
}

bool load_preview_images(const wxString& fileName, PreviewImages* images, bool showRaw) {
    if (decode_preview_images(fileName, images, showRaw))
        return true;
    // Loading failures are reported only here, on standard output.
    std::cout << "Couldn't load image." << std::endl;
    return false;
}

PreviewImages scale_for_preview(const wxImage& picture) {
    // The thumbnail comes from the stretched preview, so both show the same distortion.
    PreviewImages images;
    // Scaled to exactly 640x480 whatever its aspect, so a picture of any other aspect is
    // stretched.
    images.preview = picture.Scale(previewSize.x, previewSize.y, wxIMAGE_QUALITY_NORMAL);
    images.thumbnail =
        images.preview.Scale(thumbnailSize.x, thumbnailSize.y, wxIMAGE_QUALITY_NORMAL);
    return images;
}

void show_preview_images(const PreviewImages& images) {
    previewBitmap = wxBitmap(images.preview);
    thumbnails.emplace_back(images.thumbnail);
    // The newest thumbnail is at the back, so removing from the front drops the oldest and keeps
    // the count at maxThumbnails.
    if (thumbnails.size() > maxThumbnails)
        thumbnails.erase(thumbnails.begin());
}

void show_captured_image(const wxString& fileName) {
    PreviewImages images;
    if (load_preview_images(fileName, &images))
        show_preview_images(images);
}
