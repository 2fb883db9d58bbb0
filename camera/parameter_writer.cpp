// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/parameter_writer.h"

#include "camera/camera_handle.h"
#include "camera/startup_configuration.h"

#include <iostream>
#include <optional>

namespace {

// A box is written only when the camera holds something else; a command (the viewfinder's
// release, the ramp's step) is written whatever the camera holds.
enum class Write { WhenDifferent, Always };

void print_setting(const ParameterSetting& setting, int result) {
    std::cout << "Paramater:\t" << setting.key << std::endl;
    std::cout << "Value:\t\t" << setting.value << std::endl;
    if (result != GP_OK)
        std::cout << "Error setting paramater:\t" << result << std::endl;
}

bool offers_single_settings() {
    const CameraFunctions* functions = cameraHandle.camera->functions;
    return functions && functions->get_single_config && functions->set_single_config;
}

// Sets the text in a widget that holds what the camera has, and tells whether the camera is to
// be told. The library leaves a widget unflagged when the value equals the one it held.
int set_for_writing(CameraWidget* widget, const std::string& value, Write mode, bool* write) {
    gp_widget_set_changed(widget, 0);
    const int result = set_widget_value(widget, value.c_str());
    *write = result == GP_OK && (mode == Write::Always || gp_widget_changed(widget));
    // Drivers write only the widgets flagged as changed.
    gp_widget_set_changed(widget, *write ? 1 : 0);
    return result;
}

// A widget of the start-up one's type, name, choices and range, holding no value yet: the
// conversion needs the choices, and the start-up tree keeps what the camera held then.
CameraWidget* blank_copy(CameraWidget* known) {
    CameraWidgetType type;
    const char* label = "";
    const char* name = "";
    gp_widget_get_type(known, &type);
    gp_widget_get_label(known, &label);
    gp_widget_get_name(known, &name);
    CameraWidget* copy = nullptr;
    if (gp_widget_new(type, label, &copy) != GP_OK)
        return nullptr;
    gp_widget_set_name(copy, name);
    if (type == GP_WIDGET_RADIO || type == GP_WIDGET_MENU) {
        for (int i = 0; i < gp_widget_count_choices(known); ++i) {
            const char* choice = nullptr;
            if (gp_widget_get_choice(known, i, &choice) == GP_OK)
                gp_widget_add_choice(copy, choice);
        }
    } else if (type == GP_WIDGET_RANGE) {
        float min, max, step;
        if (gp_widget_get_range(known, &min, &max, &step) == GP_OK)
            gp_widget_set_range(copy, min, max, step);
    }
    return copy;
}

// The setting as the camera holds it now, read on its own; a blank copy when what it holds does
// not matter. Null when it cannot be had.
CameraWidget* single_setting(CameraWidget* known, Write mode) {
    if (mode == Write::Always)
        return blank_copy(known);
    const char* name = nullptr;
    gp_widget_get_name(known, &name);
    CameraWidget* widget = nullptr;
    if (gp_camera_get_single_config(cameraHandle.camera, name, &widget, cameraHandle.context) !=
        GP_OK)
        return nullptr;
    return widget;
}

// The result of a single-setting write, or nothing when the setting could not be had on its own
// and is left to the whole configuration.
std::optional<int> write_single_setting(CameraWidget* known, const std::string& value, Write mode) {
    CameraWidget* widget = single_setting(known, mode);
    if (!widget)
        return std::nullopt;
    bool write = false;
    int result = set_for_writing(widget, value, mode, &write);
    if (write) {
        const char* name = nullptr;
        gp_widget_get_name(widget, &name);
        result =
            gp_camera_set_single_config(cameraHandle.camera, name, widget, cameraHandle.context);
    }
    gp_widget_free(widget);
    return result;
}

// One setting with a full read and, when it is to be written, a full write of its own.
int write_through_own_read(const ParameterSetting& setting, Write mode) {
    CameraWidget* widget;
    CameraWidget* root;
    int result = find_config_widget(&cameraHandle, setting.key.c_str(), &widget, &root);
    if (result != GP_OK)
        return result;
    bool write = false;
    result = set_for_writing(widget, setting.value, mode, &write);
    if (write)
        result = gp_camera_set_config(cameraHandle.camera, root, cameraHandle.context);
    gp_widget_free(root);
    return result;
}

// Sets the chosen settings in one tree read from the camera and writes it once, when any is to
// be written. A setting that does not convert gets its own result at once; when the read or the
// write fails, the others are written one by one.
void write_whole_configuration(const std::vector<ParameterSetting>& settings,
                               const std::vector<size_t>& chosen, Write mode,
                               std::vector<int>& results) {
    CameraWidget* root = nullptr;
    const int read = gp_camera_get_config(cameraHandle.camera, &root, cameraHandle.context);
    std::vector<size_t> carried = chosen;
    if (read == GP_OK) {
        carried.clear();
        for (size_t i : chosen) {
            CameraWidget* widget;
            bool write = false;
            results[i] = find_widget_in_tree(root, settings[i].key.c_str(), &widget);
            if (results[i] == GP_OK)
                results[i] = set_for_writing(widget, settings[i].value, mode, &write);
            if (write)
                carried.push_back(i);
        }
        const int written =
            carried.empty() ? GP_OK
                            : gp_camera_set_config(cameraHandle.camera, root, cameraHandle.context);
        gp_widget_free(root);
        if (written == GP_OK)
            return;
    }
    for (size_t i : carried)
        results[i] = write_through_own_read(settings[i], mode);
}

std::vector<int> apply_settings(const std::vector<ParameterSetting>& settings, Write mode) {
    std::vector<int> results(settings.size(), GP_OK);
    std::vector<size_t> whole;
    const bool single = offers_single_settings();
    for (size_t i = 0; i < settings.size(); ++i) {
        CameraWidget* known = single ? startup_setting(settings[i].key.c_str()) : nullptr;
        const std::optional<int> result =
            known ? write_single_setting(known, settings[i].value, mode) : std::nullopt;
        if (result)
            results[i] = *result;
        else
            whole.push_back(i);
    }
    if (!whole.empty())
        write_whole_configuration(settings, whole, mode, results);
    return results;
}

} // namespace

void write_parameters(const std::vector<ParameterSetting>& settings) {
    const std::vector<int> results = apply_settings(settings, Write::WhenDifferent);
    // The lines wait for the results of the one write.
    for (size_t i = 0; i < settings.size(); ++i)
        print_setting(settings[i], results[i]);
}

int write_setting(const ParameterSetting& setting) {
    return apply_settings({setting}, Write::Always)[0];
}
