// SPDX-License-Identifier: GPL-3.0-or-later
#include "movie/xmp_sidecar.h"

#include <exiv2/exiv2.hpp>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <mutex>

namespace {

// Our own sidecars are told from others by this.
const char creatorKey[] = "Xmp.xmp.CreatorTool";
const char creator[] = "Vantlow";
const char exposureKey[] = "Xmp.crs.Exposure2012";

// The XMP toolkit is safe on several threads only once it has been set up on one.
void set_up_exiv2() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
    });
}

// The properties of a sidecar Vantlow wrote; false for any other file, readable or not.
bool read_own(const std::string& path, Exiv2::XmpData* xmp) {
    try {
        auto image = Exiv2::ImageFactory::open(path);
        image->readMetadata();
        const Exiv2::XmpData& held = image->xmpData();
        const auto tool = held.findKey(Exiv2::XmpKey(creatorKey));
        if (tool == held.end() || tool->toString() != creator)
            return false;
        *xmp = held;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

std::string correction_text(double ev) {
    char text[32];
    std::snprintf(text, sizeof text, "%+.2f", ev);
    return text;
}

std::string sidecar_path(const std::string& rawFile) {
    return std::filesystem::path(rawFile).replace_extension(".xmp").string();
}

SidecarWrite write_sidecar(const std::string& path, double correctionEv, std::string* error) {
    set_up_exiv2();
    Exiv2::XmpData xmp;
    std::error_code ignored;
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ignored)) &&
        !read_own(path, &xmp))
        return SidecarWrite::Foreign;
    try {
        xmp[creatorKey] = creator;
        xmp[exposureKey] = correction_text(correctionEv);
        auto image = Exiv2::ImageFactory::create(Exiv2::ImageType::xmp, path);
        image->setXmpData(xmp);
        image->writeMetadata();
        return SidecarWrite::Written;
    } catch (const std::exception& failure) {
        *error = failure.what();
        return SidecarWrite::Failed;
    }
}
