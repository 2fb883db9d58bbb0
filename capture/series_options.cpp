// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/series_options.h"

// Copies the two stored degree values into the Location, latitude first, then longitude.
std::optional<Location> SeriesOptions::location() const {
    if (!latitude || !longitude)
        return std::nullopt;
    return Location{*latitude, *longitude};
}
