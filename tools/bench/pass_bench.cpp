// SPDX-License-Identifier: GPL-3.0-or-later
// What waiting for a capture's other files costs a pass, side by side in one run: passes that
// take the files the camera adds after a capture, and passes that take only the file the
// capture names, as a pass did before. Run on a scenario whose waits block, as a real body's do.
//
//   pass_bench PASSES
//     alternates PASSES passes of each kind and prints the mean time of a pass of each, in ms:
//     "pass-ms WAITS NAMED-ONLY". Needs CAMLIBS, IOLIBS and SIMCAM_SCENARIO.

#include "camera/camera_handle.h"
#include "capture/capture_pass.h"

#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>

namespace {

using Clock = std::chrono::steady_clock;

double pass_ms(const CaptureRequest& request) {
    const Clock::time_point start = Clock::now();
    run_capture_pass(request);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    wxInitializer toolkit;
    const long passes = argc == 2 ? std::atol(argv[1]) : 0;
    if (passes < 1) {
        std::fprintf(stderr, "usage: pass_bench PASSES\n");
        return 2;
    }
    init_camera_handle(&cameraHandle);
    if (gp_camera_init(cameraHandle.camera, cameraHandle.context) != GP_OK) {
        std::fprintf(stderr, "pass_bench: the camera does not open\n");
        return 1;
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vantlow-pass-bench";
    std::filesystem::create_directories(dir);
    CaptureRequest request;
    request.frames = 1;
    request.directory = dir.string();
    CaptureRequest namedOnly = request;
    namedOnly.addedFileWaits.reset();

    // The pass's own lines are not what is measured.
    std::ostringstream quiet;
    std::streambuf* console = std::cout.rdbuf(quiet.rdbuf());
    double waits = 0, named = 0;
    for (long k = 0; k < passes; ++k) {
        waits += pass_ms(request);
        named += pass_ms(namedOnly);
        quiet.str("");
    }
    std::cout.rdbuf(console);
    gp_camera_exit(cameraHandle.camera, cameraHandle.context);
    std::filesystem::remove_all(dir);
    std::printf("pass-ms %.1f %.1f\n", waits / double(passes), named / double(passes));
    return 0;
}
