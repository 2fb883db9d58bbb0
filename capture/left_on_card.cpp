// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/left_on_card.h"

#include "capture/series_clock.h"
#include "record/series_record.h"

#include <algorithm>
#include <gphoto2/gphoto2-port-result.h>

// The loss is given gphoto2's USB-not-found code, the series clock's current time and the series'
// reconnect minutes.
CameraLoss left_on_camera(const SeriesState& series) {
    CameraLoss loss{GP_ERROR_IO_USB_FIND,
                    series_clock().now(),
                    {},
                    series.options.reconnectMinutes,
                    std::nullopt};
    // Without a record path an empty record is used, which leads to the card mark.
    const SeriesRecord record =
        series.record.empty() ? SeriesRecord() : read_series_record(series.record);
    // Searches from the end for the last row that names a file on the camera.
    const auto named =
        std::find_if(record.rows.rbegin(), record.rows.rend(),
                     [](const SeriesRecordRow& row) { return !row.cameraName.empty(); });
    if (named == record.rows.rend()) {
        loss.lostCaptureAfter = series.cardMark;
        // Whatever the working directory holds of it was written after the series began.
        if (loss.lostCaptureAfter && series.began)
            loss.lostCaptureAfter->captured = *series.began;
        return loss;
    }
    loss.lostCaptureAfter =
        CapturedPicture{named->cameraFolder, named->cameraName, named->frame, named->captured};
    // Every row of that same pass that was written becomes a pending picture, flagged true.
    for (const SeriesRecordRow& row : record.rows)
        if (row.pass == named->pass && row.outcome == SeriesOutcome::Written)
            loss.pending.push_back(
                {row.cameraFolder, row.cameraName, row.frame, row.captured, true});
    return loss;
}
