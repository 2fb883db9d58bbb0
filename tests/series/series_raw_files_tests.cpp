// SPDX-License-Identifier: GPL-3.0-or-later
// A body that makes two files a capture, or a raw file alone: every file is downloaded, written,
// deleted and recorded with its frame, and the preview shows the pass's JPEG.
#include "series/series_window.h"

#include "app/series_options_store.h"
#include "app/series_page.h"
#include "capture/run_state.h"
#include "display/display.h"
#include "record/series_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <vector>

namespace {

// A file of the series: its name on the camera and the frame it belongs to.
struct File {
    // Name as the camera reports it. The test also expects the downloaded file to have this name
    // in the pictures directory, because `onDisk` is compared with these names.
    std::string name;
    // The frame the record row must carry. In LateJpeg a pass can report a file of an earlier
    // frame, so this can differ from the pass that brings the file.
    int frame;
};

// One run of the test: `label` names the instance, `scenario` scripts the simulated camera, and
// `showRaw` sets the ShowRaw option before Start.
struct FilesCase {
    const char* label;
    const char* scenario;
    bool showRaw;
    std::vector<std::vector<File>> passes; // each pass's files, in the order they are reported
    // Camera names that must never appear in a `file_delete` call, such as a JPEG still to come
    // when the series ends.
    std::vector<std::string> leftOnCard;
};

// Makes gtest print only the label when a parameter has to be shown, instead of dumping the
// struct's bytes.
void PrintTo(const FilesCase& c, std::ostream* out) {
    *out << c.label;
}

class RawFiles : public testing::TestWithParam<FilesCase> {};

// The match is case-sensitive and needs a name before the extension: "IMG_0001.DNG" is raw, while
// "x.dng" and ".DNG" alone are not.
bool is_raw(const std::string& name) {
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".DNG") == 0;
}

// The console lines of pass `number`, which writes and deletes each of its files.
std::string pass_lines(const SeriesWindow& w, const std::vector<File>& files, int number,
                       bool showRaw) {
    // All of a pass's locations are printed before any file is written, so the two loops cannot be
    // merged.
    std::string lines = "Capturing Image...\n";
    for (const File& file : files)
        lines += "New file is in location /DCIM/100SIMCM/" + file.name + " on the camera.\n";
    bool jpeg = false;
    for (const File& file : files) {
        // The number after "Written file" is the pass number, not a file index: both files of pass
        // 2 print "Written file 2".
        lines += "Written file " + std::to_string(number) + ": " + w.pictures.file(file.name) +
                 "\nFile " + file.name + " deleted from camera.\n\n";
        jpeg = jpeg || !is_raw(file.name);
    }
    // The failure line comes only when the pass brought no JPEG and ShowRaw is off. For example,
    // in RawAlone pass 1 has only IMG_0001.DNG, so the line sits right before "Sleeping for 0
    // seconds".
    return lines + (jpeg || showRaw ? "" : "Couldn't load image.\n") + "Sleeping for 0 seconds";
}

