// SPDX-License-Identifier: GPL-3.0-or-later
// A series shot raw with Sidecars=xmp, in the real window on the simulated camera: each raw
// file has its sidecar and the record its correction, and the end of the series settles them.
#include "series/series_window.h"

#include "app/series_options_store.h"
#include "app/series_page.h"
#include "capture/light_meter.h"
#include "jpeg/raw_decoder.h"
#include "movie/raw_series.h"
#include "movie/series_sidecars.h"
#include "movie/xmp_sidecar.h"
#include "record/series_record.h"

#include <gtest/gtest.h>

namespace {

TEST(SeriesSidecars, EachRawFileHasItsSidecarSettledAtTheEnd) {
    SeriesWindow w("picture scene 9\nfiles raw");
    SeriesOptions options;
    options.sidecars = Sidecars::Xmp;
    set_window_series_options(options);
    w.settings("0", "0", "12");
    click(startButton);
    ASSERT_TRUE(series_ended(60000));
    set_window_series_options(SeriesOptions());

    const std::string record = newest_series_record(w.pictures.path());
    const SeriesRecord rows = read_series_record(record);
    ASSERT_EQ(rows.rows.size(), 12u);
    std::vector<double> settled;
    for (const SeriesRecordRow& row : rows.rows) {
        SCOPED_TRACE(row.file);
        ASSERT_TRUE(is_raw_file(row.file));
        EXPECT_TRUE(row.field(record_column::correctionEv));
        settled.push_back(
            vantlow_sidecar_exposure(sidecar_path(w.pictures.file(row.file))).value_or(NAN));
        EXPECT_FALSE(std::isnan(settled.back()));
    }
    // Written again from the finished series, every sidecar stays as the series left it.
    SeriesSidecars again(picture_file_brightness, nullptr);
    EXPECT_EQ(again.settle_record(record), "");
    EXPECT_EQ(again.written(), 12);
    for (std::size_t i = 0; i < rows.rows.size(); ++i)
        EXPECT_EQ(vantlow_sidecar_exposure(sidecar_path(w.pictures.file(rows.rows[i].file))),
                  settled[i])
            << rows.rows[i].file;
}

} // namespace
