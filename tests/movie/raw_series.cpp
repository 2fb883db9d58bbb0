// SPDX-License-Identifier: GPL-3.0-or-later
#include "movie/raw_series.h"

#include "picture.h"
#include "support/temp_dir.h"

#include <exiv2/exiv2.hpp>

#include <cmath>

// Frame i is exposed at -0.5 - 0.03*i + 0.33*(i/11) + 0.08*sin(2.4*i) EV, with i/11 an integer
// division. For example, i = 10 gives about -0.87 and i = 11 about -0.42, so the ramp's third of a
// stop lands as a jump of roughly 0.45 EV between those neighbours.
RawSeries write_raw_series(const std::string& dir, int frames, bool pairs) {
    simcam::PictureKind kind;
    kind.width = 240;
    kind.height = 160;
    kind.style = simcam::PictureStyle::Scene;
    kind.day_frames = 9;
    RawSeries series;
    for (int i = 0; i < frames; ++i) {
        const double stops = -0.5 - 0.03 * i + 0.33 * (i / 11) + 0.08 * std::sin(2.4 * i);
        const std::string name = dir + "/IMG_" + std::to_string(1001 + i);
        series.raws.push_back(name + ".DNG");
        // The path is pushed first and written through back(), so the list and the file on disk
        // always agree; frame 0 becomes IMG_1001.DNG.
        write_file(series.raws.back(), simcam::make_dng(5, kind, stops));
        // Without pairs the jpegs list stays empty, so its size is either 0 or frames.
        if (pairs) {
            series.jpegs.push_back(name + ".JPG");
            write_file(series.jpegs.back(), simcam::make_picture(5, kind, stops));
        }
        // The stops are kept in the same order as raws, so index i names the same frame in both
        // lists.
        series.stops.push_back(stops);
    }
    return series;
}

// Any exception, such as a missing file, a file that is not XMP, or an exposure stod cannot parse,
// reads as no value, the same as a foreign creator.
std::optional<double> vantlow_sidecar_exposure(const std::string& path) {
    try {
        auto image = Exiv2::ImageFactory::open(path);
        image->readMetadata();
        Exiv2::XmpData& xmp = image->xmpData();
        const auto tool = xmp.findKey(Exiv2::XmpKey("Xmp.xmp.CreatorTool"));
        const auto exposure = xmp.findKey(Exiv2::XmpKey("Xmp.crs.Exposure2012"));
        if (tool == xmp.end() || tool->toString() != "Vantlow" || exposure == xmp.end())
            return std::nullopt;
        return std::stod(exposure->toString());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Returns 0 for fewer than two values. For example, {0.1, NaN, 0.4, 0.2} has only one pair with
// both values, so it returns 0.2.
double largest_step(const std::vector<double>& values) {
    double largest = 0;
    for (std::size_t i = 1; i < values.size(); ++i)
        if (!std::isnan(values[i]) && !std::isnan(values[i - 1]))
            largest = std::max(largest, std::fabs(values[i] - values[i - 1]));
    return largest;
}
