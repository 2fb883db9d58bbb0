// SPDX-License-Identifier: GPL-3.0-or-later
// What the window does beside a series: the sleep lock, taken from a stand-in logind on a
// private bus, and the progress line in the status bar. The console stays as without them.
#include "series/series_window.h"

#include "app/series_options_store.h"
#include "app/series_page.h"
#include "platform/free_space.h"
#include "platform/private_bus.h"
#include "support/driven_clock.h"
#include "support/environment_variable.h"
#include "support/time_zone.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

namespace {

// The full sleep line of a pass with a zero interval, as it stands between two passes.
const char pausedNone[] = "Sleeping for 0 seconds... done.\n\n";
// The notice the progress line shows when the bus has no logind to take a sleep lock from.
const char noLogind[] = "Sleep is not held off: no logind on the system bus.";

// Options of the test's own: the defaults, KeepAwake on, whatever the user running it keeps.
struct ConfigHome {
    // Declared before `variable`, so the directory exists when its path is given to
    // XDG_CONFIG_HOME. Members are built in this order.
    TempDir dir;
    EnvironmentVariable variable{"XDG_CONFIG_HOME", dir.path().c_str()};
};

// The window's status bar: field 0 carries the captures' texts, and a second field appears only
// while a progress line is shown.
wxStatusBar* status_bar(const SeriesWindow& w) {
    return (*w.frame)->GetStatusBar();
}

// Returns an empty string when the bar has only one field, so callers can search it at any time.
std::string progress(const SeriesWindow& w) {
    wxStatusBar* bar = status_bar(w);
    return bar->GetFieldsCount() > 1 ? bar->GetStatusText(1).utf8_string() : std::string();
}

bool progress_has(const SeriesWindow& w, const std::string& part, int timeout_ms = 5000) {
    return pump_until([&] { return progress(w).find(part) != std::string::npos; }, timeout_ms);
}

bool logind_has(const StandInLogind& logind, std::size_t lines) {
    return pump_until([&] { return logind.lines().size() >= lines; }, 5000);
}

bool logind_logs(const StandInLogind& logind, const std::string& line) {
    return pump_until(
        [&] {
            const auto all = logind.lines();
            return std::find(all.begin(), all.end(), line) != all.end();
        },
        5000);
}

// `number` is the inhibit's order among this logind's calls, counting from 1. The reason is only
// required to be non-empty.
void expect_inhibit_call(const std::string& line, int number) {
    EXPECT_TRUE(
        std::regex_match(line, std::regex("inhibit " + std::to_string(number) +
                                          " what=sleep:idle who=Vantlow why=.+ mode=block")))
        << line;
}

// SetValue sends no wxEVT_CHECKBOX, so the event is built and processed by hand, carrying the new
// state in its int.
void keep_awake(const SeriesWindow& w, bool on) {
    auto* box = find_control<wxCheckBox>(w.frame->get(), "KeepAwake");
    ASSERT_NE(box, nullptr);
    box->SetValue(on);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(on);
    box->GetEventHandler()->ProcessEvent(event);
}

// Two passes with no pause, ending at a frame limit of two. `first` is passed to `w.pass` for the
// first pass and `first + 1` for the second.
std::string series_of_two(const SeriesWindow& w, int first) {
    return "Starting capture.\n\n" + w.pass(first, 1) + pausedNone + w.pass(first + 1, 2) +
           pausedNone + "2 frames captured - stopping capture.\n";
}

// Start, a limit, Stop, KeepAwake off, and the window closed during a series.
TEST(SeriesAwake, LockIsHeldFromStartToEveryEnd) {
    TempDir dir;
    PrivateSystemBus bus;
    StandInLogind logind(bus, dir);
    ConfigHome config;
    SeriesWindow w;
    // Before any series the bar has field 0 alone.
    EXPECT_EQ(status_bar(w)->GetFieldsCount(), 1);

    w.settings("0", "0", "2");
    click(startButton);
    EXPECT_EQ(status_bar(w)->GetFieldsCount(), 1) << "no progress line unless asked for";
    // The first logind line must be inhibit call 1, made when Start is clicked.
    ASSERT_TRUE(logind_has(logind, 1));
    expect_inhibit_call(logind.lines()[0], 1);
    ASSERT_TRUE(series_ended(20000));
    // The lock is released when the frame limit ends the series, not only when Stop is clicked.
    EXPECT_TRUE(logind_logs(logind, "released 1")) << "at the frame limit";
    EXPECT_EQ(w.console.text(), startUp + series_of_two(w, 1));
    EXPECT_EQ(status_bar(w)->GetFieldsCount(), 1);

    w.settings("1", "0", "0");
    click(startButton);
    // After "inhibit 1" and "released 1", the third line is the second series' inhibit.
    ASSERT_TRUE(logind_has(logind, 3));
    expect_inhibit_call(logind.lines()[2], 2);
    ASSERT_TRUE(w.console_ends_with("Sleeping for 1 seconds... ", 10000));
    click(stopButton);
    EXPECT_TRUE(logind_logs(logind, "released 2")) << "at Stop";
    ASSERT_TRUE(series_ended(5000));

    // With KeepAwake off, the next series must leave logind alone.
    keep_awake(w, false);
    click(startButton);
    ASSERT_TRUE(w.console_ends_with("Sleeping for 1 seconds... ", 10000));
    click(stopButton);
    ASSERT_TRUE(series_ended(5000));
    pump_events(300);
    // Still the two inhibits and two releases of the first two series.
    EXPECT_EQ(logind.lines().size(), 4u) << "KeepAwake off asks for no lock";

    keep_awake(w, true);
    click(startButton);
    // The fifth line is inhibit 3, since the series run with KeepAwake off added nothing.
    ASSERT_TRUE(logind_has(logind, 5));
    expect_inhibit_call(logind.lines()[4], 3);
    ASSERT_TRUE(w.console_ends_with("Sleeping for 1 seconds... ", 10000));
    // Destroying the window mid-series must still release the lock.
    w.frame.reset();
    EXPECT_TRUE(logind_logs(logind, "released 3")) << "at Exit";
    EXPECT_TRUE(w.log.errors().empty());
}

// A bus without logind: the status bar says so, once, and the series goes on as ever.
TEST(SeriesAwake, WithoutLogindTheStatusBarSaysSoOnce) {
    // A private bus with no logind on it, so the lock cannot be taken.
    PrivateSystemBus bus;
    ConfigHome config;
    std::filesystem::create_directories(config.dir.file("vantlow"));
    // Turns the progress line on through the config file under the test's own XDG_CONFIG_HOME.
    write_file(config.dir.file("vantlow/vantlow.conf"), "[Series]\nProgressLine=true\n");
    SeriesWindow w;
    w.settings("1", "0", "2");
    click(startButton);
    EXPECT_TRUE(progress_has(w, noLogind)) << progress(w);
    ASSERT_TRUE(series_ended(20000));
    // The progress field goes away when the series ends.
    EXPECT_EQ(status_bar(w)->GetFieldsCount(), 1);
    const std::string first = w.console.text();
    EXPECT_TRUE(ends_with(first, "2 frames captured - stopping capture.\n")) << first;
    EXPECT_EQ(occurrences(first, "Sleeping for 1 seconds... done.\n\n"), 2);
    EXPECT_EQ(occurrences(first, "Capturing Image...\n"), 2);
    // The notice lives in field 1 only; field 0 still ends on the last written file.
    EXPECT_EQ(status_bar(w)->GetStatusText(0), "Written file 2: " + w.pictures.file("IMG_0002.JPG"))
        << "field 0 keeps the captures' texts";

    click(startButton);
    ASSERT_TRUE(progress_has(w, "Frame 1 of 2", 10000));
    // The no-logind notice is shown for the first series only, not again on the second Start.
    EXPECT_EQ(progress(w).find("Sleep is not held off"), std::string::npos) << progress(w);
    ASSERT_TRUE(series_ended(20000));
    EXPECT_TRUE(w.log.errors().empty());
}

// Puts a probe in place of the filesystem's free space while it lives.
class FreeSpace {
  public:
    // Records the directory the window asks about and answers with `bytes`. An empty optional
    // stands for an unknown free space.
    FreeSpace() {
        use_free_space_probe([this](const std::string& dir) {
            asked = dir;
            return bytes;
        });
    }
    // Hands the free-space question back to the real filesystem.
    ~FreeSpace() { use_free_space_probe(nullptr); }

