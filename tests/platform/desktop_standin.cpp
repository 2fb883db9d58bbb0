// SPDX-License-Identifier: GPL-3.0-or-later
// Stands in for the desktop on a private session bus: a dock that follows the launcher entry
// signal and, unless told there is none, the notification service. Appends to LOG one line per
// signal and per notification:
//   update URI progress=0.50 progress-visible=true count=1 count-visible=true
//   notify N app=... icon=... summary=... body=... desktop-entry=...
// Prints "ready" once it listens and, with the service, owns its name.
//   desktop_standin BUS_ADDRESS LOG [no-notifications]
#include <cstdio>
#include <cstring>
#include <gio/gio.h>

namespace {

const char* const kInterface = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg name="app_name" type="s" direction="in"/>
      <arg name="replaces_id" type="u" direction="in"/>
      <arg name="app_icon" type="s" direction="in"/>
      <arg name="summary" type="s" direction="in"/>
      <arg name="body" type="s" direction="in"/>
      <arg name="actions" type="as" direction="in"/>
      <arg name="hints" type="a{sv}" direction="in"/>
      <arg name="expire_timeout" type="i" direction="in"/>
      <arg name="id" type="u" direction="out"/>
    </method>
  </interface>
</node>)";

FILE* log_file = nullptr;
unsigned notifications = 0;

void log_line(gchar* line) {
    fprintf(log_file, "%s\n", line);
    fflush(log_file);
    g_free(line);
}

const char* yes_no(GVariant* properties, const char* key) {
    gboolean value = FALSE;
    if (!g_variant_lookup(properties, key, "b", &value))
        return "missing";
    return value ? "true" : "false";
}

void on_update(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
               GVariant* parameters, gpointer) {
    const gchar* uri;
    GVariant* properties;
    g_variant_get(parameters, "(&s@a{sv})", &uri, &properties);
    gdouble progress = -1;
    gint64 count = -1;
    g_variant_lookup(properties, "progress", "d", &progress);
    g_variant_lookup(properties, "count", "x", &count);
    log_line(g_strdup_printf("update %s progress=%.2f progress-visible=%s count=%" G_GINT64_FORMAT
                             " count-visible=%s",
                             uri, progress, yes_no(properties, "progress-visible"), count,
                             yes_no(properties, "count-visible")));
    g_variant_unref(properties);
}

void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer) {
    const gchar *app, *icon, *summary, *body;
    guint32 replaces;
    GVariant *actions, *hints;
    gint32 timeout;
    g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", &app, &replaces, &icon, &summary, &body,
                  &actions, &hints, &timeout);
    const gchar* entry = "missing";
    g_variant_lookup(hints, "desktop-entry", "&s", &entry);
    const unsigned number = ++notifications;
    log_line(g_strdup_printf("notify %u app=%s icon=%s summary=%s body=%s desktop-entry=%s", number,
                             app, icon, summary, body, entry));
    g_variant_unref(actions);
    g_variant_unref(hints);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", number));
}

void on_name(GDBusConnection*, const gchar*, gpointer) {
    printf("ready\n");
    fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s BUS_ADDRESS LOG [no-notifications]\n", argv[0]);
        return 2;
    }
    log_file = fopen(argv[2], "a");
    if (!log_file)
        return 1;
    const bool service = argc < 4 || strcmp(argv[3], "no-notifications") != 0;
    GError* error = nullptr;
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        argv[1],
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    GDBusNodeInfo* node = bus ? g_dbus_node_info_new_for_xml(kInterface, &error) : nullptr;
    if (!node) {
        fprintf(stderr, "%s\n", error->message);
        return 1;
    }
    g_dbus_connection_signal_subscribe(bus, nullptr, "com.canonical.Unity.LauncherEntry", "Update",
                                       nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_update,
                                       nullptr, nullptr);
    if (service) {
        const GDBusInterfaceVTable vtable{on_call, nullptr, nullptr, {}};
        g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications",
                                          node->interfaces[0], &vtable, nullptr, nullptr, nullptr);
        // The bus answers in order: once the name is owned, the match rule is in place too.
        g_bus_own_name_on_connection(bus, "org.freedesktop.Notifications",
                                     G_BUS_NAME_OWNER_FLAGS_NONE, on_name, nullptr, nullptr,
                                     nullptr);
    } else {
        // A call answered after the match rule was sent: the rule is in place.
        GVariant* id = g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId",
            nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        if (id)
            g_variant_unref(id);
        on_name(bus, nullptr, nullptr);
    }
    g_main_loop_run(g_main_loop_new(nullptr, FALSE));
}
