// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

typedef struct _GDBusConnection GDBusConnection;

// A connection of the program's own to the session bus, for what it tells the desktop. The
// window never waits for it: the connection is made in the background, and whatever is sent
// before it is there waits in line. Without a session bus, what is sent is dropped, silently, and
// the bus is looked for again a minute later.
//
// Use it from the thread that runs GLib's default main context, the GUI thread under wxGTK.
class SessionBus {
  public:
    using Send = std::function<void(GDBusConnection* connection)>;

    SessionBus() = default;
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    void send(Send send);

  private:
    struct Request;

    void connected(GDBusConnection* connection);
    void forget_connection();

    GDBusConnection* connection_ = nullptr;
    unsigned long closedHandler_ = 0;
    Request* request_ = nullptr;
    std::vector<Send> waiting_;
    std::optional<std::chrono::steady_clock::time_point> failedAt_;
};
