// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/series.h"
#include "app/series_page.h"
#include "camera/detection.h"
#include "capture/follow_light.h"
#include "capture/gui_bridge.h"
#include "capture/left_on_card.h"
#include "capture/light_meter.h"
#include "capture/reconnect.h"
#include "capture/run_state.h"
#include "capture/series_cadence.h"
#include "capture/series_clock.h"
#include "capture/series_owner.h"
#include "movie/series_sidecars.h"
#include "platform/thread_name.h"
#include "record/series_record.h"

#include <wx/log.h>

#include <chrono>
#include <ctime>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Wall = std::chrono::system_clock;

// A series whose start or end time cannot come is not armed; the photographer has to change
// the options, so it is an error as well as a console line.
void refuse_series(const std::string& problem) {
    const std::string line = "The series is not armed: " + problem;
    std::cout << line << std::endl;
    wxLogError("%s", wxString::FromUTF8(line));
}

void announce_times(const SeriesState& series) {
    if (series.startAt)
        std::cout << "Armed: the series starts at "
                  << local_time_text(*series.startAt, "%Y-%m-%d %H:%M:%S") << " ("
                  << series_time_text(series.options.startAt) << ")." << std::endl;
    if (series.endAt)
        std::cout << "The series ends at " << local_time_text(*series.endAt, "%Y-%m-%d %H:%M:%S")
                  << " (" << series_time_text(series.options.endAt) << ") at the latest."
                  << std::endl;
}

std::vector<std::string> record_columns(const SeriesOptions& options) {
    std::vector<std::string> columns;
    if (options.cadence == Cadence::Steady)
        columns = {record_column::scheduled, record_column::latenessMs};
    if (options.followLight) {
        for (const std::string& column : exposure_columns())
            columns.push_back(column);
    }
    if (options.sidecars == Sidecars::Xmp)
        columns.push_back(record_column::correctionEv);
    return columns;
}

// The first pass, or the end of an armed wait: the record begins and the runtime counts.
void begin_running(SeriesState& series) {
    series.began = series_clock().wall_now();
    series.phase = SeriesPhase::Running;
    series.record = series_record_begin(series.directory, Wall::to_time_t(*series.began),
                                        print_to_console, record_columns(series.options));
    if (series.options.sidecars == Sidecars::Xmp)
        series_sidecars_begin(picture_file_brightness);
}

// A series taken up from its journal goes on with its record, in a row that says so.
void reopen_record(SeriesState& series) {
    if (series.record.empty() ||
        !series_record_reopen(series.record, print_to_console, record_columns(series.options))) {
        series.record.clear();
        return;
    }
    SeriesRecordRow row;
    row.frame = frameCount;
    row.pass = series.pass;
    row.captured = series_clock().wall_now();
    row.outcome = SeriesOutcome::Resumed;
    series_record_add(row);
}

// The rows of the slots that passed entirely while a pass ran: no frame (0), no file.
std::vector<SeriesRecordRow> missed_rows(const SeriesCadence& cadence,
                                         const SeriesCadence::Pause& pause) {
    std::vector<SeriesRecordRow> rows;
    for (long slot = pause.firstMissed; slot < pause.firstMissed + pause.missed; ++slot) {
        SeriesRecordRow row;
        row.pass = static_cast<int>(slot + 1);
        row.captured = cadence.due_wall(slot);
        row.outcome = SeriesOutcome::Missed;
        row.extra = {{record_column::scheduled, record_time_text(row.captured)}};
        rows.push_back(row);
    }
    return rows;
}

// What the worker does of its series, phase by phase. Every step that touches the window, the
// record or the console runs on the GUI thread. Each time round the worker waits for two of them,
// the end of the pause and the pass; the sleeping line and the missed slots go one way.
class SeriesRun {
  public:
    SeriesRun(MyFrame* frame, unsigned number)
        : frame_(frame), number_(number), series_(series_state()),
          cadence_(series_.options.cadence, std::chrono::seconds(series_.fields.interval)) {}

    bool arm();
    bool wait_for_start();
    void catch_up();
    bool pass();
    void wait_for_camera();
    void pause(SeriesCadence::Steady::time_point ended = series_clock().now());
    void end();

  private:
    bool goes_on() const { return captureRunning && series_is_newest(number_); }
    bool end_pause();
    void take_up();
    void resume_cadence();
    SeriesCadence::Steady::time_point resumed_pass_end() const;
    void begin_pass(SeriesState& series);
    void test_limits();

    MyFrame* frame_;
    unsigned number_;
    SeriesState series_; // as read at Start
    SeriesCadence cadence_;
    bool paused_ = false; // a pause has ended whose "done." and limits are still to come
};

