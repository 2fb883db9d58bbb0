// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/reconnect.h"

#include "app/vantlow.h"
#include "camera/same_camera.h"
#include "capture/capture_pass.h"
#include "capture/gui_bridge.h"
#include "capture/series_clock.h"
#include "capture/series_owner.h"
#include "record/series_record.h"

#include <algorithm>
#include <gphoto2/gphoto2-result.h>
#include <iostream>
#include <sstream>

namespace {

using namespace std::chrono_literals;

constexpr auto kRetry = 2s;
// How soon a Stop or a closing window ends the wait.
constexpr auto kStopCheck = 100ms;

// Waits on the series clock until `when`; false when the series ended first.
bool wait_unless_stopped(std::chrono::steady_clock::time_point when,
                         const std::function<bool()>& stopped) {
    for (;;) {
        if (stopped())
            return false;
        const auto now = series_clock().now();
        if (now >= when)
            return true;
        gui_bridge().pause_until(std::min(when, now + kStopCheck));
    }
}

// Tries every 2 s from the loss on. True once the camera is back; false when the series ended.
bool reconnect(MyFrame* frame, const CameraLoss& loss, const std::function<bool()>& stopped) {
    const auto giveUp = loss.since + std::chrono::minutes(loss.reconnectMinutes);
    for (auto attempt = loss.since + kRetry;; attempt += kRetry) {
        if (!wait_unless_stopped(std::min(attempt, giveUp), stopped))
            return false;
        if (series_clock().now() >= giveUp) {
            gui_bridge().run_on_gui_thread(frame, [&] {
                if (!stopped())
                    frame->CameraNotBack(loss.code);
            });
            return false;
        }
        bool back = false;
        const bool open = gui_bridge().run_on_gui_thread(frame, [&] {
            if (!stopped())
                frame->ReconnectCamera(loss, [&back] { back = true; });
        });
        if (!open)
            return false;
        if (back)
            return true;
    }
}

} // namespace

bool take_camera_back(const CaptureRequest& request, const CameraLoss& loss,
                      CaptureResult* fetched) {
    if (reopen_same_camera() != GP_OK)
        return false;
    const std::string text = camera_back_text(series_clock().now() - loss.since);
    std::cout << text << std::endl << std::endl;
    SeriesRecordRow back;
    back.frame = request.framesBefore;
    back.pass = request.seriesPass;
    back.captured = std::chrono::system_clock::now();
    back.outcome = SeriesOutcome::CameraBack;
    series_record_add(back);
    *fetched = fetch_pictures(request, loss);
    // The return is the news, rather than a file written a moment after; a new loss more so.
    if (!fetched->lost)
        fetched->status = wxString::FromUTF8(text);
    return true;
}

void wait_for_lost_camera(MyFrame* frame, const SeriesOptions& options,
                          const std::function<bool()>& stopped) {
    if (options.onCameraLost != CameraLost::Reconnect)
        return;
    // A fetch after the return may lose the camera again.
    for (;;) {
        const std::optional<CameraLoss> loss = take_camera_loss();
        if (!loss || !reconnect(frame, *loss, stopped))
            return;
    }
}
