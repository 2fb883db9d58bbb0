// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/launcher_entry.h"

#include <gio/gio.h>
#include <memory>

void LauncherEntry::show(const LauncherFigures& figures) {
    // shown_ starts with both figures unset, so a first call that sets nothing sends nothing.
    if (figures == shown_)
        return;
    shown_ = figures;
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    // An unset figure is sent as 0 with its visible flag false.
    g_variant_builder_add(&properties, "{sv}", "progress",
                          g_variant_new_double(figures.progress.value_or(0)));
    g_variant_builder_add(&properties, "{sv}", "progress-visible",
                          g_variant_new_boolean(figures.progress.has_value()));
    g_variant_builder_add(&properties, "{sv}", "count",
                          g_variant_new_int64(figures.count.value_or(0)));
    g_variant_builder_add(&properties, "{sv}", "count-visible",
                          g_variant_new_boolean(figures.count.has_value()));
    // The variant is sunk and owned by the shared_ptr so it survives in the lambda until the bus
    // connects. The signal is sent with no destination, so every listener on the bus receives it.
    std::shared_ptr<GVariant> update(
        g_variant_ref_sink(g_variant_new("(sa{sv})", appUri_.c_str(), &properties)),
        g_variant_unref);
    bus_.send([update](GDBusConnection* connection) {
        // The docks listen on any path.
        g_dbus_connection_emit_signal(connection, nullptr, "/io/github/vantlow/Vantlow",
                                      "com.canonical.Unity.LauncherEntry", "Update", update.get(),
                                      nullptr);
    });
}