bool SeriesRun::arm() {
    return gui_bridge().run_on_gui_thread(frame_, [this] {
        if (series_.resumed)
            return take_up();
        std::cout << series_.fields.errors << std::flush;
        if (!series_.timesProblem.empty()) {
            refuse_series(series_.timesProblem);
            return;
        }
        bool armed = false;
        change_series(number_, [&armed](SeriesState& series) {
            frameCount = 0;
            // A Stop pressed before this point still counts.
            if (series.stopped)
                return;
            captureRunning = true;
            series.phase = SeriesPhase::Armed;
            announce_times(series);
            if (!series.startAt)
                begin_running(series);
            armed = true;
        });
        if (!armed)
            return;
        show_series_running();
        journal_series();
    });
}

// Armed again, or running with its frames and its record. GUI thread.
void SeriesRun::take_up() {
    bool armed = false;
    change_series(number_, [&armed](SeriesState& series) {
        if (series.stopped)
            return;
        frameCount = series.resumedFrames;
        captureRunning = true;
        series.phase = series.began ? SeriesPhase::Running : SeriesPhase::Armed;
        if (!series.began)
            announce_times(series);
        reopen_record(series);
        armed = true;
    });
    if (!armed)
        return;
    show_series_running();
    journal_series();
}

// A resumed series keeps the slots it had: the first was due when its journal says.
void SeriesRun::resume_cadence() {
    SeriesClock& clock = series_clock();
    const Wall::time_point first = series_.firstSlotWall.value_or(*series_.began);
    cadence_.start(clock.now() + (first - clock.wall_now()), first);
    cadence_.resume_after(series_.pass - 1);
}

// When the pass before the next one would have ended: a steady series has its slots, and one
// that pauses waits what was left of its pause, or takes a pass at once when it was cut off in one.
SeriesCadence::Steady::time_point SeriesRun::resumed_pass_end() const {
    SeriesClock& clock = series_clock();
    if (series_.options.cadence == Cadence::Steady)
        return clock.now();
    const auto interval = std::chrono::seconds(series_.fields.interval);
    if (!series_.nextPassWall)
        return clock.now() - interval;
    return clock.now() - interval +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(*series_.nextPassWall -
                                                                           clock.wall_now());
}

// A resumed series first fetches what its cut pass left on the camera, waiting for the camera as
// after a drop when it is not there, then waits for its next pass; slots lost meanwhile are
// missed.
void SeriesRun::catch_up() {
    if (!series_.resumed)
        return;
    const CameraLoss loss = left_on_camera(series_state());
    bool open = false;
    gui_bridge().run_on_gui_thread(frame_, [this, &loss, &open] {
        open = camera_is_open();
        if (open && goes_on())
            frame_->FetchLeftPictures(loss);
    });
    if (!open) {
        note_camera_loss(loss);
        wait_for_camera();
    }
    if (series_.began)
        pause(resumed_pass_end());
}

// Waits for an armed series' start time and makes it the first slot; false when Stop, a newer
// series or the window's closing ended the wait first.
bool SeriesRun::wait_for_start() {
    if (series_.began) {
        resume_cadence();
        return true;
    }
    if (!series_.startAt)
        return true;
    SeriesClock& clock = series_clock();
    const auto due = clock.now() + (*series_.startAt - clock.wall_now());
    // Unlike the pause between passes, Stop ends this wait at once.
    gui_bridge().pause_until(due, [this] { return !goes_on(); });
    cadence_.start(due, *series_.startAt);
    if (clock.now() < due)
        return false;
    gui_bridge().post(frame_, [number = number_] {
        change_series(number, [](SeriesState& series) {
            if (captureRunning)
                begin_running(series);
        });
        journal_series();
    });
    return true;
}

// Numbers the pass by its slot and tells the record when it was due. GUI thread.
void SeriesRun::begin_pass(SeriesState& series) {
    const auto now = series_clock().now();
    if (!cadence_.started())
        cadence_.start(now, series_clock().wall_now());
    series.firstSlotWall = cadence_.due_wall(0);
    const SeriesCadence::Slot& slot = cadence_.next();
    series.pass = static_cast<int>(slot.number + 1);
    series.nextPass.reset();
    series.nextPassWall.reset();
    if (series.options.cadence != Cadence::Steady)
        return;
    const auto late = std::chrono::duration_cast<std::chrono::milliseconds>(now - slot.due);
    series_record_pass_fields(series.pass,
                              {{record_column::scheduled, record_time_text(slot.dueWall)},
                               {record_column::latenessMs, std::to_string(late.count())}});
}

