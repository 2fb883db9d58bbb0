// SPDX-License-Identifier: GPL-3.0-or-later
#include "movie/series_sidecars.h"

#include "jpeg/raw_decoder.h"
#include "movie/xmp_sidecar.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>

namespace {

// As the record writes numbers, whatever the locale.
std::optional<double> number_in(const std::string* text) {
    double value = 0;
    if (!text || text->empty())
        return std::nullopt;
    const char* end = text->data() + text->size();
    const auto read = std::from_chars(text->data(), end, value);
    // The whole field must be a number in the record's own format: "0.5 EV" stops early and is
    // refused, and "inf" or "nan", which from_chars reads, are refused by the finiteness check.
    if (read.ec != std::errc() || read.ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

SeriesSidecars::SeriesSidecars(PictureMeter meter, SidecarReport report, int frames)
    : meter_(std::move(meter)), report_(std::move(report)), half_(deflicker_half_window(frames)) {}

// Frames are appended in the order their numbers first appear, so an index into frames_ is also
// the frame's place in the brightness curve. The reference stays good only until the next
// push_back.
SeriesSidecars::Frame& SeriesSidecars::frame_numbered(int number) {
    // The files of one frame come one after the other.
    for (auto frame = frames_.rbegin(); frame != frames_.rend(); ++frame)
        if (frame->number == number)
            return *frame;
    frames_.push_back(Frame{number, 0, Source::None, {}});
    return frames_.back();
}

// A smaller Source is better. A raw file is measured only while the frame has no record or raw
// value, and a picture only while it has nothing. For example, a frame holding a JPEG's Picture
// value takes its raw file's value over it, but a second raw file of that frame is not read.
void SeriesSidecars::measure(Frame& frame, const SeriesRecordRow& row, bool raw) {
    std::optional<double> brightness;
    Source source = Source::None;
    if ((brightness = number_in(row.field(record_column::brightnessEv))))
        source = Source::Record;
    else if (raw && frame.source > Source::Raw && (brightness = raw_brightness(row.file)))
        source = Source::Raw;
    else if (!raw && frame.source > Source::Picture && meter_ && (brightness = meter_(row.file)))
        source = Source::Picture;
    // Strictly better only: the first value from a given source stays.
    if (source < frame.source) {
        frame.brightness = *brightness;
        frame.source = source;
    }
}

std::vector<double> SeriesSidecars::brightness() const {
    std::vector<double> brightness;
    brightness.reserve(frames_.size());
    // Frames without a source stay in the curve as NaN, so positions still match frames_.
    for (const Frame& frame : frames_)
        brightness.push_back(frame.source == Source::None ? std::numeric_limits<double>::quiet_NaN()
                                                          : frame.brightness);
    return brightness;
}

void SeriesSidecars::write_frame(std::size_t index, const std::vector<double>& brightness) {
    const Frame& frame = frames_[index];
    // Frames with no brightness or no raw file have nothing to write. Every raw file of a frame
    // gets the same correction.
    if (frame.source == Source::None || frame.rawFiles.empty())
        return;
    const double ev = deflicker_correction(brightness, index, half_);
    for (const std::string& raw : frame.rawFiles) {
        const std::string path = sidecar_path(raw);
        std::string error;
        switch (write_sidecar(path, ev, &error)) {
        case SidecarWrite::Written:
            ++written_;
            break;
        case SidecarWrite::Foreign:
            // The counters are post-incremented, so only the first foreign and the first failed
            // sidecar of the whole series are reported.
            if (foreign_++ == 0 && report_)
                report_("The sidecar " + path +
                        " was not written by Vantlow and is left as it is, as is any other such.");
            break;
        case SidecarWrite::Failed:
            if (failed_++ == 0 && report_)
                report_("The sidecar " + path + " cannot be written: " + error + ".");
            break;
        }
    }
}

std::optional<std::size_t> SeriesSidecars::take(const SeriesRecordRow& row) {
    if (row.outcome != SeriesOutcome::Written || row.file.empty())
        return std::nullopt;
    Frame& frame = frame_numbered(row.frame);
    const bool raw = is_raw_file(row.file);
    // The raw file is listed even when no brightness is found yet, so a later row of the same
    // frame, or settle, can still write its sidecar.
    if (raw)
        frame.rawFiles.push_back(row.file);
    measure(frame, row, raw);
    if (frame.source == Source::None)
        return std::nullopt;
    // The index comes from the frame's place in frames_, which is still good because nothing has
    // been appended since frame_numbered.
    return std::size_t(&frame - frames_.data());
}

void SeriesSidecars::add(SeriesRecordRow& row) {
    std::lock_guard<std::mutex> hold(lock_);
    const std::optional<std::size_t> taken = take(row);
    if (!taken)
        return;
    const std::size_t index = *taken;
    // The frame gets its provisional correction, and the one whose window it completes its
    // settled one: two writes a frame, and only the last frames are left to settle.
    const std::vector<double> curve = brightness();
    write_frame(index, curve);
    // With half_ = 3 and index 10, frame 10 gets its provisional correction and frame 7 its
    // settled one. The curve is rebuilt from all frames on every row.
    if (half_ > 0 && index >= std::size_t(half_))
        write_frame(index - std::size_t(half_), curve);
    if (is_raw_file(row.file))
        row.extra.push_back({record_column::correctionEv,
                             correction_text(deflicker_correction(curve, index, half_))});
}

// This gives the last half_ frames, which add never reaches a second time, their settled
// corrections.
void SeriesSidecars::settle() {
    std::lock_guard<std::mutex> hold(lock_);
    write_all();
}

void SeriesSidecars::write_all() {
    const std::vector<double> curve = brightness();
    for (std::size_t i = 0; i < frames_.size(); ++i)
        write_frame(i, curve);
}

std::string SeriesSidecars::settle_record(const std::string& recordPath) {
    SeriesRecord record = read_series_record(recordPath);
    if (!record.error.empty())
        return record.error;
    const std::filesystem::path folder = std::filesystem::path(recordPath).parent_path();
    std::lock_guard<std::mutex> hold(lock_);
    // Names in the record are joined to the record's folder; an absolute name replaces the folder
    // when joined. The rows go through take, not add, so each sidecar is written once, from the
    // whole curve.
    for (SeriesRecordRow& row : record.rows) {
        if (!row.file.empty())
            row.file = (folder / row.file).string();
        take(row);
    }
    write_all();
    return "";
}

int SeriesSidecars::written() const {
    // Locked because add runs on whichever thread calls series_record_add.
    std::lock_guard<std::mutex> hold(lock_);
    return written_;
}

int SeriesSidecars::foreign() const {
    std::lock_guard<std::mutex> hold(lock_);
    return foreign_;
}

int SeriesSidecars::failed() const {
    std::lock_guard<std::mutex> hold(lock_);
    return failed_;
}

namespace {

// The sidecars of the series that runs, or ran last until they are settled.
std::mutex runningLock;
// The watch holds its own copy of this pointer, so the object outlives series_sidecars_end until
// the record's watch is replaced or cleared.
std::shared_ptr<SeriesSidecars> running;

} // namespace

void series_sidecars_begin(PictureMeter meter, SidecarReport report) {
    auto sidecars = std::make_shared<SeriesSidecars>(std::move(meter), std::move(report));
    {
        std::lock_guard<std::mutex> hold(runningLock);
        running = sidecars;
    }
    // series_record_begin and series_record_reopen clear any watch, so this must come after the
    // record is opened, or no row reaches the sidecars.
    series_record_watch([sidecars](SeriesRecordRow& row) { sidecars->add(row); });
}

std::shared_ptr<SeriesSidecars> series_sidecars_end() {
    std::lock_guard<std::mutex> hold(runningLock);
    std::shared_ptr<SeriesSidecars> ended;
    // The swap leaves running empty: a second call returns null.
    ended.swap(running);
    return ended;
}
