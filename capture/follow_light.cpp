// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/follow_light.h"

#include "capture/series_owner.h"

#include <gphoto2/gphoto2-result.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace {

// Indexes the settings by the kind's enum value; none when that setting is absent or
// exposure_number gives no number for its value.
std::optional<double> number_of(const RampSettings& settings, ExposureKind kind) {
    const auto& setting = settings[static_cast<size_t>(kind)];
    return setting ? exposure_number(kind, setting->value) : std::nullopt;
}

// An absent number becomes an empty cell; "%.6g" keeps up to six significant digits, so 1/250 s is
// written as 0.004.
std::string number_text(std::optional<double> number) {
    if (!number)
        return "";
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", *number);
    return text;
}

} // namespace

std::optional<double> shutter_seconds(const RampSettings& settings) {
    return number_of(settings, ExposureKind::Shutter);
}

FollowLightResult follow_light(const FollowLightRequest& request, std::optional<double> brightness,
                               int frame, std::chrono::steady_clock::duration afterExposure) {
    // The series keeps the ramp's memory, so the ramp lives for this pass only.
    LightRamp ramp(request.limits, request.memory);
    // In a steady cadence the slowest shutter is cut by the time spent after exposure: with a 10 s
    // interval, 2.5 s after exposure and a 30 s limit, it becomes 7.5 s.
    double slowest = request.limits.slowestShutter;
    if (request.interval) {
        slowest = std::min(slowest, *request.interval -
                                        std::chrono::duration<double>(afterExposure).count());
    }
    const RampStep step = ramp.after_pass(brightness, request.settings, slowest);

    FollowLightResult result;
    result.series = request.series;
    result.memory = ramp.memory();
    result.point = {frame, brightness, request.limits.target, step.exposureEv};
    for (const std::string& line : step.notes)
        std::cout << line << std::endl;
    for (const RampStep::Change& change : step.changes) {
        // Each change is written on its own, so one refusal does not stop the others.
        const int written = write_setting(change.setting);
        if (written == GP_OK) {
            result.written.push_back(change.setting);
            std::cout << change.line << std::endl;
            add_series_notice(NoticeKind::Info, change.line);
        } else {
            // A refused write leaves the plotted point at the exposure still in force instead of
            // the planned one.
            result.point.exposureEv = step.currentEv;
            std::cout << refused_ramp_change(change, written) << std::endl;
        }
    }
    // The blank line closes the block only when something was printed.
    if (!step.notes.empty() || !step.changes.empty())
        std::cout << std::endl;
    return result;
}

std::vector<std::string> exposure_columns() {
    return {record_column::shutterSeconds, record_column::aperture, record_column::iso,
            record_column::brightnessEv};
}

RecordFields exposure_fields(const RampSettings& settings, std::optional<double> brightness) {
    // Brightness goes in with three decimals; without a brightness the column stays empty.
    char ev[32] = "";
    if (brightness)
        std::snprintf(ev, sizeof ev, "%.3f", *brightness);
    return {{record_column::shutterSeconds, number_text(shutter_seconds(settings))},
            {record_column::aperture, number_text(number_of(settings, ExposureKind::Aperture))},
            {record_column::iso, number_text(number_of(settings, ExposureKind::Iso))},
            {record_column::brightnessEv, ev}};
}