TEST_P(RawFiles, EveryFileOfAFrameIsWrittenDeletedAndRecordedWithIt) {
    const FilesCase& c = GetParam();
    SeriesWindow w(c.scenario);
    SeriesOptions options;
    options.showRaw = c.showRaw;
    set_window_series_options(options);
    // Clears the preview and thumbnails left by earlier tests, so that what they hold afterwards
    // comes from this series alone.
    previewBitmap = wxBitmap();
    thumbnails.clear();
    // Passes the number of passes the case lists, which `frameCount` must equal once the series
    // ends.
    w.settings("0", "0", std::to_string(c.passes.size()));
    click(startButton);
    ASSERT_TRUE(series_ended(20000));
    // Puts the default options back so that ShowRaw does not leak into later tests.
    set_window_series_options(SeriesOptions());

    const std::string out = w.console.text();
    std::size_t at = 0;
    std::set<std::string> written;
    std::vector<File> recorded;
    std::size_t shown = 0;
    for (std::size_t pass = 0; pass < c.passes.size(); ++pass) {
        const std::string lines = pass_lines(w, c.passes[pass], int(pass) + 1, c.showRaw);
        // Each search starts where the previous pass matched, so the passes must appear in the
        // console in order.
        at = out.find(lines, at);
        ASSERT_NE(at, std::string::npos) << "pass " << pass + 1 << ":\n"
                                         << lines << "\nin\n"
                                         << out;
        bool jpeg = false;
        for (const File& file : c.passes[pass]) {
            written.insert(file.name);
            recorded.push_back(file);
            jpeg = jpeg || !is_raw(file.name);
        }
        // Counts a pass once, whether it has one shown file or two.
        shown += jpeg || c.showRaw;
    }
    // Without ShowRaw, every "Couldn't load image." must come right before a Sleeping line. With
    // ShowRaw there must be none.
    EXPECT_EQ(occurrences(out, "Couldn't load image."),
              c.showRaw ? 0 : occurrences(out, "Couldn't load image.\nSleeping"));
    EXPECT_EQ(frameCount, int(c.passes.size())) << "captures are counted, not files";
    EXPECT_EQ(previewBitmap.IsOk(), shown > 0);
    EXPECT_EQ(thumbnails.size(), shown)
        << "a thumbnail for each pass that has a JPEG, or a raw file and ShowRaw";

    std::set<std::string> onDisk;
    // Skips the .csv series record, so only downloaded pictures remain.
    for (const auto& entry : std::filesystem::directory_iterator(w.pictures.path()))
        if (entry.path().extension() != ".csv")
            onDisk.insert(entry.path().filename().string());
    EXPECT_EQ(onDisk, written);
    // Each written file is deleted once, and nothing else is deleted.
    EXPECT_EQ(w.camera.count("file_delete"), int(written.size()));
    for (const std::string& name : c.leftOnCard)
        EXPECT_EQ(w.camera.count("file_delete /DCIM/100SIMCM/" + name), 0) << name;

    const SeriesRecord record = read_series_record(newest_series_record(w.pictures.path()));
    // One row per file, not per frame: RawThenJpeg has four rows for two frames.
    ASSERT_EQ(record.rows.size(), recorded.size());
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(record.rows[i].cameraName, recorded[i].name);
        EXPECT_EQ(record.rows[i].file, recorded[i].name);
        EXPECT_EQ(record.rows[i].frame, recorded[i].frame);
        EXPECT_EQ(record.rows[i].outcome, SeriesOutcome::Written);
    }
}

// Each instance is named by its label, so a failure reads as Bodies/RawFiles.LateJpeg, for
// example.
INSTANTIATE_TEST_SUITE_P(
    Bodies, RawFiles,
    testing::Values(
        FilesCase{"RawThenJpeg",
                  "files raw+jpeg",
                  false,
                  {{{"IMG_0001.DNG", 1}, {"IMG_0001.JPG", 1}},
                   {{"IMG_0002.DNG", 2}, {"IMG_0002.JPG", 2}}},
                  {}},
        FilesCase{"JpegThenRaw",
                  "files jpeg+raw",
                  false,
                  {{{"IMG_0001.JPG", 1}, {"IMG_0001.DNG", 1}},
                   {{"IMG_0002.JPG", 2}, {"IMG_0002.DNG", 2}}},
                  {}},
        FilesCase{
            "RawAlone", "files raw", false, {{{"IMG_0001.DNG", 1}}, {{"IMG_0002.DNG", 2}}}, {}},
        FilesCase{
            "RawAloneShown", "files raw", true, {{{"IMG_0001.DNG", 1}}, {{"IMG_0002.DNG", 2}}}, {}},
        // The JPEG of the first frame comes after the second capture and goes with that pass;
        // the last frame's is still to come when the series ends.
        FilesCase{"LateJpeg",
                  "files raw+jpeg\nadded-file-late 1",
                  false,
                  {{{"IMG_0001.DNG", 1}}, {{"IMG_0002.DNG", 2}, {"IMG_0001.JPG", 1}}},
                  {"IMG_0002.JPG"}}),
    [](const testing::TestParamInfo<FilesCase>& info) { return std::string(info.param.label); });

} // namespace
