// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/progress_panel.h"

#include "app/series_forecast.h"
#include "app/series_watch.h"
#include "capture/run_state.h"
#include "capture/series_clock.h"

#include <wx/datetime.h>
#include <wx/sizer.h>

namespace {

using Time = SeriesFigures::Time;

// Margin around all the lines at twice this, half of it above the notices, and also the least
// width each line asks for.
const int gap = 6;
// Only this many of the newest notices get a line; older ones in state.notices are not shown.
const std::size_t noticesShown = 3;
const wxString separator = wxString::FromUTF8(" \u00b7 ");

// Local clock time to the second with no date, unlike clock_text, which adds the weekday when the
// day differs.
wxString seconds_text(Time when) {
    return wxDateTime(std::chrono::system_clock::to_time_t(when)).Format("%H:%M:%S");
}

// Walks the notices from newest to oldest, so the latest SeriesEnded text wins; with none, the
// stopped flag picks the fallback words.
wxString ended_why(const SeriesState& state) {
    for (auto notice = state.notices.rbegin(); notice != state.notices.rend(); ++notice) {
        if (notice->kind == NoticeKind::SeriesEnded)
            return wxString::FromUTF8(notice->text);
    }
    return state.stopped ? "stopped" : "the series is over";
}

// The order of the tests matters: an ended series reads as Ended even if it was armed, and a lost
// camera outranks the pass-timing words; Armed without a startAt falls through to the running
// texts.
wxString state_words(const SeriesState& state, Time now) {
    if (state.phase == SeriesPhase::None)
        return "Idle: no series yet";
    if (!state.under_way())
        return "Ended: " + ended_why(state);
    if (state.phase == SeriesPhase::Starting)
        return "Starting";
    if (state.phase == SeriesPhase::Armed && state.startAt)
        return "Armed until " + clock_text(*state.startAt, now);
    if (const auto lost = camera_lost_since(state.notices))
        return "Waiting for the camera since " + seconds_text(*lost);
    return state.nextPassWall ? "Running: between passes" : "Running: capturing";
}

// A maxFrames of zero or below reads as no frame limit here.
wxString frames_words(const SeriesFigures& f) {
    wxString text = wxString::Format("Frame %d", f.frames);
    text += f.plan.maxFrames > 0 ? wxString::Format(" of %ld", f.plan.maxFrames)
                                 : wxString(" (no frame limit)");
    // While armed, the first pass time replaces any countdown; with the camera lost or a pass
    // under way, only the count is shown.
    if (f.armedUntil)
        return text + separator + "first pass " + clock_text(*f.armedUntil, f.now);
    if (f.cameraLostSince || !f.nextPass)
        return text;
    // Rounded up to whole seconds and never negative: a pass 2.3 s away reads "in 3 s", and one
    // already due reads "in 0 s".
    const auto wait = std::chrono::ceil<std::chrono::seconds>(*f.nextPass - f.now).count();
    return text + separator + "next pass " + seconds_text(*f.nextPass) +
           wxString::Format(" (in %lld s)", static_cast<long long>(std::max<long long>(0, wait)));
}

wxString end_words(const SeriesFigures& f, const SeriesForecast& forecast) {
    if (!forecast.end)
        return "No end set" + separator + "movie " + movie_length(f.frames) + " so far";
    wxString text = "Ends about " + clock_text(*forecast.end, f.now);
    if (forecast.framesAtEnd)
        text += wxString::Format(" after %d frames", *forecast.framesAtEnd) + separator + "movie " +
                movie_length(*forecast.framesAtEnd);
    return text;
}

// Every part is optional, so the result can be empty; with only a battery reading known, it starts
// with "Battery" and no separator.
wxString disk_words(const SeriesFigures& f, const SeriesForecast& forecast,
                    const std::optional<std::string>& battery) {
    wxString text;
    if (forecast.diskShort)
        text = "The disk will not last: ";
    else if (f.freeBytes || forecast.roomNeeded)
        text = "Disk: ";
    if (forecast.roomNeeded)
        text += size_text(*forecast.roomNeeded) + " needed";
    if (f.freeBytes)
        text += (forecast.roomNeeded ? ", " : "") + size_text(*f.freeBytes) + " free";
    if (battery)
        text += (text.empty() ? "" : separator) + "Battery " + wxString::FromUTF8(*battery);
    return text;
}

// Ellipsized and not resized by its label; it is named so that the control can be found by name.
wxStaticText* line(wxWindow* parent, wxSizer* sizer, const wxString& name) {
    auto* text = new wxStaticText(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                  wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END, name);
    // However long a notice, the page asks for no more room.
    text->SetMinSize(wxSize(gap, text->GetCharHeight()));
    sizer->Add(text, 0, wxEXPAND | wxTOP, 1);
    return text;
}

// Sets the label only on a change, so the idle and timer refreshes do not redraw unchanged lines;
// the tooltip carries the whole text, which the label may cut short.
void set_text(wxStaticText* text, const wxString& words) {
    if (text->GetLabel() != words) {
        text->SetLabel(words);
        text->SetToolTip(words);
    }
}

} // namespace

