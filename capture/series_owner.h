// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/camera_loss.h"
#include "capture/series_fields.h"
#include "capture/series_options.h"

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>
#include <wx/string.h>

// The one owner of a series: made at Start, it holds everything the window, the worker and the
// passes know of it. Safe from any thread; whatever it hands out is a copy.

// What a series reads from the window when it begins.
struct SeriesSettings {
    wxString interval;
    wxString runtime;
    wxString maxFrames;
    wxString directory; // where its record goes
    SeriesOptions options;
};

enum class SeriesPhase {
    None,     // no series since start-up
    Starting, // Start pressed; its worker has not begun it yet
    Armed,    // waiting for its start time
    Running,
    Ended,
};

// What the photographer should hear of a series beyond the console: its end and why, the camera
// lost and back, and what else the series says along the way.
enum class NoticeKind { Info, SeriesEnded, CameraLost, CameraBack };
struct SeriesNotice {
    std::chrono::system_clock::time_point when; // on the series clock
    NoticeKind kind = NoticeKind::Info;
    std::string text;
};

// A series' state, as plain data.
struct SeriesState {
    using Wall = std::chrono::system_clock;
    using Steady = std::chrono::steady_clock;

    unsigned number = 0; // counted from 1 in each run of the program
    SeriesPhase phase = SeriesPhase::None;
    bool stopped = false; // Stop pressed, or the window closing

    // Read once, at Start.
    SeriesFields fields;
    std::string directory; // as the filesystem names it
    SeriesOptions options;
    std::optional<Wall::time_point> startAt; // armed until then; unset: at once
    std::optional<Wall::time_point> endAt;   // EndAt; unset: only the limits end it
    std::string timesProblem;                // why it cannot be armed

    // From its first pass on: the wall time its runtime counts from.
    std::optional<Wall::time_point> began;
    int pass = 0; // under way or last, from 1; missed slots of a steady cadence count too
    std::optional<Steady::time_point> nextPass; // between passes
    std::optional<Wall::time_point> nextPassWall;
    // When the first slot of its cadence was due: a resumed steady series keeps its slots.
    std::optional<Wall::time_point> firstSlotWall;
    std::string record; // its record's path; "" when it keeps none
    // Taken up again from its journal after the process that ran it died, with this many frames.
    bool resumed = false;
    int resumedFrames = 0;

    // The camera lost by the last pass or fetch, in a series that waits for it.
    std::optional<CameraLoss> pendingLoss;
    // Exposure boxes the photographer chose during a series that follows the light.
    std::set<std::string> chosenByHand;
    // The newest last; the oldest go beyond a few dozen.
    std::vector<SeriesNotice> notices;

    bool under_way() const {
        return !stopped && phase != SeriesPhase::None && phase != SeriesPhase::Ended;
    }
};

// Start: a new series, newer than any worker still sleeping. GUI thread.
unsigned begin_series(const SeriesSettings& settings);
// A series taken up again from its journal, in place of any other. GUI thread.
unsigned resume_series(SeriesState state);
// Stop, or the window closing: the newest series ends, even one whose worker has not begun it.
void stop_series();
// Its worker has left its loop.
void end_series(unsigned number);

// Writes the newest series' journal, when it keeps one and still runs. GUI thread.
void journal_series();

SeriesState series_state();
bool series_is_newest(unsigned number);
// Changes the series under the owner's lock while it is the newest; false when it is not.
bool change_series(unsigned number, const std::function<void(SeriesState&)>& change);

// The pass under way, or 0 when no series runs. GUI thread.
int series_pass();
bool series_under_way();

// Adds a notice to the newest series. Any thread.
void add_series_notice(NoticeKind kind, const std::string& text);

// Set in a series that waits for a lost camera: the minutes it waits.
std::optional<long> series_reconnect_minutes();
void note_camera_loss(const std::optional<CameraLoss>& loss);
std::optional<CameraLoss> take_camera_loss();

// Where the newest series stands, for the progress line. Times are on the series clock; a
// field that does not apply is unset.
struct SeriesProgress {
    bool underWay = false; // from Start until the series ends, armed or running
    std::optional<std::chrono::system_clock::time_point> armedUntil;
    std::optional<std::chrono::steady_clock::time_point> nextPass;
    std::optional<std::chrono::system_clock::time_point> nextPassWall;
    int framesTaken = 0;
    long frameLimit = 0; // 0: none
    // The moment from which the runtime limit ends the series once the wait under way is over.
    std::optional<std::chrono::system_clock::time_point> runtimeEnd;
    std::optional<std::chrono::system_clock::time_point> endAt;
};
SeriesProgress series_progress();
