// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/session_bus.h"

#include <gio/gio.h>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace {

// Sending is cheap, but looking for a bus that is not there at every frame of a series is not.
const auto retryAfter = std::chrono::minutes(1);

// The session bus as the desktop names it. GIO would fall back on starting a bus of its own
// with dbus-launch, which waits and leaves a daemon behind; a desktop always names its bus.
std::optional<std::string> session_bus_address() {
    if (const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return std::string(address);
    const char* runtime = g_getenv("XDG_RUNTIME_DIR");
    if (!runtime)
        return std::nullopt;
    const std::string socket = std::string(runtime) + "/bus";
    struct stat status;
    if (stat(socket.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode))
        return std::nullopt;
    gchar* escaped = g_dbus_address_escape_value(socket.c_str());
    std::string address = std::string("unix:path=") + escaped;
    g_free(escaped);
    return address;
}

} // namespace

// One attempt to connect. It outlives its owner when the owner goes before the answer, as GIO
// still calls back then.
struct SessionBus::Request {
    SessionBus* owner;
    GCancellable* cancellable = g_cancellable_new();

    explicit Request(SessionBus* o) : owner(o) {}
    ~Request() { g_object_unref(cancellable); }

    static void answered(GObject*, GAsyncResult* result, gpointer data) {
        auto* request = static_cast<Request*>(data);
        GDBusConnection* connection = g_dbus_connection_new_for_address_finish(result, nullptr);
        if (request->owner) {
            request->owner->request_ = nullptr;
            request->owner->connected(connection);
        } else if (connection) {
            g_object_unref(connection);
        }
        delete request;
    }
};

SessionBus::~SessionBus() {
    if (request_) {
        request_->owner = nullptr;
        g_cancellable_cancel(request_->cancellable);
    }
    if (!connection_)
        return;
    g_signal_handler_disconnect(connection_, closedHandler_);
    // What is still in line goes out before the connection is let go.
    g_dbus_connection_flush(
        connection_, nullptr,
        +[](GObject* connection, GAsyncResult*, gpointer) { g_object_unref(connection); }, nullptr);
}

void SessionBus::send(Send send) {
    if (connection_) {
        send(connection_);
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (failedAt_ && now - *failedAt_ < retryAfter)
        return;
    waiting_.push_back(std::move(send));
    if (request_)
        return;
    const std::optional<std::string> address = session_bus_address();
    if (!address) {
        waiting_.clear();
        failedAt_ = now;
        return;
    }
    request_ = new Request(this);
    g_dbus_connection_new_for_address(
        address->c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, request_->cancellable, Request::answered, request_);
}

// Null when there is no bus there: what waited is dropped.
void SessionBus::connected(GDBusConnection* connection) {
    std::vector<Send> waiting;
    waiting.swap(waiting_);
    if (!connection) {
        failedAt_ = std::chrono::steady_clock::now();
        return;
    }
    failedAt_.reset();
    connection_ = connection;
    // A bus that goes away is looked for again at the next send, rather than ending the program as
    // GIO's shared connection would.
    closedHandler_ = g_signal_connect_swapped(
        connection_, "closed", G_CALLBACK(+[](SessionBus* bus) { bus->forget_connection(); }),
        this);
    for (const Send& send : waiting)
        send(connection_);
}

void SessionBus::forget_connection() {
    if (!connection_)
        return;
    g_signal_handler_disconnect(connection_, closedHandler_);
    g_object_unref(connection_);
    connection_ = nullptr;
}
