// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/capture_pass.h"

#include "camera/added_files.h"
#include "camera/camera_handle.h"
#include "camera/same_camera.h"
#include "capture/card_walk.h"
#include "capture/light_meter.h"
#include "capture/picture_file.h"
#include "capture/recent_captures.h"
#include "capture/series_clock.h"
#include "capture/series_owner.h"
#include "jpeg/raw_decoder.h"
#include "record/series_record.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>
#include <sys/stat.h>

namespace {

void write_settings(const CaptureRequest& request) {
    std::cout << "Setting camera paramaters:" << std::endl;
    write_parameters(request.settings);
    std::cout << std::endl;
}

// A frame count that is not a whole number takes no frame.
long frames_per_pass(const std::optional<long>& frames) {
    if (!frames) {
        std::cout << "Error getting frames/interval" << std::endl;
        return 0;
    }
    return *frames;
}

// Whether the working directory holds the picture, written since then.
bool written_since(const std::string& dir, const std::string& name,
                   std::chrono::system_clock::time_point since) {
    struct stat file {};
    const std::string path = dir + "/" + local_file_name(name.c_str());
    return stat(path.c_str(), &file) == 0 &&
           file.st_mtime >= std::chrono::system_clock::to_time_t(since);
}

// The newest picture a capture named, or where the card stood before the series' first capture.
// Camera thread.
std::optional<CapturedPicture>& newest_capture() {
    static std::optional<CapturedPicture> newest;
    return newest;
}

// The state of one pass on its way through the camera.
struct Pass {
    explicit Pass(const CaptureRequest& r) : request(r), inSeries(r.inSeries) {}

    const CaptureRequest& request;
    CaptureResult result;
    bool inSeries;
    int lastResult = GP_OK;
    std::vector<CapturedPicture> captured;
    // The picture the preview shows: the last JPEG written, or the last raw file when the pass
    // wrote no other.
    wxString shown;
    bool shownIsRaw = false;
    std::chrono::steady_clock::time_point lastCaptureEnd; // on the series clock
    // Following the light, each written picture is measured as it is written, for its row; the
    // ramp reads the last raw file when there is one, for it does not clip.
    std::optional<PreviewImages> shownPreview; // of a shown JPEG
    std::optional<double> shownBrightness;
    std::optional<double> rawBrightness;
    std::optional<double> writtenBrightness;

