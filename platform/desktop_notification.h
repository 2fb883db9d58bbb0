// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/session_bus.h"

#include <string>

// A desktop notification through the freedesktop notification service
// (org.freedesktop.Notifications.Notify). Sent without waiting for an answer: without a
// notification service, nothing is shown and nothing is said.
struct DesktopNotification {
    std::string summary;
    std::string body;
};

// icon and desktopEntry name the program as its desktop entry does.
void send_desktop_notification(SessionBus& bus, const std::string& appName,
                               const std::string& desktopEntry,
                               const DesktopNotification& notification);
