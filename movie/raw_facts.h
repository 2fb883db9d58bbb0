// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

// What the movie needs of a raw file before decoding it, from LibRaw's reading of its header.
struct RawFacts {
    unsigned width = 0, height = 0; // upright, as decode_raw_scaled turns the picture
    std::optional<double> captured; // seconds since the epoch, when the file says
};

// False when LibRaw cannot read the header: the file is damaged or of a kind it does not know.
bool read_raw_facts(const std::string& path, RawFacts* facts);
