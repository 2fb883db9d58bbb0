// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"
#include "capture/light_meter.h"
#include "movie/series_sidecars.h"

#include <iostream>

// Returns 2 when settle_record gives an error or when it counts no picture at all, 1 when any
// sidecar failed, and 0 otherwise; progress lines from the callback go to standard error.
int run_sidecars_command(const std::string& record) {
    SeriesSidecars sidecars(picture_file_brightness,
                            [](const std::string& line) { std::cerr << line << std::endl; });
    std::string error = sidecars.settle_record(record);
    // With no error but all three counts at zero, the record counted no picture, so the command
    // fails as if settle_record had said so.
    if (error.empty() && sidecars.written() + sidecars.foreign() + sidecars.failed() == 0)
        error = record + " names no raw picture whose brightness can be read.";
    if (!error.empty()) {
        std::cerr << "vantlow: " << error << std::endl;
        return 2;
    }
    std::cout << "Wrote " << sidecars.written() << " sidecars for " << record << "." << std::endl;
    // Only failures change the exit code; foreign pictures do not.
    return sidecars.failed() ? 1 : 0;
}