    void capture_frames(long count);
    void add_capture(const std::string& folder, const std::string& name, int frame);
    void take_added_files(int frame);
    std::vector<CapturedPicture> find_lost_capture(const CameraLoss& loss);
    void fetch(const std::vector<CapturedPicture>& pictures);
    void download(const CapturedPicture& entry);
    void remove_from_camera(const CapturedPicture& entry);
    void show_last();
    bool lose_camera(int code, const CapturedPicture* entry);
    void note_written(const std::string& path, int frame);
    std::optional<double> metered() const;
    void record(const CapturedPicture& entry, SeriesOutcome outcome,
                const std::string& written = "",
                std::optional<std::uint64_t> size = std::nullopt) const;
};

// In a series that waits for its camera, a lost camera is noted and left alone for the rest
// of the pass: every call would fail until it is back.
bool Pass::lose_camera(int code, const CapturedPicture* entry) {
    if (!request.reconnectMinutes || !is_lost_camera_code(code))
        return false;
    result.lost = CameraLoss{code, series_clock().now(), {}, *request.reconnectMinutes, {}};
    if (!entry)
        result.lost->lostCaptureAfter = newest_capture();
    const std::string text = camera_lost_text(code, *request.reconnectMinutes);
    std::cout << text << std::endl;
    result.status = wxString::FromUTF8(text);
    if (request.seriesPass != 0) {
        SeriesRecordRow row;
        row.frame = request.framesBefore + result.framesTaken;
        row.pass = request.seriesPass;
        row.captured = std::chrono::system_clock::now();
        if (entry) {
            row.cameraFolder = entry->folder;
            row.cameraName = entry->name;
        }
        row.outcome = SeriesOutcome::CameraLost;
        series_record_add(row);
    }
    return true;
}

// Each picture of a series gets its row as soon as it is done.
void Pass::record(const CapturedPicture& entry, SeriesOutcome outcome, const std::string& written,
                  std::optional<std::uint64_t> size) const {
    if (request.seriesPass == 0)
        return;
    SeriesRecordRow row;
    row.frame = entry.frame;
    row.pass = request.seriesPass;
    row.captured = entry.captured;
    row.file = written;
    row.cameraFolder = entry.folder;
    row.cameraName = entry.name;
    row.size = size;
    row.outcome = outcome;
    if (request.followLight)
        row.extra =
            exposure_fields(request.followLight->settings,
                            outcome == SeriesOutcome::Written ? writtenBrightness : std::nullopt);
    series_record_add(row);
}

void Pass::note_written(const std::string& path, int frame) {
    const bool raw = is_raw_file(path);
    writtenBrightness.reset();
    if (raw && request.followLight) {
        writtenBrightness = raw_brightness(path);
        rawBrightness = writtenBrightness;
    }
    if (raw && !shown.empty() && !shownIsRaw)
        return;
    shown = wxString(path.c_str(), *wxConvFileName);
    shownIsRaw = raw;
    shownPreview.reset();
    shownBrightness.reset();
    PreviewImages images;
    if (raw || !request.followLight || !decode_preview_images(shown, &images))
        return;
    shownBrightness = picture_brightness(images.preview);
    shownPreview = images;
    // A frame's reading is its raw file's, on that file's row.
    if (!frame_has_raw_file(frame))
        writtenBrightness = shownBrightness;
}

// A raw file is read whenever there is one; a JPEG only when it reached the preview.
std::optional<double> Pass::metered() const {
    if (rawBrightness)
        return rawBrightness;
    return result.preview ? shownBrightness : std::nullopt;
}

void Pass::capture_frames(long count) {
    for (long k = 0; k < count; ++k) {
        CameraFilePath path;
        lastResult =
            gp_camera_capture(cameraHandle.camera, GP_CAPTURE_IMAGE, &path, cameraHandle.context);
        lastCaptureEnd = series_clock().now();
        if (lastResult != GP_OK) {
            if (lose_camera(lastResult, nullptr))
                return;
            print_failed_capture(lastResult);
            ++result.failedCaptures;
            inSeries = false;
            gp_camera_exit(cameraHandle.camera, cameraHandle.context);
            continue;
        }
        const int frame = request.framesBefore + ++result.framesTaken;
        add_capture(path.folder, path.name, frame);
        take_added_files(frame);
    }
}

void Pass::add_capture(const std::string& folder, const std::string& name, int frame) {
    std::string location =
        std::string("New file is in location ") + folder + "/" + name + " on the camera.";
    std::cout << location << std::endl;
    result.status = wxString::FromUTF8(location);
    captured.push_back({folder, name, frame, std::chrono::system_clock::now()});
    // Of a pair the later name is the newer, whichever was reported first.
    std::optional<CapturedPicture>& newest = newest_capture();
    if (!newest || newest->folder != folder || newest->name < name)
        newest = captured.back();
    remember_capture(captured.back());
}

// The capture's other files, and any the camera reported too late for the pass before, are
// taken with it.
void Pass::take_added_files(int frame) {
    if (!request.addedFileWaits)
        return;
    for (const AddedFile& file : wait_for_added_files(*request.addedFileWaits)) {
        const bool known = std::any_of(captured.begin(), captured.end(), [&](const auto& c) {
            return c.folder == file.folder && c.name == file.name;
        });
        if (!known)
            add_capture(file.folder, file.name, frame_of_file(file.folder, file.name, frame));
    }
}

// A picture newer than the newest known, and not among those left behind, is the picture of the
// capture that lost the camera; one already in the working directory, written before the record
// heard of it, only waits for its deletion.
std::vector<CapturedPicture> Pass::find_lost_capture(const CameraLoss& loss) {
    std::vector<CapturedPicture> found;
    if (!loss.lostCaptureAfter)
        return found;
    for (CapturedPicture picture : pictures_after(*loss.lostCaptureAfter)) {
        if (std::any_of(loss.pending.begin(), loss.pending.end(), [&](const CapturedPicture& p) {
                return p.folder == picture.folder && p.name == picture.name;
            }))
            continue;
        picture.downloaded =
            written_since(request.directory, picture.name, loss.lostCaptureAfter->captured);
        if (!picture.downloaded)
            picture.frame = request.framesBefore + ++result.framesTaken;
        found.push_back(picture);
        newest_capture() = picture;
    }
    return found;
}

// Pictures left behind once the camera is lost wait on its card for its return.
void Pass::fetch(const std::vector<CapturedPicture>& pictures) {
    for (const CapturedPicture& entry : pictures) {
        if (result.lost) {
            result.lost->pending.push_back(entry);
        } else if (entry.downloaded) {
            if (request.remove) {
                remove_from_camera(entry);
                std::cout << std::endl;
            }
        } else if (request.retrieve) {
            download(entry);
        } else {
            record(entry, SeriesOutcome::NotRetrieved);
        }
    }
}

void Pass::download(const CapturedPicture& entry) {
    const std::string& dir = request.directory;
    CameraFile* file;
    gp_file_new(&file);
    lastResult = gp_camera_file_get(cameraHandle.camera, entry.folder.c_str(), entry.name.c_str(),
                                    GP_FILE_TYPE_NORMAL, file, cameraHandle.context);
    if (lastResult != GP_OK) {
        gp_file_unref(file);
        if (lose_camera(lastResult, &entry)) {
            result.lost->pending.push_back(entry);
            return;
        }
        std::cout << "Could not retieve image:\t" << lastResult << std::endl;
        record(entry, SeriesOutcome::DownloadFailed);
        return;
    }
    std::string name = local_file_name(entry.name.c_str());
    std::string written;
    const char* data = nullptr;
    unsigned long size = 0;
    gp_file_get_data_and_size(file, &data, &size);
    lastResult = save_picture(file, dir, name, &written);
    gp_file_unref(file);
    if (lastResult != GP_OK) {
        record(entry, SeriesOutcome::WriteFailed, "", size);
        std::cout << "Couldn't write file " << dir << "/" << name
                  << " - check path/permissions/disk space." << std::endl;
        result.status = "Couldn't write file " + wxString(dir.c_str(), *wxConvFileName) + "/" +
                        wxString::FromUTF8(name) + " - check path/permissions/disk space.";
    } else {
        note_written(written, entry.frame);
        // Before the console says so: a picture reported written always has its row.
        record(entry, SeriesOutcome::Written, written, size);
        wxString number;
        if (inSeries) {
            // Every file of a pass carries the count at the end of its captures.
            const int frames = request.framesBefore + result.framesTaken;
            std::cout << "Written file " << frames << ": " << written << std::endl;
            number.Printf("%d: ", frames);
        } else {
            std::cout << "Written file " << written << std::endl;
        }
        result.status = "Written file " + number + wxString(written.c_str(), *wxConvFileName);
        if (request.remove) {
            CapturedPicture onDisk = entry;
            onDisk.downloaded = true;
            remove_from_camera(onDisk);
        }
    }
    std::cout << std::endl;
}

void Pass::remove_from_camera(const CapturedPicture& entry) {
    lastResult = gp_camera_file_delete(cameraHandle.camera, entry.folder.c_str(),
                                       entry.name.c_str(), cameraHandle.context);
    if (lastResult != GP_OK && lose_camera(lastResult, &entry)) {
        result.lost->pending.push_back(entry);
    } else if (lastResult != GP_OK) {
        std::cout << "Problem deleting file from camera." << std::endl;
        result.status = wxString("Problem deleting file from camera.");
    } else {
        std::cout << "File " << entry.name << " deleted from camera." << std::endl;
    }
}

void Pass::show_last() {
    PreviewImages images;
    if (lastResult != GP_OK || !request.retrieve || shown.empty())
        return;
    if (shownPreview)
        result.preview = shownPreview;
    else if (load_preview_images(shown, &images, request.showRaw))
        result.preview = images;
}

// Before a series' first capture, so that a picture no one has named yet can be found after it.
void mark_card() {
    const std::optional<CapturedPicture> mark = card_mark();
    if (!mark)
        return;
    newest_capture() = mark;
    keep_card_mark(*mark);
}

} // namespace

