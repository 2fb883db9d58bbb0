// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/session_bus.h"

#include <optional>
#include <string>

// What the program's icon in a dock or task bar carries: a progress bar and a count, through
// the launcher entry signal (com.canonical.Unity.LauncherEntry) that Ubuntu's dock, KDE's task
// manager and others follow. Nothing shows without such a dock.
struct LauncherFigures {
    std::optional<double> progress; // from 0 to 1; unset: no bar
    std::optional<long> count;      // unset: no count
    bool operator==(const LauncherFigures& o) const {
        return progress == o.progress && count == o.count;
    }
};

class LauncherEntry {
  public:
    // The URI names the desktop entry: "application://NAME.desktop".
    LauncherEntry(SessionBus& bus, std::string appUri) : bus_(bus), appUri_(std::move(appUri)) {}

    // Says only what has changed since the last time.
    void show(const LauncherFigures& figures);

  private:
    SessionBus& bus_;
    std::string appUri_;
    LauncherFigures shown_;
};
