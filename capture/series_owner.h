// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/series_state.h"

#include <functional>
#include <optional>
#include <string>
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

// Start: a new series, newer than any worker still sleeping. GUI thread.
unsigned begin_series(const SeriesSettings& settings);
// A series taken up again from its journal, in place of any other. GUI thread.
unsigned resume_series(SeriesState state);
// Stop, or the window closing: the newest series ends, even one whose worker has not begun it.
void stop_series();
// Its worker has left its loop.
void end_series(unsigned number);

// Writes the newest series' journal, when it keeps one and still runs. Any thread.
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

// Where the card stood before the newest series' first capture, journalled before that capture.
// Camera thread.
void keep_card_mark(const CapturedPicture& mark);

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
