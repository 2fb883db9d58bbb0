// SPDX-License-Identifier: GPL-3.0-or-later
// What the series journal costs a pass: it is written as the pass begins and as its pause does,
// each time a new file flushed to the disk and renamed over the old one. Usage:
// journal_bench [folder on the disk to measure]
#include "capture/series_journal.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path state = fs::path(argc > 1 ? argv[1] : ".") / "journal-bench-state";
    fs::create_directories(state);
    setenv("XDG_STATE_HOME", state.c_str(), 1);

    SeriesJournal journal;
    SeriesState& series = journal.state;
    series.phase = SeriesPhase::Running;
    series.fields = {5, 600, 0, ""};
    series.directory = "/home/photographer/Pictures/night";
    series.record = series.directory + "/vantlow-series-20261213-214700.csv";
    series.options.resume = Resume::Yes;
    series.options.cadence = Cadence::Steady;
    series.options.followLight = true;
    series.began = series.firstSlotWall = std::chrono::system_clock::now();
    series.chosenByHand = {"aperture"};
    // A ramp that has smoothed over as many passes as it keeps.
    series.ramp.scene = {11.93, 11.87, 11.8, 11.74, 11.66, 11.6, 11.51};
    series.ramp.saidByHand[1] = true;

    using Clock = std::chrono::steady_clock;
    std::vector<double> passes;
    for (int pass = 1; pass <= 300; ++pass) {
        const auto start = Clock::now();
        series.pass = pass;
        save_series_journal(journal);
        journal.frames = pass;
        series.nextPassWall = std::chrono::system_clock::now();
        save_series_journal(journal);
        passes.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    close_series_journal();
    fs::remove_all(state);
    std::sort(passes.begin(), passes.end());
    std::printf("  %-46s %.2f ms median, %.2f ms worst (%zu passes)\n",
                "the journal's cost per pass (two writes)", passes[passes.size() / 2],
                passes.back(), passes.size());
    return 0;
}
