// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/series_watch.h"

#include "app/command_turns.h"
#include "app/series_page.h"
#include "camera/battery_level.h"
#include "camera/detection.h"
#include "capture/run_state.h"
#include "capture/series_clock.h"
#include "capture/series_owner.h"
#include "platform/free_space.h"

#include <wx/statusbr.h>

namespace {

const auto batteryEvery = std::chrono::minutes(5);

std::unique_ptr<SeriesWatch>& held_watch() {
    static std::unique_ptr<SeriesWatch> watch;
    return watch;
}

} // namespace

SeriesWatch::SeriesWatch(wxFrame* frame)
    : frame_(frame), inhibitor_([this](const std::string& text) {
          notice_ = text;
          show();
      }) {
    timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        observe();
        show();
    });
    // A pass begins and ends between events; the idle event after each sees it at once.
    frame_->Bind(wxEVT_IDLE, &SeriesWatch::idle, this);
}

SeriesWatch::~SeriesWatch() {
    frame_->Unbind(wxEVT_IDLE, &SeriesWatch::idle, this);
}

void SeriesWatch::series_started() {
    const SeriesState series = series_state();
    directory_ = series.directory;
    start_ = series_clock().wall_now();
    writtenBefore_ = pictures_written();
    running_ = false;
    inPass_ = false;
    passes_ = 0;
    passTime_ = Clock::duration::zero();
    shownFrames_ = -1;
    notice_.clear();
    watching_ = true;
    if (series.options.keepAwake)
        inhibitor_.hold();
    if (series.options.progressLine)
        show_fields(2);
    show();
    timer_.Start(1000);
}

// The owner says when the series runs and when it has ended.
void SeriesWatch::follow_series(const SeriesState& series) {
    if (!series.under_way()) {
        series_ended();
        return;
    }
    if (!running_ && series.began) {
        running_ = true;
        start_ = *series.began;
    }
}

void SeriesWatch::series_ended() {
    watching_ = false;
    running_ = false;
    timer_.Stop();
    inhibitor_.release();
    show_fields(1);
}

void SeriesWatch::idle(wxIdleEvent& event) {
    event.Skip();
    observe();
}

void SeriesWatch::observe() {
    if (!watching_)
        return;
    const SeriesState series = series_state();
    follow_series(series);
    // The line never lags the file the pass has just written, nor the pause that follows.
    if (running_ && (frameCount != shownFrames_ || series.nextPassWall != shownNextPass_))
        show();
    if (!running_)
        return;
    const bool busy = captureBusy;
    if (busy == inPass_)
        return;
    const Clock::time_point now = series_clock().wall_now();
    if (busy) {
        passSince_ = now;
    } else {
        ++passes_;
        passTime_ += now - passSince_;
        passEnd_ = now;
    }
    inPass_ = busy;
}

void SeriesWatch::ask_battery() {
    using Steady = std::chrono::steady_clock;
    if (!running_ || batteryAsked_ || Steady::now() < batteryDue_ || !camera_is_open() ||
        command_turns().camera_busy())
        return;
    batteryAsked_ = true;
    // The watch outlives every job: the window closes the turns, which drops late results,
    // before it lets the watch go.
    command_turns().start_camera_job([this] {
        auto level = read_battery_level();
        return [this, level] {
            batteryAsked_ = false;
            batteryDue_ = Steady::now() + batteryEvery;
            battery_ = level;
            show();
        };
    });
}

std::optional<SeriesFigures> SeriesWatch::figures() const {
    if (!watching_)
        return std::nullopt;
    const SeriesState series = series_state();
    SeriesFigures figures;
    take_owner_figures(series, series_progress(), figures);
    // Each pass reads the field afresh; text that is no number takes no picture.
    if (!framesText->GetValue().ToLong(&figures.framesPerPass))
        figures.framesPerPass = 0;
    // The series' own clock, which tests may drive.
    figures.now = series_clock().wall_now();
    // From the owner rather than from the last idle event, so that no figure lags the pass.
    figures.start = series.began.value_or(start_);
    figures.frames = series.began ? frameCount.load() : 0;
    figures.passSince = inPass_ ? passSince_ : figures.now;
    if (passes_ > 0)
        figures.passLength = passTime_ / passes_;
    const PicturesWritten written = pictures_written();
    if (written.count > writtenBefore_.count)
        figures.pictureSize =
            (written.bytes - writtenBefore_.bytes) / (written.count - writtenBefore_.count);
    else if (written.count > 0)
        figures.pictureSize = written.lastSize;
    figures.freeBytes = free_space(directory_);
    return figures;
}

void SeriesWatch::show() {
    if (!watching_)
        return;
    ask_battery();
    const SeriesFigures figures = *this->figures();
    shownFrames_ = figures.frames;
    shownNextPass_ = figures.nextPass;
    const wxString text = progress_text(figures, forecast_series(figures), battery_, notice_);
    wxStatusBar* bar = frame_->GetStatusBar();
    if (bar->GetFieldsCount() == 2 && bar->GetStatusText(1) != text)
        frame_->SetStatusText(text, 1);
}

// Two fields only while a series is under way, so that the window is as it always was without
// one.
void SeriesWatch::show_fields(int count) {
    wxStatusBar* bar = frame_->GetStatusBar();
    if (bar->GetFieldsCount() == count)
        return;
    const int widths[] = {-1, -3};
    bar->SetFieldsCount(count, count == 2 ? widths : nullptr);
}

SeriesWatch* series_watch() {
    return held_watch().get();
}

void open_series_watch(wxFrame* frame) {
    held_watch() = std::make_unique<SeriesWatch>(frame);
}

void close_series_watch() {
    held_watch().reset();
}
