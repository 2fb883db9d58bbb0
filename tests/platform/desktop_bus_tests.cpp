// SPDX-License-Identifier: GPL-3.0-or-later
// The icon's figures and the notifications as they reach a stand-in desktop on a private session
// bus: in order, only when changed, not from an owner gone before its connection, and again on
// the next bus after one has gone.
#include "platform/desktop_notification.h"
#include "platform/launcher_entry.h"
#include "platform/private_bus.h"
#include "platform/session_bus.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

const std::string update = "update application://test.desktop ";

TEST(DesktopBus, FiguresAndNotificationsReachTheDesktopAndTheNextBus) {
    TempDir dir;
    SessionBus bus;
    LauncherEntry entry(bus, "application://test.desktop");
    {
        PrivateSessionBus session;
        StandInDesktop desktop(session, dir);
        {
            SessionBus gone;
            send_desktop_notification(gone, "Gone", "gone", {"Never", "shown"});
        }
        entry.show({0.25, 1});
        entry.show({0.25, 1});
        send_desktop_notification(bus, "App", "test", {"Summary", "A body"});
        entry.show({std::nullopt, 2});
        ASSERT_TRUE(desktop.logs(
            update + "progress=0.00 progress-visible=false count=2 count-visible=true"));
        ASSERT_TRUE(desktop.logs(
            "notify 1 app=App icon=test summary=Summary body=A body desktop-entry=test"));
        EXPECT_EQ(desktop.lines_of("update"),
                  (std::vector<std::string>{
                      update + "progress=0.25 progress-visible=true count=1 count-visible=true",
                      update + "progress=0.00 progress-visible=false count=2 count-visible=true"}));
        EXPECT_EQ(desktop.lines_of("notify").size(), 1u);
    }
    // What is sent while the connection is on its way out is lost; the next bus hears the rest.
    TempDir nextDir;
    PrivateSessionBus session;
    StandInDesktop desktop(session, nextDir);
    long count = 3;
    ASSERT_TRUE(turn_main_loop_until(
        [&] {
            entry.show({1.0, count++});
            return !desktop.lines_of("update").empty();
        },
        10s));
    send_desktop_notification(bus, "App", "test", {"Again", "on the next bus"});
    EXPECT_TRUE(desktop.logs(
        "notify 1 app=App icon=test summary=Again body=on the next bus desktop-entry=test"));
}

} // namespace
