// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/series_schedule.h"
#include "capture/series_time.h"

#include <optional>
#include <string>

// The options of a series that are kept between runs: group [Series] of
// $XDG_CONFIG_HOME/vantlow/vantlow.conf. Without the file every option has its default and
// the program behaves as it always did.

enum class Cadence { Pause, Steady };
enum class CameraLost { End, Reconnect };
enum class Apertures { Fixed, Free };
enum class Sidecars { None, Xmp };
enum class Resume { No, Ask, Yes };

struct SeriesOptions {
    Cadence cadence = Cadence::Pause;
    CameraLost onCameraLost = CameraLost::End;
    long reconnectMinutes = 30;
    bool keepAwake = true;
    SeriesTime startAt = SeriesTime::now();
    SeriesTime endAt = SeriesTime::limits();
    std::optional<double> latitude;  // degrees, north positive
    std::optional<double> longitude; // degrees, east positive
    // The exposure follows the light between passes.
    bool followLight = false;
    double targetBrightness = 0; // EV from mid-grey
    double maxStepEv = 0.33;     // a third of a stop, as the settings' scales count it
    double slowestShutter = 30;  // seconds
    long highestIso = 6400;
    Apertures apertures = Apertures::Fixed;
    // A second field of the status bar shows the progress while a series runs.
    bool progressLine = false;
    // Beside each raw file, an XMP sidecar that evens out the series' brightness.
    Sidecars sidecars = Sidecars::None;
    // The preview and the gallery show raw files too, not only JPEGs.
    bool showRaw = false;
    // A series cut off by the process's death goes on at the next start.
    Resume resume = Resume::No;
    // An XDG autostart entry starts Vantlow at login, so a series goes on after a power cut.
    bool startAtLogin = false;

    // Both coordinates, or nothing when either is unset.
    std::optional<Location> location() const;

    bool operator==(const SeriesOptions& other) const;
    bool operator!=(const SeriesOptions& other) const { return !(*this == other); }
};
