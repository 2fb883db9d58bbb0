// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// A camera parameter as a pass writes it: its registry key and the text of its box, both in the
// locale's bytes.
struct ParameterSetting {
    std::string key;
    std::string value;
};

// Writes each setting whose text differs from what the camera holds now, read fresh for this
// call, then prints each one's "Paramater:", "Value:" and error lines in order; a setting the
// camera already holds costs no write and no error line. A setting that the driver can read and
// write on its own takes one single-setting read and, when it differs, one write; the others
// go together in one full read and at most one full write, and one by one, each with its own
// read and write, when that write fails, so that a value the camera refuses costs only its own
// setting. Camera thread.
void write_parameters(const std::vector<ParameterSetting>& settings);

// Writes one setting whatever the camera holds, without a console line, and returns its
// result. Camera thread.
int write_setting(const ParameterSetting& setting);
