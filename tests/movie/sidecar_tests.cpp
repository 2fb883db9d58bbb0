// SPDX-License-Identifier: GPL-3.0-or-later
// Raw sidecars as a series writes them through its record: provisional as it goes, settled at
// its end, read back through exiv2 and applied to the frames' measured brightness.
#include "movie/raw_series.h"

#include "capture/light_meter.h"
#include "jpeg/raw_decoder.h"
#include "movie/series_sidecars.h"
#include "movie/xmp_sidecar.h"
#include "record/series_record.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>

#include <cmath>
#include <limits>

namespace {

// NaN marks a frame with no reading, such as a foreign sidecar; largest_step skips every pair that
// touches one.
const double none = std::numeric_limits<double>::quiet_NaN();

struct SidecarCase {
    const char* name;
    bool brightnessInRecord; // the series followed the light; else the raw files are measured
    bool pairs;              // raw + JPEG, the JPEG first on even frames
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const SidecarCase& c, std::ostream* out) {
    *out << c.name;
}

// Frame and pass are equal and captures are ten seconds apart. The camera name is the part after
// the last '/', or the whole string if there is none. A brightness column is added only when ev is
// given.
SeriesRecordRow written_row(int frame, const std::string& file, std::optional<double> ev) {
    SeriesRecordRow row;
    row.frame = row.pass = frame;
    row.captured = std::chrono::system_clock::from_time_t(1700000000 + frame * 10);
    row.file = file;
    row.cameraFolder = "/store_00010001/DCIM/100CANON";
    row.cameraName = file.substr(file.rfind('/') + 1);
    row.outcome = SeriesOutcome::Written;
    if (ev)
        row.extra = {{record_column::brightnessEv, std::to_string(*ev)}};
    return row;
}

// A sidecar another program left: one with its own creator, and one that is no XMP at all.
std::string foreign_sidecar(const std::string& path, bool xmp) {
    // The XMP one carries another creator tool, so the exposure check rejects it. Either way the
    // file's bytes are returned, so the test can prove they are left unchanged.
    if (xmp) {
        auto image = Exiv2::ImageFactory::create(Exiv2::ImageType::xmp, path);
        Exiv2::XmpData data;
        data["Xmp.xmp.CreatorTool"] = "darktable 4.2.1";
        data["Xmp.crs.Exposure2012"] = "+1.00";
        image->setXmpData(data);
        image->writeMetadata();
    } else {
        write_file(path, "edited by hand\n");
    }
    return read_file(path);
}

class SeriesSidecarsRun : public testing::TestWithParam<SidecarCase> {};

TEST_P(SeriesSidecarsRun, EvenOutTheStepsAsTheSeriesGoesAndSettleAtItsEnd) {
    const SidecarCase& c = GetParam();
    // Frames 3 and 4 get foreign sidecars before the series starts.
    const int frames = 40, foreignXmp = 3, foreignText = 4; // frames, from 0
    TempDir dir;
    const RawSeries series = write_raw_series(dir.path(), frames, c.pairs);
    const std::string foreignBytes[] = {
        foreign_sidecar(sidecar_path(series.raws[foreignXmp]), true),
        foreign_sidecar(sidecar_path(series.raws[foreignText]), false)};

    std::vector<std::string> lines;
    auto console = [&lines](const std::string& line) { lines.push_back(line); };
    // The correction column is always present. The brightness column goes in front of it only when
    // the series followed the light.
    std::vector<std::string> columns = {record_column::correctionEv};
    if (c.brightnessInRecord)
        columns.insert(columns.begin(), record_column::brightnessEv);
    const std::string record = series_record_begin(dir.path(), 1700000000, console, columns);
    ASSERT_FALSE(record.empty());
    series_sidecars_begin(picture_file_brightness, console);

    std::vector<double> provisional(frames, none);
    for (int i = 0; i < frames; ++i) {
        std::optional<double> ev;
        if (c.brightnessInRecord)
            ev = series.stops[i];
        // With pairs, even frames add the JPEG before the raw and odd frames add it after, so both
        // orders reach the sidecar logic.
        const bool jpegFirst = c.pairs && i % 2 == 0, jpegAfter = c.pairs && i % 2 == 1;
        if (jpegFirst)
            series_record_add(written_row(i + 1, series.jpegs[i], ev));
        series_record_add(written_row(i + 1, series.raws[i], ev));
        if (jpegAfter)
            series_record_add(written_row(i + 1, series.jpegs[i], ev));
        // A provisional sidecar must already exist once the raw's row is added, except for the two
        // foreign ones, which stay NaN.
        provisional[i] = vantlow_sidecar_exposure(sidecar_path(series.raws[i])).value_or(none);
        EXPECT_EQ(std::isnan(provisional[i]), i == foreignXmp || i == foreignText) << i;
    }
    series_record_end();
    std::vector<double> beforeSettling;
    for (const std::string& raw : series.raws)
        beforeSettling.push_back(vantlow_sidecar_exposure(sidecar_path(raw)).value_or(none));
    // End hands the sidecars over once; a second call returns null.
    const std::shared_ptr<SeriesSidecars> sidecars = series_sidecars_end();
    ASSERT_TRUE(sidecars);
    EXPECT_FALSE(series_sidecars_end()) << "taken once";
    sidecars->settle();

    std::vector<double> measured, corrected;
    std::vector<int> settledAtTheEnd;
    for (int i = 0; i < frames; ++i) {
        // Brightness comes from the recorded stops when the series followed the light, and is
        // measured from the DNG otherwise.
        measured.push_back(c.brightnessInRecord ? series.stops[i]
                                                : raw_brightness(series.raws[i]).value_or(none));
        const double settled =
            vantlow_sidecar_exposure(sidecar_path(series.raws[i])).value_or(none);
        // For the foreign frames the settled value is NaN, so the corrected value is NaN too and
        // is left out of the step check.
        corrected.push_back(measured.back() + settled);
        // A change of more than 0.005 EV between the provisional and the settled value counts as
        // settled at the end.
        if (std::fabs(settled - beforeSettling[i]) > 0.005)
            settledAtTheEnd.push_back(i);
    }
    EXPECT_GT(largest_step(measured), 0.25) << "the series has steps to even out";
    EXPECT_LE(largest_step(corrected), 0.05);
    // Frames settle as the series goes once their window is whole; the last ones, whose window
    // the end cuts short, only at the end.
    EXPECT_GE(settledAtTheEnd.size(), 3u);
    for (int i : settledAtTheEnd)
        EXPECT_GE(i, frames - 7) << "settled before the end";
    EXPECT_EQ(read_file(sidecar_path(series.raws[foreignXmp])), foreignBytes[0]);
    EXPECT_EQ(read_file(sidecar_path(series.raws[foreignText])), foreignBytes[1]);
    ASSERT_EQ(lines.size(), 1u) << "said once";
    EXPECT_EQ(lines[0], "The sidecar " + sidecar_path(series.raws[foreignXmp]) +
                            " was not written by Vantlow and is left as it is, as is any other "
                            "such.");

    // The record holds each raw file's correction as its sidecar first held it.
    const SeriesRecord back = read_series_record(record);
    ASSERT_EQ(back.rows.size(), std::size_t(c.pairs ? 2 * frames : frames));
    for (const SeriesRecordRow& row : back.rows) {
        const std::string* correction = row.field(record_column::correctionEv);
        // Exactly the raw files' rows carry a correction; JPEG rows never do.
        ASSERT_EQ(bool(correction), is_raw_file(row.file)) << row.file;
        // Frames are numbered from 1, so frame 1's provisional value is at index 0.
        const double first = provisional[std::size_t(row.frame - 1)];
        if (correction && !std::isnan(first)) {
            EXPECT_NEAR(std::stod(*correction), first, 1e-9) << row.file;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SeriesSidecarsRun,
                         testing::Values(SidecarCase{"FollowedTheLight", true, false},
                                         SidecarCase{"RawAndJpegMeasured", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