void print_failed_capture(int result) {
    std::cout << "Could not capture image:\t" << result << std::endl;
    std::cout << "Check the camera and re-initialise." << std::endl;
}

CaptureResult run_capture_pass(const CaptureRequest& request) {
    // The body is surely there now, at the start of its series.
    if (request.reconnectMinutes && request.seriesPass == 1) {
        remember_open_camera();
        newest_capture().reset();
    }
    if (request.seriesPass == 1)
        forget_captures();
    if (request.markCard)
        mark_card();
    if (request.writeSettings)
        write_settings(request);
    std::cout << "Capturing Image..." << std::endl;
    Pass pass(request);
    pass.capture_frames(frames_per_pass(request.frames));
    pass.fetch(pass.captured);
    pass.show_last();
    if (request.followLight && !pass.result.lost)
        pass.result.followLight = follow_light(*request.followLight, pass.metered(),
                                               request.framesBefore + pass.result.framesTaken,
                                               series_clock().now() - pass.lastCaptureEnd);
    return pass.result;
}

CaptureResult fetch_pictures(const CaptureRequest& request, const CameraLoss& loss) {
    Pass pass(request);
    std::vector<CapturedPicture> pictures;
    // A deletion cut short may have been done all the same.
    for (const CapturedPicture& left : loss.pending)
        if (!left.downloaded || !request.remove || on_card(left))
            pictures.push_back(left);
    for (const CapturedPicture& found : pass.find_lost_capture(loss))
        pictures.push_back(found);
    pass.fetch(pictures);
    pass.show_last();
    return pass.result;
}
