// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/series_options_store.h"
#include "app/autostart.h"
#include "capture/series_options_file.h"

#include <iostream>

namespace {

// A function-local static, made on first use, so it is a default SeriesOptions until
// load_window_series_options fills it.
SeriesOptions& options() {
    static SeriesOptions held;
    return held;
}

std::vector<std::string>& problems() {
    static std::vector<std::string> said;
    return said;
}

} // namespace

void load_window_series_options() {
    problems().clear();
    // Problems are cleared first, so a second load reports only its own.
    options() = load_series_options(series_options_path(), &problems());
}

const std::vector<std::string>& window_series_options_problems() {
    return problems();
}

const SeriesOptions& window_series_options() {
    return options();
}

void set_window_series_options(const SeriesOptions& changed) {
    std::string failure;
    // Autostart is set only when StartAtLogin really changes; a failure goes to the console, and
    // the new options are taken all the same.
    if (changed.startAtLogin != options().startAtLogin &&
        !set_autostart(changed.startAtLogin, failure))
        std::cout << autostart_entry_path() << ": " << failure << std::endl;
    options() = changed;
}
