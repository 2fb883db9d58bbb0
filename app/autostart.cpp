// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/autostart.h"

#include <wx/utils.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

std::string autostart_entry_path() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // Only an absolute XDG_CONFIG_HOME counts, as the XDG base directory rules ask; an unset,
    // empty or relative value falls back to .config in the home directory.
    const std::string base =
        configHome && configHome[0] == '/' ? configHome : wxGetHomeDir().ToStdString() + "/.config";
    return base + "/autostart/vantlow.desktop";
}

bool set_autostart(bool on, std::string& failure) {
    const std::filesystem::path path = autostart_entry_path();
    std::error_code error;
    if (!on) {
        // Removing an entry that is not there is no error: remove then returns false and leaves
        // error clear.
        std::filesystem::remove(path, error);
        failure = error.message();
        return !error;
    }
    // An error here is not reported on its own; opening the file then fails, and the stream's
    // state carries that.
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream entry(path);
    entry << "[Desktop Entry]\nType=Application\nName=Vantlow\n"
             "Comment=Goes on with a time-lapse series after a power cut\nExec=vantlow\n"
             "Icon=vantlow\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
    entry.close();
    // Checked after close, so a write that fails while flushing also counts as a failure.
    if (!entry)
        failure = std::strerror(errno);
    return bool(entry);
}
