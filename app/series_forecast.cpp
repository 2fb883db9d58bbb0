// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/series_forecast.h"

#include "capture/series_owner.h"

#include <algorithm>
#include <cstdint>
#include <wx/datetime.h>
#include <wx/filename.h>

namespace {

using Time = SeriesFigures::Time;
using Duration = std::chrono::system_clock::duration;

// An end further off is as good as none, and the fields take any number: past these the
// arithmetic in nanoseconds would overflow.
const long farthestMinutes = 50L * 366 * 24 * 60;
// With frames per pass capped here and maxFrames within 32 bits, frame counts times pass counts
// stay well inside long long.
const long mostFramesPerPass = 1000000;

// The figures as the series itself takes them: an interval out of its range is none.
SeriesFigures within_reach(SeriesFigures f) {
    // An interval below zero or beyond 32 bits becomes zero, one pass straight after another.
    if (f.plan.interval < 0 || f.plan.interval > long(UINT32_MAX))
        f.plan.interval = 0;
    // Negative runtimes are kept, since any non-zero runtime sets a deadline.
    f.plan.runtimeMinutes = std::clamp(f.plan.runtimeMinutes, -farthestMinutes, farthestMinutes);
    f.plan.maxFrames = std::clamp(f.plan.maxFrames, long(INT32_MIN), long(INT32_MAX));
    // A negative frames per pass becomes zero, which leaves no frame-limit end.
    f.framesPerPass = std::clamp(f.framesPerPass, 0L, mostFramesPerPass);
    // An armed series makes its first pass at its start time, and its runtime counts from then.
    if (f.armedUntil) {
        // If the start time is already past, the first pass counts as beginning now; the next pass
        // is cleared so that standing works from passSince.
        f.start = *f.armedUntil;
        f.passSince = std::max(f.now, *f.armedUntil);
        f.nextPass.reset();
    }
    return f;
}

// `passes` periods after `from`, unless that is beyond the farthest end.
std::optional<Time> after(Time from, long long passes, Duration period) {
    const Duration farthest = std::chrono::minutes(farthestMinutes);
    // Farthest is 26,352,000 minutes, 1,581,120,000 s; with a 10 s period, more than 158,112,000
    // passes is no end at all.
    if (passes > 0 && period > Duration::zero() && passes > farthest / period)
        return std::nullopt;
    return from + passes * period;
}

// Where the series stands once the pass under way (or the first, not yet begun) has ended:
// the moment the next pass begins, which is also when the limits are next tested, and the
// frames taken by then.
struct Standing {
    Time nextPass;
    long long frames;
};

// In a pause, the next pass time and the frame count are already known; otherwise the pass under
// way counts its frames as taken and ends at passSince plus its length, or now if it has overrun.
Standing standing(const SeriesFigures& f) {
    if (f.nextPass)
        return {*f.nextPass, f.frames};
    const Time passEnd = std::max(f.now, f.passSince + f.passLength);
    const Duration interval = std::chrono::seconds(f.plan.interval);
    // Pass at 12:00:00 lasting 20 s, interval 60 s, now 12:00:05: steady gives 12:01:00, otherwise
    // 12:01:20.
    return {f.plan.steady ? std::max(passEnd, f.passSince + interval) : passEnd + interval,
            f.frames + std::max(0L, f.framesPerPass)};
}

Duration pass_period(const SeriesFigures& f) {
    const Duration interval = std::chrono::seconds(f.plan.interval);
    // With the same figures, steady repeats every 60 s and otherwise every 80 s.
    return f.plan.steady ? std::max(f.passLength, interval) : f.passLength + interval;
}

struct Ending {
    Time end;
    std::optional<long long> frames;
};

// Ceiling division: a 125 s span with a 60 s period needs 3 passes; a span of zero or less needs
// none.
long long passes_to_cover(Duration span, Duration period) {
    return span <= Duration::zero() ? 0 : (span + period - Duration(1)) / period;
}

std::optional<Ending> frame_limit_end(const SeriesFigures& f, const Standing& s, Duration period) {
    // A maxFrames of zero means no frame limit.
    if (f.plan.maxFrames == 0 || f.framesPerPass <= 0)
        return std::nullopt;
    const long long left = f.plan.maxFrames - s.frames;
    // Counted in whole passes, so the limit can be overshot: limit 100, 90 frames, 4 per pass
    // gives 3 passes and 102 frames.
    const long long passes = left <= 0 ? 0 : (left + f.framesPerPass - 1) / f.framesPerPass;
    const std::optional<Time> end = after(s.nextPass, passes, period);
    if (!end)
        return std::nullopt;
    return Ending{*end, s.frames + passes * f.framesPerPass};
}

// The runtime and the end time are tested as each pause ends, so the series ends at the first
// test after its deadline.
Ending deadline_end(const SeriesFigures& f, const Standing& s, Duration period, Time deadline) {
    if (period <= Duration::zero())
        return Ending{std::max(s.nextPass, deadline), std::nullopt};
    // Next pass 12:01, deadline 12:05:30, period 60 s: 4.5 minutes needs 5 passes, so the series
    // ends at 12:06.
    const long long passes = passes_to_cover(deadline - s.nextPass, period);
    std::optional<long long> frames;
    if (passes <= INT32_MAX)
        frames = s.frames + passes * f.framesPerPass;
    return Ending{s.nextPass + passes * period, frames};
}

std::optional<Ending> earlier(std::optional<Ending> one, std::optional<Ending> other) {
    // A tie keeps the first; an absent one yields the other.
    return !one || (other && other->end < one->end) ? other : one;
}

const wxString separator = wxString::FromUTF8(" \u00b7 ");

} // namespace

