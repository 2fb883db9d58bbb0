// SPDX-License-Identifier: GPL-3.0-or-later
// A click on Stop can reach the window between a worker's request and its being served: the
// series must end there, with nothing of it after "Stopping capture.".
#include "series/series_window.h"

#include "app/command_turns.h"
#include "app/series_page.h"
#include "capture/run_state.h"

#include <functional>
#include <gtest/gtest.h>
#include <wx/eventfilter.h>

namespace {

// Clicks Stop once, just before the window serves the first worker request for which the
// condition holds.
class StopBeforeRequest : public wxEventFilter {
  public:
    StopBeforeRequest(wxObject* window, std::function<bool()> condition)
        : window_(window), condition_(std::move(condition)) {
        wxEvtHandler::AddFilter(this);
    }
    ~StopBeforeRequest() override { wxEvtHandler::RemoveFilter(this); }

    int FilterEvent(wxEvent& event) override {
        // Behind a camera job, such as the battery read, the request would wait and so would
        // the click: the moment is only there when the camera is idle.
        if (!clicked && event.GetEventType() == wxEVT_ASYNC_METHOD_CALL &&
            event.GetEventObject() == window_ && !command_turns().camera_busy() && condition_()) {
            clicked = true;
            click(stopButton);
        }
        return Event_Skip;
    }

    bool clicked = false;

  private:
    wxObject* window_;
    std::function<bool()> condition_;
};

const char pausedNone[] = "Sleeping for 0 seconds... ";

TEST(SeriesStopTiming, NothingOfTheSeriesFollowsAStopThatArrivesBeforeARequestIsServed) {
    struct Case {
        const char* moment;
        // Whether the request about to be served is the one of this moment, after the pass
        // whose picture is the last one taken.
        std::function<bool(const std::string& console)> request;
        const char* tail; // what that pass has printed before Stop
    };
    const Case cases[] = {
        {"the next pass", [](const std::string&) { return captureBusy.load(); },
         "Sleeping for 0 seconds... done.\n\n"},
        {"the sleeping text after a pass",
         [](const std::string& console) { return ends_with(console, "deleted from camera.\n\n"); },
         ""},
        {"the end of a pause",
         [](const std::string& console) { return ends_with(console, pausedNone); }, pausedNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("Stop before ") + c.moment);
        SeriesWindow w;
        w.settings("0", "0", "0");
        // From the second pass on, so that a pause has come before; the first moment the camera
        // is idle for.
        int taken = 0;
        StopBeforeRequest stop(w.frame->get(), [&] {
            const std::string console = w.console.text();
            taken = occurrences(console, "Capturing Image...");
            return taken >= 2 && c.request(console);
        });
        click(startButton);
        ASSERT_TRUE(series_ended(10000));
        ASSERT_TRUE(stop.clicked);
        std::string expected = std::string(startUp) + "Starting capture.\n\n" + w.pass(1, 1);
        for (int picture = 2; picture <= taken; ++picture)
            expected += pausedNone + std::string("done.\n\n") + w.pass(picture, picture);
        EXPECT_EQ(w.console.text(), expected + c.tail + stopping);
        EXPECT_EQ(w.camera.count("capture "), taken);
        EXPECT_EQ(buttons(), idle);
    }
}

} // namespace
