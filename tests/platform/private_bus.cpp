// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/private_bus.h"

#include <algorithm>
#include <gio/gio.h>
#include <sstream>
#include <stdexcept>

using namespace std::chrono_literals;

// Checks done() before each turn and again after it, so a condition that already holds returns
// true even with a zero limit; it returns false only once the steady clock has passed the
// deadline.
bool turn_main_loop_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        // A non-blocking turn returns FALSE when nothing was dispatched, and the 2 ms sleep then
        // keeps the loop from spinning a core while it waits on another process.
        if (!g_main_context_iteration(nullptr, FALSE))
            g_usleep(2000);
    }
    return true;
}

PrivateBus::PrivateBus(const char* variable)
    : daemon_({DBUS_DAEMON, "--session", "--nofork", "--print-address"}) {
    // With --print-address the daemon's first output line is its bus address; this waits up to 10
    // s for it.
    address_ = daemon_.read_line(10s);
    if (address_.empty())
        throw std::runtime_error("dbus-daemon gave no address");
    // The variable is set last, so a daemon that gives no address throws before the environment is
    // touched.
    variable_.emplace(variable, address_.c_str());
}

// The toolkit may have taken the bus for GIO's shared session connection meanwhile, which ends
// the process with SIGTERM when its bus goes away.
PrivateSessionBus::~PrivateSessionBus() {
    // The body runs before the base class ends the daemon, so the flag is cleared while the bus is
    // still up; the unref drops only the reference that g_bus_get_sync added.
    if (GDBusConnection* shared = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
        g_dbus_connection_set_exit_on_close(shared, FALSE);
        g_object_unref(shared);
    }
}

StandInLogind::StandInLogind(const PrivateSystemBus& bus, const TempDir& dir, int answer_delay_ms)
    : StandInLog(dir, "login1.log"),
      process_({LOGIN1_STANDIN, bus.address(), log_, std::to_string(answer_delay_ms)}) {
    if (process_.read_line(10s) != "ready")
        throw std::runtime_error("the stand-in logind did not take its name");
}

StandInDesktop::StandInDesktop(const PrivateSessionBus& bus, const TempDir& dir, bool notifications)
    : StandInLog(dir, "desktop.log"),
      process_({DESKTOP_STANDIN, bus.address(), log_,
                notifications ? "notifications" : "no-notifications"}) {
    if (process_.read_line(10s) != "ready")
        throw std::runtime_error("the stand-in desktop did not start");
}

// The trailing space makes this an exact first-word test: for "update", a line "updates ..." is
// left out.
std::vector<std::string> StandInDesktop::lines_of(const std::string& kind) const {
    std::vector<std::string> out;
    for (const std::string& line : lines())
        if (line.rfind(kind + " ", 0) == 0)
            out.push_back(line);
    return out;
}

std::vector<std::string> StandInLog::lines() const {
    std::istringstream in(read_file(log_));
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Each poll re-reads the log and needs a whole line equal to `line`, not a part of one.
bool StandInLog::logs(const std::string& line, std::chrono::milliseconds limit) const {
    return turn_main_loop_until(
        [&] {
            const auto all = lines();
            return std::find(all.begin(), all.end(), line) != all.end();
        },
        limit);
}
