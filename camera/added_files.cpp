// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/added_files.h"

#include "camera/camera_handle.h"

#include <gphoto2/gphoto2-camera.h>

#include <algorithm>
#include <cstdlib>

// Each wait lasts the smaller of quiet and the time left before bound. With the defaults of 250
// and 3000 ms, a wait begun 2900 ms in gets at most 100 ms. The loop also ends at the first
// timeout or error.
std::vector<AddedFile> wait_for_added_files(const AddedFileWaits& waits) {
    using Clock = std::chrono::steady_clock;
    std::vector<AddedFile> files;
    const Clock::time_point end = Clock::now() + waits.bound;
    for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
        CameraEventType type = GP_EVENT_UNKNOWN;
        void* data = nullptr;
        const int result =
            gp_camera_wait_for_event(cameraHandle.camera, int(std::min(waits.quiet, left).count()),
                                     &type, &data, cameraHandle.context);
        // Only a file-added event that carries data is kept; any other event still lets the loop
        // go on waiting.
        if (result == GP_OK && type == GP_EVENT_FILE_ADDED && data) {
            const auto* path = static_cast<const CameraFilePath*>(data);
            files.push_back({path->folder, path->name});
        }
        // Data is freed for every event, kept or not, because the path has already been copied
        // into strings.
        std::free(data);
        // Other events (a property changed, the capture complete) come before the file.
        if (result != GP_OK || type == GP_EVENT_TIMEOUT)
            break;
    }
    return files;
}
