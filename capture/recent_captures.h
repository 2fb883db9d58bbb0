// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/camera_loss.h"

#include <string>

// The files of the last passes' captures: a file the camera reports only after a later capture
// (the JPEG of a raw + JPEG pair, late) keeps the frame of the capture it belongs to, and a
// frame is metered once, on its raw file. Camera thread.

void remember_capture(const CapturedPicture& capture);
// A new series numbers its frames afresh.
void forget_captures();
// The frame of the remembered capture whose name differs from the file's only in its extension;
// `otherwise` when there is none.
int frame_of_file(const std::string& folder, const std::string& name, int otherwise);
// Whether one of the frame's files is a raw file, by its name.
bool frame_has_raw_file(int frame);
