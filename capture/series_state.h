// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/camera_loss.h"
#include "capture/ramp_memory.h"
#include "capture/series_fields.h"
#include "capture/series_options.h"

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

// What a series is and where it stands, as plain data: what its owner holds and its journal keeps.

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
    // Where the card stood before its first capture, in a series that may have to find that
    // capture's picture again.
    std::optional<CapturedPicture> cardMark;
    // Taken up again from its journal after the process that ran it died, with this many frames.
    bool resumed = false;
    int resumedFrames = 0;

    // The camera lost by the last pass or fetch, in a series that waits for it.
    std::optional<CameraLoss> pendingLoss;
    // Exposure boxes the photographer chose during a series that follows the light.
    std::set<std::string> chosenByHand;
    // Its ramp after the last pass that followed the light.
    RampMemory ramp;
    // The newest last; the oldest go beyond a few dozen.
    std::vector<SeriesNotice> notices;

    bool under_way() const {
        return !stopped && phase != SeriesPhase::None && phase != SeriesPhase::Ended;
    }
};
