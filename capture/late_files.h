// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/camera_loss.h"

#include <string>

// The captures of the last passes, so that a file the camera reports only after a later capture
// (the JPEG of a raw + JPEG pair, late) keeps the frame of the capture it belongs to. Camera
// thread.

void remember_capture(const CapturedPicture& capture);
// A new series numbers its frames afresh.
void forget_captures();
// The frame of the remembered capture whose name differs from the file's only in its extension;
// `otherwise` when there is none.
int frame_of_file(const std::string& folder, const std::string& name, int otherwise);