bool ProgressPanel::Seen::operator==(const Seen& o) const {
    return number == o.number && phase == o.phase && stopped == o.stopped && pass == o.pass &&
           nextPass == o.nextPass && frames == o.frames && busy == o.busy && notices == o.notices;
}

// The lines are stacked in the order state, frames, end, disk, then the notices.
ProgressPanel::ProgressPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              "SeriesProgress") {
    auto* lines = new wxBoxSizer(wxVERTICAL);
    state_ = line(this, lines, "ProgressState");
    state_->SetFont(state_->GetFont().Bold());
    frames_ = line(this, lines, "ProgressFrames");
    end_ = line(this, lines, "ProgressEnd");
    disk_ = line(this, lines, "ProgressDisk");
    auto* notices = new wxBoxSizer(wxVERTICAL);
    for (std::size_t i = 0; i < noticesShown; ++i)
        notices_.push_back(line(this, notices, wxString::Format("ProgressNotice%zu", i)));
    lines->Add(notices, 0, wxEXPAND | wxTOP, gap / 2);
    auto* margins = new wxBoxSizer(wxVERTICAL);
    margins->Add(lines, 0, wxEXPAND | wxALL, 2 * gap);
    SetSizer(margins);
    // Filled once at once, so the panel is never blank before the first tick or idle event.
    show(series_state());
    timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { show(series_state()); });
    // The countdowns change with the clock although nothing in Seen does, so a one-second tick
    // redraws them.
    timer_.Start(1000);
    Bind(wxEVT_IDLE, &ProgressPanel::idle, this);
}

// Stopped here so that no tick reaches a panel being destroyed.
ProgressPanel::~ProgressPanel() {
    timer_.Stop();
}

// Frame count and capture flag come from load() on shared counters; notices are compared by count
// alone, so a change that keeps their number waits for the next tick.
ProgressPanel::Seen ProgressPanel::seen(const SeriesState& state) const {
    return {state.number,       state.phase,       state.stopped,      state.pass,
            state.nextPassWall, frameCount.load(), captureBusy.load(), state.notices.size()};
}

// A pass, a notice or the series' end is shown as soon as the window is idle again.
void ProgressPanel::idle(wxIdleEvent& event) {
    // Skipped so that other idle handlers still run.
    event.Skip();
    const SeriesState state = series_state();
    if (!shown_ || !(*shown_ == seen(state)))
        show(state);
}

void ProgressPanel::show(const SeriesState& state) {
    // Recorded before drawing, so the next idle event compares against this state.
    shown_ = seen(state);
    const Time now = series_clock().wall_now();
    set_text(state_, state_words(state, now));
    show_figures(state);
    const std::size_t count = std::min(noticesShown, state.notices.size());
    for (std::size_t i = 0; i < noticesShown; ++i) {
        // The newest first.
        const SeriesNotice* notice =
            i < count ? &state.notices[state.notices.size() - 1 - i] : nullptr;
        // Lines beyond the notices there are get an empty label, which clears an older text.
        set_text(notices_[i],
                 notice ? seconds_text(notice->when) + "  " + wxString::FromUTF8(notice->text)
                        : wxString());
    }
}

// Once a series has ended, only what it took is left to say.
void ProgressPanel::show_figures(const SeriesState& state) {
    SeriesWatch* watch = series_watch();
    // No watch, or a watch with no figures, is taken the same way.
    const std::optional<SeriesFigures> figures = watch ? watch->figures() : std::nullopt;
    if (!figures || !state.under_way()) {
        // The count kept from the last running show lets an ended series still say how many frames
        // it took; a running series without figures shows nothing.
        set_text(frames_, framesTaken_ && !state.under_way()
                              ? wxString::Format("%d frames taken", *framesTaken_)
                              : wxString());
        set_text(end_, wxEmptyString);
        set_text(disk_, wxEmptyString);
        return;
    }
    framesTaken_ = figures->frames;
    const SeriesForecast forecast = forecast_series(*figures);
    set_text(frames_, frames_words(*figures));
    set_text(end_, end_words(*figures, forecast));
    set_text(disk_, disk_words(*figures, forecast, watch->battery()));
}
