// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The XDG autostart entry that starts Vantlow at login: $XDG_CONFIG_HOME/autostart/vantlow.desktop,
// with ~/.config when the variable is unset.
std::string autostart_entry_path();
// Writes the entry, or removes it. On failure returns false with the reason in `failure`.
bool set_autostart(bool on, std::string& failure);
