// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/series_options.h"

#include <string>
#include <vector>

// $XDG_CONFIG_HOME/vantlow/vantlow.conf, with ~/.config when the variable is unset, empty or
// not an absolute path.
std::string series_options_path();

// Reads the options; a missing file gives the defaults silently. A value that does not parse
// gets its default and one line on the console, as does each line that the file's reader
// cannot make sense of and each key given more than once. A file that cannot be read at all (not
// a plain file, a link to nothing, larger than 64 KiB) is one line and the defaults. Keys it
// does not know are left alone: a later version's file reads without complaint. Each line is a
// notice of the series owner too, and is added to `said` when given.
SeriesOptions load_series_options(const std::string& path,
                                  std::vector<std::string>* said = nullptr);

// Writes the one key's value from `options` into its line of [Series], making the folder and
// the file if need be; every other line stays as it is. On failure returns false with the
// reason in `failure`.
bool save_series_option(const std::string& path, const std::string& key,
                        const SeriesOptions& options, std::string& failure);

// One key of [Series] by its name, for a page that edits them one at a time. Setting returns
// false, leaving `options` alone, when the text is no value of the key; expected is what the
// key takes ("decimal degrees from -90 to 90"). The text is the one the file holds.
bool set_series_option(SeriesOptions& options, const std::string& key, const std::string& text);
std::string series_option_text(const SeriesOptions& options, const std::string& key);
std::string series_option_expected(const std::string& key);
