// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/camera_loss.h"
#include "capture/series_state.h"

// What the cut pass of a series whose process died may have left on the camera, from its record
// and its journal: pictures after the newest the record names (or, when it names none, after
// where the card stood before the first capture), and the pictures of that pass written but
// perhaps not yet deleted. Fetched as after a reconnect.
CameraLoss left_on_camera(const SeriesState& series);