void end_by_limit(const std::string& line) {
    std::cout << line << std::endl;
    captureRunning = false;
    add_series_notice(NoticeKind::SeriesEnded, line);
}

// After each pause: "done." and the limits, which end the series after the pass that reached
// them has slept its interval. GUI thread.
void SeriesRun::test_limits() {
    const SeriesFields& fields = series_.fields;
    if (captureRunning)
        std::cout << "done." << std::endl << std::endl;
    if (fields.maxFrames != 0 && static_cast<long>(frameCount) >= fields.maxFrames)
        end_by_limit(std::to_string(fields.maxFrames) + " frames captured - stopping capture.");
    const std::optional<Wall::time_point> began = series_state().began;
    const std::time_t now = Wall::to_time_t(series_clock().wall_now());
    if (fields.runtime != 0 && began &&
        static_cast<int>((now - Wall::to_time_t(*began)) / 60) >= fields.runtime)
        end_by_limit(std::to_string(fields.runtime) + " minutes have elapsed - stopping capture.");
    if (series_.endAt && series_clock().wall_now() >= *series_.endAt)
        end_by_limit("End time " + series_time_text(series_.options.endAt) +
                     " reached - stopping capture.");
}

// The end of a pause: "done." and the limits. The worker waits for it, as the pass that may
// follow must know whether the series still runs. False when a newer series has taken over.
bool SeriesRun::end_pause() {
    bool newest = false;
    gui_bridge().run_on_gui_thread(frame_, [this, &newest] {
        newest = series_is_newest(number_);
        if (newest)
            test_limits();
    });
    paused_ = false;
    return newest;
}

// Whether the series still runs is decided where Stop is pressed, on the GUI thread, when the
// request is served: a Stop that comes while it waits leaves nothing after it. False once the
// series has ended.
bool SeriesRun::pass() {
    if (paused_ && !end_pause())
        return false;
    const bool newest = change_series(number_, [](SeriesState&) {
        if (captureRunning)
            captureBusy = true;
    });
    if (!newest || !captureRunning)
        return false;
    bool passed = false;
    gui_bridge().run_on_gui_thread(frame_, [this, &passed] {
        if (!captureRunning || !series_is_newest(number_))
            return;
        change_series(number_, [this](SeriesState& series) { begin_pass(series); });
        journal_series();
        frame_->CaptureImage();
        passed = true;
    });
    change_series(number_, [](SeriesState&) { captureBusy = false; });
    return passed;
}

void SeriesRun::wait_for_camera() {
    wait_for_lost_camera(frame_, series_.options, [this] { return !goes_on(); });
}

void SeriesRun::pause(SeriesCadence::Steady::time_point ended) {
    const SeriesCadence::Pause pause = cadence_.pause_after(ended, series_clock().now());
    gui_bridge().post(frame_, [number = number_, missed = missed_rows(cadence_, pause),
                               next = cadence_.next(), text = cadence_.sleeping_text(pause)] {
        change_series(number, [&](SeriesState& series) {
            if (!captureRunning)
                return;
            for (const SeriesRecordRow& row : missed)
                series_record_add(row);
            series.nextPass = next.due;
            series.nextPassWall = next.dueWall;
            std::cout << "Sleeping for " << text;
        });
        journal_series();
    });
    gui_bridge().pause_until(pause.until);
    paused_ = true;
}

void SeriesRun::end() {
    std::shared_ptr<SeriesSidecars> sidecars;
    gui_bridge().run_on_gui_thread(frame_, [this, &sidecars] {
        if (!series_is_newest(number_))
            return;
        end_series(number_);
        series_record_end();
        sidecars = series_sidecars_end();
        show_series_idle();
    });
    // Here, off the window's thread: every sidecar of the series is written again.
    if (sidecars)
        sidecars->settle();
}

} // namespace

MyThread::MyThread(MyFrame* frame) : wxThread(wxTHREAD_DETACHED), ownerFrame(frame) {}

void* MyThread::Entry() {
    name_this_thread("series");
    SeriesRun run(ownerFrame, series);
    if (!run.arm())
        return nullptr;
    if (run.wait_for_start()) {
        run.catch_up();
        while (run.pass()) {
            run.wait_for_camera();
            run.pause();
        }
    }
    run.end();
    return nullptr;
}

void MyThread::OnExit() {
    MyApp& app = wxGetApp();
    wxMutexLocker lock(app.workerLock);
    if (app.workerThreads.Index(this) != wxNOT_FOUND)
        app.workerThreads.Remove(this);
    if (app.workerThreads.IsEmpty() && app.waitingForWorkers) {
        app.waitingForWorkers = false;
        app.workersDone.Post();
    }
}
