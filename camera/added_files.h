// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <string>
#include <vector>

// A file the camera reports after a capture without naming it in the capture's answer: the
// second file of a raw + JPEG pair, or one that came too late for the pass before.
struct AddedFile {
    std::string folder;
    std::string name;
};

// How long a wait that brings no file ends the search, and how long it may last in all.
struct AddedFileWaits {
    std::chrono::milliseconds quiet{250};
    std::chrono::milliseconds bound{3000};
};

// Takes the camera's added-file events until a wait brings none, in the order reported. The
// pass is the only caller of gp_camera_wait_for_event: an event nobody took stays with the
// driver for the next pass. A driver without events answers at once and adds nothing. Camera
// thread.
std::vector<AddedFile> wait_for_added_files(const AddedFileWaits& waits = {});
