// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/camera_loss.h"
#include "capture/series_options.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class MyFrame;
struct CaptureRequest;
struct CaptureResult;

// Camera thread. One try to take the lost body back. When it is back, says so and fetches the
// pictures it left on its card into `fetched`, whose status text tells of the return.
bool take_camera_back(const CaptureRequest& request, const CameraLoss& loss,
                      CaptureResult* fetched);

// Series worker, after each pass of a series whose options ask it to wait for a lost camera:
// when the pass lost it, tries every 2 s to take it back until it is back and its pictures are
// fetched; until the series is stopped; or until the minutes are up, which ends the series as a
// failed capture does. `stopped` tells whether the series has ended.
void wait_for_lost_camera(MyFrame* frame, const SeriesOptions& options,
                          const std::function<bool()>& stopped);
