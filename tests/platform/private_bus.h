// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/child_process.h"
#include "support/environment_variable.h"
#include "support/temp_dir.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Turns GLib's default main context, as the GUI thread's event loop does, until done().
bool turn_main_loop_until(const std::function<bool()>& done, std::chrono::milliseconds limit);

// A bus of its own from dbus-daemon, which the code under test finds in the environment
// variable named, while the object lives.
class PrivateBus {
  public:
    explicit PrivateBus(const char* variable);

    const std::string& address() const { return address_; }

  private:
    ChildProcess daemon_;
    std::string address_;
    std::optional<EnvironmentVariable> variable_;
};

// Seen as the system bus (DBUS_SYSTEM_BUS_ADDRESS).
struct PrivateSystemBus : PrivateBus {
    PrivateSystemBus() : PrivateBus("DBUS_SYSTEM_BUS_ADDRESS") {}
};

// Seen as the session bus (DBUS_SESSION_BUS_ADDRESS).
struct PrivateSessionBus : PrivateBus {
    PrivateSessionBus() : PrivateBus("DBUS_SESSION_BUS_ADDRESS") {}
    ~PrivateSessionBus();
};

// A stand-in service that logs what it is asked, one line each.
class StandInLog {
  public:
    std::vector<std::string> lines() const;
    // Waits for the line, turning the main context meanwhile.
    bool logs(const std::string& line,
              std::chrono::milliseconds limit = std::chrono::seconds(5)) const;

  protected:
    StandInLog(const TempDir& dir, const char* name) : log_(dir.file(name)) {}
    std::string log_;
};

// The stand-in logind on a system bus: "inhibit N what=... who=... why=... mode=..." for each
// call and "released N" when the caller's end closes.
class StandInLogind : public StandInLog {
  public:
    StandInLogind(const PrivateSystemBus& bus, const TempDir& dir, int answer_delay_ms = 0);

  private:
    ChildProcess process_;
};

// The stand-in desktop on a session bus: a dock that logs each launcher entry update
// ("update URI progress=0.50 progress-visible=true count=1 count-visible=true") and, unless
// there is to be none, a notification service ("notify N app=... icon=... summary=... body=...
// desktop-entry=...").
class StandInDesktop : public StandInLog {
  public:
    StandInDesktop(const PrivateSessionBus& bus, const TempDir& dir, bool notifications = true);

    // The lines that begin with `kind` ("update", "notify").
    std::vector<std::string> lines_of(const std::string& kind) const;

  private:
    ChildProcess process_;
};
