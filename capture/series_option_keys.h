// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/series_options.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Every key of [Series], once: the file's reader, the Series Options page and the check of the
// manual page all read this table, so a new key is one row of it.

// How the page lets the photographer set a key.
enum class OptionControl { Choice, Check, Number, Text };

struct OptionKey {
    std::string name;
    OptionControl control = OptionControl::Text;
    std::string label;    // before the control on the page
    std::string hint;     // a check box's text, a number's unit, the line below a text field
    std::string expected; // what the key takes, ending "... is not "
    // A choice's words as the file holds them, each with the text the page shows for it.
    std::vector<std::pair<std::string, std::string>> words;
    long least = 0, most = 0; // a number's range
    std::function<bool(const std::string& text, SeriesOptions& options)> read;
    std::function<std::string(const SeriesOptions& options)> write;

    std::string default_text() const { return write(SeriesOptions()); }
};

const std::vector<OptionKey>& series_option_keys();
// nullptr for a key the table does not hold.
const OptionKey* series_option_key(const std::string& name);