wxString size_text(std::uint64_t bytes) {
    // SI units, powers of 1000, with one decimal; zero reads "0 B".
    return wxFileName::GetHumanReadableSize(wxULongLong(bytes), "0 B", 1, wxSIZE_CONV_SI);
}

wxString movie_length(long long frames) {
    const double seconds = static_cast<double>(frames) / movieFramesPerSecond;
    if (seconds < 60)
        return wxString::Format("%.1f s", seconds);
    const long long whole = static_cast<long long>(seconds);
    if (whole < 3600)
        return wxString::Format("%lld:%02lld", whole / 60, whole % 60);
    return wxString::Format("%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
}

wxString clock_text(Time when, Time now) {
    const wxDateTime at(std::chrono::system_clock::to_time_t(when));
    const wxDateTime today(std::chrono::system_clock::to_time_t(now));
    // The weekday is added only when the time falls on another local date than now.
    return at.Format(at.IsSameDate(today) ? "%H:%M" : "%a %H:%M");
}

// The series ends at the earliest of its frame limit, its runtime counted from its start (for an
// armed series, its start time) and its end time; with none of these, the forecast stays empty.
SeriesForecast forecast_series(const SeriesFigures& figures) {
    const SeriesFigures f = within_reach(figures);
    const Standing s = standing(f);
    const Duration period = pass_period(f);
    std::optional<Ending> ending = frame_limit_end(f, s, period);
    if (f.plan.runtimeMinutes != 0)
        ending =
            earlier(ending, deadline_end(f, s, period,
                                         f.start + std::chrono::minutes(f.plan.runtimeMinutes)));
    if (f.endAt)
        ending = earlier(ending, deadline_end(f, s, period, *f.endAt));

    SeriesForecast forecast;
    if (!ending)
        return forecast;
    forecast.end = ending->end;
    // A frame count beyond 32 bits is dropped, which also leaves no room figure.
    if (ending->frames && *ending->frames <= INT32_MAX)
        forecast.framesAtEnd = static_cast<int>(*ending->frames);
    if (forecast.framesAtEnd && f.pictureSize)
        forecast.roomNeeded = *f.pictureSize * static_cast<std::uint64_t>(
                                                   std::max(0, *forecast.framesAtEnd - f.frames));
    forecast.diskShort = forecast.roomNeeded && f.freeBytes && *forecast.roomNeeded > *f.freeBytes;
    return forecast;
}

wxString progress_text(const SeriesFigures& f, const SeriesForecast& forecast,
                       const std::optional<std::string>& battery, const std::string& notice) {
    wxArrayString parts;
    // A disk warning and then the notice lead the line, ahead of the count.
    if (forecast.diskShort)
        parts.Add("The disk will not last: " + size_text(*forecast.roomNeeded) + " needed, " +
                  size_text(*f.freeBytes) + " free");
    if (!notice.empty())
        parts.Add(wxString::FromUTF8(notice));

    wxString count = wxString::Format("Frame %d", f.frames);
    if (f.plan.maxFrames != 0)
        count += wxString::Format(" of %ld", f.plan.maxFrames);
    if (f.plan.runtimeMinutes != 0) {
        const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(f.now - f.start);
        count += wxString::Format(", minute %lld of %ld", static_cast<long long>(minutes.count()),
                                  f.plan.runtimeMinutes);
    }
    parts.Add(count);

    // Only one state part is shown, in this order of rank: camera lost, armed, next pass,
    // capturing.
    if (f.cameraLostSince) {
        parts.Add("waiting for the camera since " + clock_text(*f.cameraLostSince, f.now));
    } else if (f.armedUntil) {
        const auto wait = std::chrono::ceil<std::chrono::minutes>(*f.armedUntil - f.now);
        // Rounded up to whole minutes: 125.5 minutes to wait reads "2 h 06 min".
        const long long minutes = std::max<long long>(0, wait.count());
        parts.Add("starts " + clock_text(*f.armedUntil, f.now) +
                  wxString::Format(", in %lld h %02lld min", minutes / 60, minutes % 60));
    } else if (f.nextPass) {
        const auto wait = std::chrono::ceil<std::chrono::seconds>(*f.nextPass - f.now);
        parts.Add(wxString::Format("next in %lld s",
                                   static_cast<long long>(std::max<long long>(0, wait.count()))));
    } else {
        parts.Add("capturing");
    }
    parts.Add(forecast.end ? "ends about " + clock_text(*forecast.end, f.now) : "no end set");
    parts.Add(forecast.framesAtEnd ? "movie " + movie_length(*forecast.framesAtEnd)
                                   : "movie " + movie_length(f.frames) + " so far");
    // Left out when the disk is short, since the warning at the front already gives both sizes.
    if (f.freeBytes && !forecast.diskShort)
        parts.Add(forecast.roomNeeded ? "disk " + size_text(*forecast.roomNeeded) + " of " +
                                            size_text(*f.freeBytes) + " free"
                                      : "disk " + size_text(*f.freeBytes) + " free");
    if (battery)
        parts.Add("battery " + wxString::FromUTF8(*battery));
    wxString line;
    for (const wxString& part : parts)
        line += (line.empty() ? "" : separator) + part;
    return line;
}

void take_owner_figures(const SeriesState& state, const SeriesProgress& progress,
                        SeriesFigures& figures) {
    // Steady cadence becomes the steady flag; the other fields of figures are left untouched.
    figures.plan = {state.fields.interval, state.fields.runtime, state.fields.maxFrames,
                    state.options.cadence == Cadence::Steady};
    figures.armedUntil = progress.armedUntil;
    figures.nextPass = progress.nextPassWall;
    figures.endAt = progress.endAt;
    figures.cameraLostSince = camera_lost_since(state.notices);
}

// Walks back from the newest notice, passing over Info notices; any other kind newer than the last
// CameraLost means the camera is not lost.
std::optional<SeriesFigures::Time> camera_lost_since(const std::vector<SeriesNotice>& notices) {
    for (auto notice = notices.rbegin(); notice != notices.rend(); ++notice) {
        if (notice->kind == NoticeKind::CameraLost)
            return notice->when;
        if (notice->kind != NoticeKind::Info)
            return std::nullopt;
    }
    return std::nullopt;
}
