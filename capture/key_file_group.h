// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

// One group of a key file's text, read with GLib's GKeyFile, which reports what it cannot read
// instead of asserting.
struct KeyFileGroup {
    std::map<std::string, std::string> values; // a key given twice has its last value
    std::set<std::string> repeated;            // keys given more than once
    std::vector<std::string> problems;         // "line 5: ...", one for each line left out
};

// A line GKeyFile cannot read costs only itself: it is reported with its number and left out.
// A group given twice reads as one.
KeyFileGroup read_key_file_group(const std::string& text, const std::string& group);

// `text` with the key's line in the group saying `value`, escaped as GKeyFile writes it. Only
// that line changes: the key's last line in the group, or a new one at the group's end, or a
// new group at the end of the text.
std::string with_key_line(const std::string& text, const std::string& group, const std::string& key,
                          const std::string& value);
