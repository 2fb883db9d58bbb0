// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

// The bytes of the options file. It is small and plain: anything else is refused with a reason,
// and neither reading nor writing blocks on a FIFO, loops through links or reads without end.

constexpr std::size_t optionsFileLimit = 64 * 1024;

struct OptionsFileText {
    bool missing = false; // no file, nothing to say
    std::string text;
    std::string problem; // why the file cannot be used, such as "not a plain file"
};

OptionsFileText read_options_file(const std::string& path);

// Replaces the file's text at once: a new file beside it, flushed, then renamed over it. A link
// is followed, so that its target changes and the link stays. Makes the folder if need be.
bool replace_options_file(const std::string& path, const std::string& text, std::string& failure);
