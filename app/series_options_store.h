// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/series_options.h"

#include <string>
#include <vector>

// The series options as the photographer last set them. GUI thread.

// Reads them from the options file, once, while the window is built: a bad value is reported
// on the console before the camera is looked for.
void load_window_series_options();
// What the console heard as they were read.
const std::vector<std::string>& window_series_options_problems();

const SeriesOptions& window_series_options();

// Takes the options as the photographer has just changed them; the next series reads them.
void set_window_series_options(const SeriesOptions& options);
