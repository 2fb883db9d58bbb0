// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <wx/string.h>

// The three fields a series reads once, as the series and its progress line both take them.
struct SeriesFields {
    long interval = 0;  // seconds, within the 32-bit count the pause takes
    long runtime = 0;   // minutes, 0: no limit
    long maxFrames = 0; // 0: no limit
    // The console lines of the fields that did not read whole, in their order.
    std::string errors;
};

// A text that is no whole number keeps its leading number, and one with no number, or out of
// range, gives 0; either way it earns its error line.
SeriesFields read_series_fields(const wxString& interval, const wxString& runtime,
                                const wxString& maxFrames);
