// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop_notification.h"

#include <gio/gio.h>
#include <memory>

// Notify's arguments, in order: app name, 0 to replace no earlier notification, the desktop entry
// as icon, summary, body, no actions, hints, and -1 for the server's default timeout.
void send_desktop_notification(SessionBus& bus, const std::string& appName,
                               const std::string& desktopEntry,
                               const DesktopNotification& notification) {
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry",
                          g_variant_new_string(desktopEntry.c_str()));
    const gchar* const noActions[] = {nullptr};
    // g_variant_ref_sink takes the floating reference, so the shared_ptr owns the variant. The
    // lambda's copy keeps it alive while the send waits for a connection.
    std::shared_ptr<GVariant> call(
        g_variant_ref_sink(g_variant_new("(susss^asa{sv}i)", appName.c_str(), 0u,
                                         desktopEntry.c_str(), notification.summary.c_str(),
                                         notification.body.c_str(), noActions, &hints, -1)),
        g_variant_unref);
    bus.send([call](GDBusConnection* connection) {
        // No answer is asked for, so none is waited for, and a missing service says nothing.
        g_dbus_connection_call(connection, "org.freedesktop.Notifications",
                               "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                               "Notify", call.get(), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                               nullptr, nullptr);
    });
}
