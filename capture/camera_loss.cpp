// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/camera_loss.h"

#include <algorithm>
#include <gphoto2/gphoto2-result.h>
#include <sstream>

// Any other error, like GP_OK itself, gives false.
bool is_lost_camera_code(int result) {
    switch (result) {
    case GP_ERROR_IO:
    case GP_ERROR_TIMEOUT:
    case GP_ERROR_IO_READ:
    case GP_ERROR_IO_WRITE:
    case GP_ERROR_IO_USB_FIND:
    case GP_ERROR_IO_USB_CLAIM:
    case GP_ERROR_IO_LOCK:
    case GP_ERROR_MODEL_NOT_FOUND:
    case GP_ERROR_CAMERA_BUSY:
        return true;
    default:
        return false;
    }
}

std::string camera_lost_text(int code, long reconnectMinutes) {
    std::ostringstream text;
    text << "Camera lost (" << code << ": " << gp_result_as_string(code)
         << "); trying to reconnect every 2 seconds for up to " << reconnectMinutes
         << (reconnectMinutes == 1 ? " minute." : " minutes.");
    return text.str();
}

std::string camera_back_text(std::chrono::steady_clock::duration away) {
    const long seconds = static_cast<long>(
        std::chrono::round<std::chrono::seconds>(std::max(away, away.zero())).count());
    std::ostringstream text;
    text << "Camera back after ";
    // Worked numbers: 3725 s gives "1 h 2 min", with the seconds dropped; 125 s gives "2 min 5 s";
    // 59.6 s rounds to 60 and gives "1 min 0 s".
    if (seconds >= 3600)
        text << seconds / 3600 << " h " << seconds % 3600 / 60 << " min";
    else if (seconds >= 60)
        text << seconds / 60 << " min " << seconds % 60 << " s";
    else
        text << seconds << " s";
    text << "; going on with the series.";
    return text.str();
}
