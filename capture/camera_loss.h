// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// A picture of a pass on the camera's card.
struct CapturedPicture {
    std::string folder;
    std::string name;
    int frame; // in the series
    std::chrono::system_clock::time_point captured;
    bool downloaded = false; // only its deletion is left
};

// A camera that went in the middle of a pass of a series that waits for it.
struct CameraLoss {
    int code;                                    // what the call that found it gone gave
    std::chrono::steady_clock::time_point since; // on the series clock
    std::vector<CapturedPicture> pending;        // left on the card, in capture order
    long reconnectMinutes;
    // Set when a capture was under way: its picture, which no one named, may be on the card,
    // in the folder of the newest picture known and named after it.
    std::optional<CapturedPicture> lostCaptureAfter;
};

// Whether a result is what an unplugged, switched off or seized body gives.
bool is_lost_camera_code(int result);

std::string camera_lost_text(int code, long reconnectMinutes);
std::string camera_back_text(std::chrono::steady_clock::duration away);
