// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/camera_loss.h"

#include <optional>
#include <vector>

// Finding pictures on the camera's card that no one named: the capture cut short by a lost camera
// or by the process's death. Cards hold thousands of files, so only the folder the camera writes
// to is listed, and the folders after it. Camera thread.

// Where the card stands before a capture: the newest picture of the folder the camera writes to,
// with no name when that folder holds none; none when the card cannot be read.
std::optional<CapturedPicture> card_mark();

// The pictures newer than `newest`, in order: the later names of its folder, then every picture
// of the folders after it, where the camera goes on once a folder is full. Their frame is 0.
std::vector<CapturedPicture> pictures_after(const CapturedPicture& newest);

bool on_card(const CapturedPicture& picture);
