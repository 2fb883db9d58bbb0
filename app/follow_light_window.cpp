// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/follow_light_window.h"

#include "camera/settings_page.h"
#include "capture/run_state.h"
#include "capture/series_owner.h"
#include "display/light_plot.h"

#include <string>

namespace {

// The box of the registry key, or -1.
int box_of(const std::string& key) {
    // A linear search comparing each name in UTF-8; the first match wins.
    for (size_t i = 0; i < parameterNames.size(); ++i) {
        if (parameterNames[i].utf8_string() == key)
            return static_cast<int>(i);
    }
    return -1;
}

std::optional<RampSetting> ramp_setting(ExposureKind kind, const SeriesState& series) {
    // The first name of this kind that has a box is used, and later names are not looked at. With
    // no box for any name, the kind is left empty in the request.
    for (const std::string& name : exposure_setting_names(kind)) {
        const int i = box_of(name);
        if (i < 0)
            continue;
        const wxComboBox* box = parameterCombos[static_cast<size_t>(i)];
        RampSetting setting;
        setting.key = name;
        // Every choice of the box is copied, in the box's order, together with its current value.
        for (unsigned c = 0; c < box->GetCount(); ++c)
            setting.choices.push_back(box->GetString(c).utf8_string());
        setting.value = box->GetValue().utf8_string();
        setting.chosenByHand = series.chosenByHand.count(name) > 0;
        return setting;
    }
    return std::nullopt;
}

RampLimits ramp_limits(const SeriesOptions& options) {
    // Brace order follows RampLimits' fields; the last one is true only for Apertures::Free.
    return {options.targetBrightness, options.maxStepEv, options.slowestShutter,
            static_cast<double>(options.highestIso), options.apertures == Apertures::Free};
}

} // namespace

void begin_follow_light() {
    const SeriesOptions options = series_state().options;
    if (options.followLight)
        clear_light_plot(options.targetBrightness);
}

std::optional<FollowLightRequest> follow_light_request() {
    const SeriesState series = series_state();
    // No request outside a running series, or for a series that does not follow the light.
    if (!captureRunning || !series.options.followLight)
        return std::nullopt;
    FollowLightRequest request;
    request.series = series.number;
    request.limits = ramp_limits(series.options);
    request.memory = series.ramp;
    // The interval is filled in only for a steady cadence; otherwise it keeps the request's
    // default.
    if (series.options.cadence == Cadence::Steady)
        request.interval = static_cast<double>(series.fields.interval);
    for (ExposureKind kind : {ExposureKind::Shutter, ExposureKind::Aperture, ExposureKind::Iso})
        request.settings[static_cast<size_t>(kind)] = ramp_setting(kind, series);
    return request;
}

void show_follow_light(const FollowLightResult& result) {
    // The ramp's memory is stored under the series number the pass ran for, taken from the result.
    change_series(result.series, [&](SeriesState& state) { state.ramp = result.memory; });
    // Read after the change, so chosenByHand includes any box picked while the pass ran.
    const SeriesState series = series_state();
    for (const ParameterSetting& written : result.written) {
        const int i = box_of(written.key);
        // A choice made while the pass ran goes to the camera at the next pass.
        if (i >= 0 && !series.chosenByHand.count(written.key))
            parameterCombos[static_cast<size_t>(i)]->ChangeValue(wxString::FromUTF8(written.value));
    }
    add_light_point(result.point);
}

void note_box_chosen(const wxObject* box) {
    const SeriesState series = series_state();
    if (!captureRunning || !series.options.followLight)
        return;
    for (size_t i = 0; i < parameterCombos.size(); ++i) {
        // Compared by pointer with each combo; an object that is not one of parameterCombos
        // changes nothing.
        if (parameterCombos[i] == box)
            change_series(series.number, [&](SeriesState& state) {
                state.chosenByHand.insert(parameterNames[i].utf8_string());
            });
    }
}
