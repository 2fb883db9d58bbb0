// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "movie/deflicker.h"
#include "record/series_record.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// XMP sidecars for the raw files of a series, whose corrections even out the ramp's steps and
// the flicker along the same smooth curve as the movie's deflicker.

// How bright a picture file that is not raw is, in EV from mid-grey.
using PictureMeter = std::function<std::optional<double>(const std::string& path)>;
using SidecarReport = std::function<void(const std::string& line)>;

class SeriesSidecars {
  public:
    SeriesSidecars(PictureMeter meter, SidecarReport report, int frames = defaultDeflickerFrames);

    // A row of the series in capture order, its file where it can be opened. A written
    // picture's frame takes its brightness: the row's brightness_ev, else its raw file's, else
    // its other picture's. Its sidecars are written from the frames so far, those of the frame
    // whose window it completes once more, and a raw file's row gains its frame's correction as
    // it stands now.
    void add(SeriesRecordRow& row);
    // Writes every sidecar again from the whole series.
    void settle();
    // The same for a finished series, from its record, whose files are where it names them.
    // The record's error, or "" when it could be read.
    std::string settle_record(const std::string& recordPath);

    int written() const; // sidecars written, each time counted
    int foreign() const; // sidecars left alone: Vantlow did not write them
    int failed() const;

  private:
    // Where a frame's brightness came from: a better source replaces a worse one.
    enum class Source { Record, Raw, Picture, None };
    struct Frame {
        int number = 0;
        double brightness = 0;
        Source source = Source::None;
        std::vector<std::string> rawFiles;
    };

    Frame& frame_numbered(int number);
    // The row's frame, measured, or none when it has no brightness.
    std::optional<std::size_t> take(const SeriesRecordRow& row);
    void write_all();
    void measure(Frame& frame, const SeriesRecordRow& row, bool raw);
    std::vector<double> brightness() const; // NaN where unknown
    void write_frame(std::size_t index, const std::vector<double>& brightness);

    mutable std::mutex lock_;
    PictureMeter meter_;
    SidecarReport report_;
    int half_;
    std::vector<Frame> frames_;
    int written_ = 0, foreign_ = 0, failed_ = 0;
};

// The sidecars of the running series, which see its record's rows from here on; the meter
// reads pictures that are not raw, the report says once of a foreign or failed sidecar.
void series_sidecars_begin(PictureMeter meter, SidecarReport report = print_to_console);
// Takes the running series' sidecars, to be settled; null when it writes none.
std::shared_ptr<SeriesSidecars> series_sidecars_end();
