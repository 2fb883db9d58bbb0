// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/series_watch.h"

#include "app/command_turns.h"
#include "app/series_page.h"
#include "camera/battery_level.h"
#include "camera/detection.h"
#include "capture/run_state.h"
#include "capture/series_clock.h"
#include "capture/series_owner.h"
#include "platform/desktop_notification.h"
#include "platform/free_space.h"

#include <algorithm>
#include <wx/statusbr.h>

namespace {

const auto batteryEvery = std::chrono::minutes(5);
const auto turnLength = std::chrono::seconds(5);
// A disk that will not last is said again as long as it holds.
const auto diskRetold = std::chrono::minutes(1);
// Notices that come faster than they can be read give way to the newer ones.
const std::size_t turnsWaiting = 4;

// As the desktop entry is named.
const std::string desktopEntry = "io.github.vantlow.Vantlow";

bool same_notice(const SeriesNotice& a, const SeriesNotice& b) {
    return a.when == b.when && a.kind == b.kind && a.text == b.text;
}

void tell_desktop(SessionBus& bus, const SeriesNotice& notice) {
    const char* summary = nullptr;
    switch (notice.kind) {
    case NoticeKind::SeriesEnded:
        summary = "Series ended";
        break;
    case NoticeKind::CameraLost:
        summary = "Camera lost";
        break;
    case NoticeKind::CameraBack:
        summary = "Camera back";
        break;
    case NoticeKind::Info:
        return;
    }
    send_desktop_notification(bus, "Vantlow", desktopEntry, {summary, notice.text});
}

std::unique_ptr<SeriesWatch>& held_watch() {
    static std::unique_ptr<SeriesWatch> watch;
    return watch;
}

} // namespace

SeriesWatch::SeriesWatch(wxFrame* frame)
    : frame_(frame), launcher_(bus_, "application://" + desktopEntry + ".desktop"),
      inhibitor_([this](const std::string& text) {
          queue_turn({false, text});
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
    launcher_.show({});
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
    noticesOf_ = series.number;
    lastNotice_.reset();
    if (!series.notices.empty())
        lastNotice_ = series.notices.back();
    turns_.clear();
    turnEnds_.reset();
    figuresUntil_ = std::chrono::steady_clock::time_point::min();
    diskShort_ = false;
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
    launcher_.show({});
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
    // Before the series is seen to end: its last notice says why.
    const bool told = take_notices(series);
    follow_series(series);
    // The line never lags the file the pass has just written, nor the pause that follows.
    if (told || (running_ && (frameCount != shownFrames_ || series.nextPassWall != shownNextPass_)))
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
    const SeriesForecast forecast = forecast_series(figures);
    show_launcher(figures, forecast);
    note_disk(forecast);
    const wxString text = status_line(figures, forecast);
    wxStatusBar* bar = frame_->GetStatusBar();
    if (bar->GetFieldsCount() == 2 && bar->GetStatusText(1) != text)
        frame_->SetStatusText(text, 1);
}

// The frames taken, of the frame limit or else of those the time limits leave room for; no bar
// for a series that only Stop ends.
void SeriesWatch::show_launcher(const SeriesFigures& figures, const SeriesForecast& forecast) {
    LauncherFigures shown;
    shown.count = figures.frames;
    const long total =
        figures.plan.maxFrames > 0 ? figures.plan.maxFrames : forecast.framesAtEnd.value_or(0);
    if (total > 0)
        shown.progress = std::min(1.0, static_cast<double>(figures.frames) / total);
    launcher_.show(shown);
}

// Each notice of the series once: those after the newest one already taken. True when there
// were any.
bool SeriesWatch::take_notices(const SeriesState& series) {
    const std::vector<SeriesNotice>& notices = series.notices;
    auto first = notices.begin();
    if (lastNotice_ && series.number == noticesOf_) {
        const auto taken =
            std::find_if(notices.rbegin(), notices.rend(), [&](const SeriesNotice& notice) {
                return same_notice(notice, *lastNotice_);
            });
        if (taken != notices.rend())
            first = taken.base();
    }
    for (auto notice = first; notice != notices.end(); ++notice) {
        tell_desktop(bus_, *notice);
        queue_turn({false, notice->text});
    }
    noticesOf_ = series.number;
    if (!notices.empty())
        lastNotice_ = notices.back();
    return first != notices.end();
}

void SeriesWatch::queue_turn(Turn turn) {
    if (turn.disk &&
        std::any_of(turns_.begin(), turns_.end(), [](const Turn& t) { return t.disk; }))
        return;
    turns_.push_back(std::move(turn));
    // The one on show keeps its time.
    while (turns_.size() > turnsWaiting + 1)
        turns_.erase(turns_.begin() + 1);
}

void SeriesWatch::note_disk(const SeriesForecast& forecast) {
    const auto now = series_clock().now();
    const bool due = !diskShort_ || now - diskToldAt_ >= diskRetold;
    diskShort_ = forecast.diskShort;
    if (!forecast.diskShort || !due)
        return;
    diskToldAt_ = now;
    queue_turn({true, {}});
}

// The figures, or the turn under way. The figures have a turn of their own between two others,
// so that notices that come one after the other do not keep them out.
wxString SeriesWatch::status_line(const SeriesFigures& figures, SeriesForecast forecast) {
    const auto now = series_clock().now();
    if (turnEnds_ && now >= *turnEnds_) {
        turns_.pop_front();
        turnEnds_.reset();
        figuresUntil_ = now + turnLength;
    }
    if (!turns_.empty() && !turnEnds_ && now >= figuresUntil_)
        turnEnds_ = now + turnLength;
    if (turnEnds_ && !turns_.front().disk)
        return wxString::FromUTF8(turns_.front().text);
    if (!turnEnds_)
        forecast.diskShort = false;
    return progress_text(figures, forecast, battery_, "");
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