    std::optional<std::uint64_t> bytes;
    std::string asked;
};

// Formats sizes the way the expected texts need them: SI units, one decimal, and "0 B" for zero.
// For example, 1000000000 gives "1.0 GB".
std::string size_text(std::uint64_t bytes) {
    return wxFileName::GetHumanReadableSize(wxULongLong(bytes), "0 B", 1, wxSIZE_CONV_SI)
        .utf8_string();
}

// Four-digit zero-padded numbers: 3 gives "IMG_0003.JPG".
std::string picture_name(int number) {
    char name[16];
    std::snprintf(name, sizeof name, "IMG_%04d.JPG", number);
    return name;
}

std::uint64_t picture_size(const SeriesWindow& w, int number) {
    return std::filesystem::file_size(w.pictures.file(picture_name(number)));
}

// A camera that reads one setting alone, with a battery.
const char batteryCamera[] = "single-config yes\n"
                             "config \"Camera Configuration\"\n"
                             "  text batterylevel \"Battery Level\" value=\"80%\"\n"
                             "end\n"
                             "picture-grain 24\n";

TEST(SeriesProgress, FiguresAfterThreePassesAndTheDiskThatWillNotLast) {
    ConfigHome config;
    // Without the sleep lock's notice, whatever bus the machine has.
    std::filesystem::create_directories(config.dir.file("vantlow"));
    // KeepAwake is off so that no lock notice takes the progress line's place.
    write_file(config.dir.file("vantlow/vantlow.conf"),
               "[Series]\nKeepAwake=false\nProgressLine=true\n");
    FreeSpace disk;
    disk.bytes = 1000000000;
    SeriesWindow w(batteryCamera);
    w.settings("3", "0", "10");
    click(startButton);
    EXPECT_EQ(status_bar(w)->GetFieldsCount(), 2);
    // Right after Start, before any picture, the line counts frame 0.
    EXPECT_EQ(progress(w).rfind("Frame 0 of 10", 0), 0u) << progress(w);

    // Waits until the third pass is written and the worker sleeps the 3 s interval.
    ASSERT_TRUE(w.console_ends_with(w.pass(3, 3) + "Sleeping for 3 seconds... ", 20000));
    // Integer mean of the first three sizes, which the window is expected to use for its estimate.
    const std::uint64_t mean = (picture_size(w, 1) + picture_size(w, 2) + picture_size(w, 3)) / 3;
    ASSERT_NE(picture_size(w, 1), picture_size(w, 2)) << "grain makes the sizes differ";
    ASSERT_TRUE(progress_has(w, "Frame 3 of 10"));
    const std::string text = progress(w);
    const std::string dot = "\u00b7";
    // "next in" can read 1 to 3 s, because real time passes between the sleep starting and this
    // read.
    EXPECT_TRUE(std::regex_search(text, std::regex("^Frame 3 of 10 " + dot + " next in [1-3] s " +
                                                   dot + " ends about [0-9]{2}:[0-9]{2} " + dot +
                                                   " movie 0\\.4 s " + dot)))
        << text;
    // Seven frames remain of ten, so the need is `mean * 7`. For example, a mean of 20000 bytes
    // gives 140000 bytes, "140.0 kB", of 1.0 GB free.
    EXPECT_NE(text.find("disk " + size_text(mean * 7) + " of 1.0 GB free"), std::string::npos)
        << text;
    EXPECT_TRUE(ends_with(text, "battery 80%")) << text;
    EXPECT_EQ(disk.asked, w.pictures.path());
    // The battery is read once, which the test output ties to the window reading it once in five
    // minutes.
    EXPECT_EQ(w.camera.count("get_single_config"), 1) << "the battery, once in five minutes";

    // One byte short of the need must turn the line into the warning, put before the frame count.
    disk.bytes = mean * 7 - 1;
    EXPECT_TRUE(progress_has(w, "The disk will not last: " + size_text(mean * 7) + " needed, " +
                                    size_text(mean * 7 - 1) + " free " + dot + " Frame 3 of 10"))
        << progress(w);
    click(stopButton);
    ASSERT_TRUE(series_ended(5000));
    EXPECT_EQ(status_bar(w)->GetFieldsCount(), 1);
    // The number of pictures taken, which is also the last picture's number.
    const int taken = w.camera.count("capture ");
    EXPECT_EQ(status_bar(w)->GetStatusText(0), "Written file " + std::to_string(taken) + ": " +
                                                   w.pictures.file(picture_name(taken)));

    // Before the first picture of a series, the last one stands in for the mean: the warning
    // is there as Start returns.
    const std::uint64_t last = picture_size(w, taken);
    // With no picture yet in the new series, the last file's size stands in for the mean over all
    // ten frames. One byte short of that triggers the warning at once.
    disk.bytes = last * 10 - 1;
    const std::string console = w.console.text();
    click(startButton);
    EXPECT_EQ(progress(w).rfind("The disk will not last: " + size_text(last * 10) + " needed", 0),
              0u)
        << progress(w);
    // Start adds only its own line. The warning stays in the status bar.
    EXPECT_EQ(w.console.text(), console + "Starting capture.\n\n");
    click(stopButton);
    ASSERT_TRUE(series_ended(5000));
    EXPECT_TRUE(w.log.errors().empty()) << "no message box";
}

// The progress panel of the Series Options page, on a clock the test drives.

using namespace std::chrono_literals;

// 2026-06-21 10:00:00 UTC.
const std::chrono::system_clock::time_point tenOClock =
    std::chrono::system_clock::from_time_t(1782036000);

// The panel's lines, from its state to its newest notice, without the empty ones at the end.
std::string panel(const SeriesWindow& w, std::size_t lines = 5) {
    // The panel's lines in display order. ProgressNotice0 holds the newest notice.
    const char* names[] = {"ProgressState", "ProgressFrames", "ProgressEnd", "ProgressDisk",
                           "ProgressNotice0"};
    std::string text;
    for (std::size_t i = 0; i < lines; ++i) {
        auto* line = find_control<wxStaticText>(w.frame->get(), names[i]);
        text += (i ? "\n" : "") + (line ? line->GetLabel().utf8_string() : "<none>");
    }
    return text;
}

bool panel_says(const SeriesWindow& w, const std::string& text, std::size_t lines = 5) {
    return pump_until([&] { return panel(w, lines) == text; }, 10000);
}

// Pumps events until the worker waits on the clock with the console ending in `tail`.
bool waits_after(const SeriesWindow& w, DrivenClock& clock, const std::string& tail) {
    // `waiting_until` has a value only while the worker is blocked on the driven clock, so the
    // panel is read at a settled moment.
    return pump_until([&] { return clock.waiting_until() && ends_with(w.console.text(), tail); },
                      20000);
}

// KeepAwake is off in every panel test, so no lock is asked for and no notice can appear.
SeriesOptions options_of(const std::function<void(SeriesOptions&)>& set) {
    SeriesOptions options;
    options.keepAwake = false;
    set(options);
    return options;
}

const std::string dot = "\u00b7";

TEST(SeriesProgressPanel, FiguresAfterThreePassesOfKnownSizes) {
    ConfigHome config;
    // UTC, so the driven clock's 10:00 is printed as 10:00.
    TimeZone zone("UTC0");
    DrivenClock clock(tenOClock);
    FreeSpace disk;
    disk.bytes = 1000000000;
    SeriesWindow w(batteryCamera);
    set_window_series_options(options_of([](SeriesOptions&) {}));
    w.settings("10", "0", "10");
    click(startButton);
    for (int pass = 1; pass <= 3; ++pass) {
        // Each pass is checked while the worker sleeps its 10 s. The driven clock moves only on
        // `finish_wait`.
        ASSERT_TRUE(waits_after(w, clock, w.pass(pass, pass) + "Sleeping for 10 seconds... "))
            << pass;
        // Never a frame behind the file just written.
        const std::string shown = "Running: between passes\nFrame " + std::to_string(pass) +
                                  " of 10 " + dot + " next pass";
        EXPECT_TRUE(pump_until([&] { return panel(w, 2).rfind(shown, 0) == 0; }, 500)) << panel(w);
        // The third wait is left pending, so the panel below is read between passes 3 and 4.
        if (pass < 3)
            clock.finish_wait();
    }
    const std::uint64_t mean = (picture_size(w, 1) + picture_size(w, 2) + picture_size(w, 3)) / 3;
    // Pass 3 ran at 10:00:20, so the next pass is at 10:00:30. The seven remaining frames bring
    // the end to 10:01:30, shown as 10:01. The disk needs `mean * 7`.
    EXPECT_TRUE(panel_says(w, "Running: between passes\nFrame 3 of 10 " + dot +
                                  " next pass 10:00:30 (in 10 s)\nEnds about 10:01 after 10 "
                                  "frames " +
                                  dot + " movie 0.4 s\nDisk: " + size_text(mean * 7) +
                                  " needed, 1.0 GB free " + dot + " Battery 80%\n"))
        << panel(w);
    // The panel and the status line share a single battery read.
    EXPECT_EQ(w.camera.count("get_single_config"), 1) << "the battery read once, for both";

    click(stopButton);
    // The panel shows Ended at once on Stop, while the worker is still in its wait.
    EXPECT_TRUE(panel_says(w, "Ended: stopped\n3 frames taken\n\n\n")) << "at once";
    // Ends the pending wait so that the worker can finish.
    clock.finish_wait();
    ASSERT_TRUE(series_ended(5000));
    set_window_series_options(SeriesOptions());
}

// Armed at 10:00 for 10:30, ending at 10:31 with no limits: passes at 10:30:00, :20 and :40.
TEST(SeriesProgressPanel, AnArmedSeriesEndsAfterItStartsAtItsEndTime) {
    ConfigHome config;
    TimeZone zone("UTC0");
    DrivenClock clock(tenOClock);
    SeriesWindow w;
    set_window_series_options(options_of([](SeriesOptions& o) {
        // The Steady cadence prints fractional sleeps, such as "20.0 seconds".
        o.cadence = Cadence::Steady;
        o.startAt = SeriesTime::clock(10, 30);
        o.endAt = SeriesTime::clock(10, 31);
        o.progressLine = true;
    }));
    w.settings("20", "0", "0");
    click(startButton);
    ASSERT_TRUE(pump_until([&] { return clock.waiting_until().has_value(); }, 10000));
    // Passes at 10:30:00, 10:30:20 and 10:30:40. The next one would be at 10:31:00, which is the
    // end time, so there are three frames.
    const std::string ends = "Ends about 10:31 after 3 frames " + dot + " movie 0.1 s";
    EXPECT_TRUE(panel_says(
        w, "Armed until 10:30\nFrame 0 (no frame limit) " + dot + " first pass 10:30\n" + ends, 3))
        << panel(w);
    // From 10:00 to the 10:30 start is 0 h 30 min.
    EXPECT_TRUE(progress_has(w, "starts 10:30, in 0 h 30 min " + dot + " ends about 10:31 " + dot +
                                    " movie 0.1 s"))
        << progress(w);

    // Jumps the clock to the armed start time, 10:30.
    clock.finish_wait();
    ASSERT_TRUE(waits_after(w, clock, w.pass(1, 1) + "Sleeping for 20.0 seconds... "));
    EXPECT_TRUE(panel_says(w,
                           "Running: between passes\nFrame 1 (no frame limit) " + dot +
                               " next pass 10:30:20 (in 20 s)\n" + ends,
                           3))
        << panel(w);
    // Keeps releasing each wait until the series ends on its own at the end time.
    ASSERT_TRUE(pump_until(
        [&] {
            clock.finish_wait();
            return workers() == 0 && buttons() == idle;
        },
        20000));
    // The ending also becomes the newest notice, stamped with the clock's 10:31:00.
    EXPECT_TRUE(panel_says(w, "Ended: End time 10:31 reached - stopping capture.\n3 frames "
                              "taken\n\n\n10:31:00  End time 10:31 reached - stopping capture."))
        << panel(w);
    set_window_series_options(SeriesOptions());
}

// A simulated body whose config holds the serial number, the value the window uses to tell bodies
// apart.
std::string body(const char* serial) {
    return std::string("config \"Camera Configuration\"\n  text serialnumber \"Serial Number\" "
                       "value=\"") +
           serial + "\"\nend\npicture jpeg 64 48\n";
}

TEST(SeriesProgressPanel, WaitsForTheCameraWhileItIsAway) {
    ConfigHome config;
    TimeZone zone("UTC0");
    DrivenClock clock(tenOClock);
    // `bytes` is left empty, so no disk line is expected.
    FreeSpace disk; // none known
    SeriesWindow w(body("SN-0001") + "capture-vanish 2 3600000");
    set_window_series_options(options_of([](SeriesOptions& o) {
        o.onCameraLost = CameraLost::Reconnect;
        o.progressLine = true;
    }));
    w.settings("10", "0", "0");
    click(startButton);
    // The first pass is done at 10:00:00 and the worker sleeps 10 s.
    ASSERT_TRUE(waits_after(w, clock, "Sleeping for 10 seconds... "));
    // Moves the clock to 10:00:10, when the second capture loses the camera.
    clock.finish_wait();
    const std::string lost = "Camera lost (-7: I/O problem); trying to reconnect every 2 "
                             "seconds for up to 30 minutes.";
    ASSERT_TRUE(
        pump_until([&] { return w.console.text().find(lost) != std::string::npos; }, 10000));
    // No end is set, so the movie length is counted from the frames taken so far.
    EXPECT_TRUE(panel_says(w,
                           "Waiting for the camera since 10:00:10\nFrame 1 (no frame "
                           "limit)\nNo end set " +
                               dot + " movie 0.0 s so far\n",
                           4))
        << panel(w);
    // The newest notice is the lost line, stamped 10:00:10.
    EXPECT_EQ(panel(w).substr(panel(w).rfind('\n') + 1), "10:00:10  " + lost);
    EXPECT_TRUE(progress_has(w, "Frame 1 " + dot + " waiting for the camera since 10:00 " + dot))
        << progress(w);
    // While the camera is away, the status line says it is waiting, not capturing.
    EXPECT_EQ(progress(w).find("capturing"), std::string::npos) << progress(w);

    // The same serial comes back, so the body is accepted.
    w.camera.replace(body("SN-0001"));
    // The next 2 s reconnect try falls at 10:00:12.
    clock.advance(2s);
    ASSERT_TRUE(pump_until(
        [&] { return panel(w, 1).rfind("Running", 0) == 0 && clock.waiting_until(); }, 10000))
        << panel(w);
    // The return notice gives the 2 s away and is stamped 10:00:12.
    EXPECT_EQ(panel(w).substr(panel(w).rfind('\n') + 1),
              "10:00:12  Camera back after 2 s; going on with the series.");
    click(stopButton);
    clock.finish_wait();
    ASSERT_TRUE(series_ended(5000));
    EXPECT_TRUE(w.log.errors().empty());
    set_window_series_options(SeriesOptions());
}

} // namespace
