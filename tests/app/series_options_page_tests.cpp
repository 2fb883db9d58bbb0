// SPDX-License-Identifier: GPL-3.0-or-later
// The Series Options page and the options file behind it, as the photographer meets them.
#include "capture/series_options_file.h"
#include "series/series_window.h"

#include "app/series_options_store.h"
#include "display/light_plot.h"
#include "display/window_pixels.h"
#include "support/environment_variable.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/scrolwin.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Options of the test's own, in a folder that starts empty.
class OptionsFile : public testing::Test {
  protected:
    TempDir home;
    // Points XDG_CONFIG_HOME at the temporary folder, so options looked up through the XDG
    // configuration folder land there. It is declared after home because members are built in
    // declaration order, and home must exist before its path is read.
    EnvironmentVariable variable{"XDG_CONFIG_HOME", home.path().c_str()};
    // The path the options are expected at, below the configuration folder. The tests compare its
    // whole text.
    const std::string file = home.file("vantlow/vantlow.conf");
};

// EXPECT_NE records a failure that names the missing control but does not stop the test, so null
// can still be returned to the caller.
template <class Control> Control* control(const SeriesWindow& w, const char* name) {
    auto* found = find_control<Control>(w.frame->get(), name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Builds a command event and hands it to the control's own handler, as a user's action would. Each
// change made from code is followed by the event the page listens for, carrying its value as the
// event's integer: a choice index, or 1 or 0 for a checkbox.
void send(wxWindow* control, wxEventType type, int value = 0) {
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    event.SetInt(value);
    control->GetEventHandler()->ProcessEvent(event);
}

// Sets the selection first and then sends wxEVT_CHOICE with the same index, so a handler reading
// either the control or the event sees the new item.
void choose(const SeriesWindow& w, const char* name, int item) {
    auto* choice = control<wxChoice>(w, name);
    choice->SetSelection(item);
    send(choice, wxEVT_CHOICE, item);
}

// Typed, then Enter.
void enter(const SeriesWindow& w, const char* name, const wxString& text) {
    // The text is set first; the wxEVT_TEXT_ENTER that follows is the point at which the tests
    // expect the entry to be checked and saved.
    auto* field = control<wxTextCtrl>(w, name);
    field->SetValue(text);
    send(field, wxEVT_TEXT_ENTER);
}

// What the hint beside a field says in red, its lines joined; empty while it is not red.
std::string problem(const SeriesWindow& w, const std::string& key) {
    // A hint is found by its key with Hint appended, so Latitude has LatitudeHint. A missing hint,
    // or one not drawn in red, reads as no problem and gives an empty string.
    auto* text = find_control<wxStaticText>(w.frame->get(), key + "Hint");
    if (!text || text->GetForegroundColour() != *wxRED)
        return std::string();
    wxString label = text->GetLabel();
    // Long messages wrap over lines. Joining them with spaces lets a test compare against one
    // sentence.
    label.Replace("\n", " ");
    return label.utf8_string();
}

// Takes the page from its defaults through one edit of each kind: a choice, a spin, a checkbox,
// text with Enter, and text left by losing focus. It then opens a second window to see the saved
// values come back.
TEST_F(OptionsFile, EditsAreCheckedSavedAtOnceAndShownAtTheNextStart) {
    {
        SeriesWindow w;
        wxNotebook* book = (*w.frame)->notebook;
        // Five pages with the options last; the two last pages are checked by index.
        ASSERT_EQ(book->GetPageCount(), 5u);
        EXPECT_EQ(book->GetPageText(3), "Live View");
        EXPECT_EQ(book->GetPageText(4), "Series Options");
        EXPECT_EQ(control<wxChoice>(w, "Cadence")->GetStringSelection(),
                  "Pause for the interval after each pass");
        EXPECT_EQ(control<wxChoice>(w, "OnCameraLost")->GetStringSelection(), "End the series");
        EXPECT_EQ(control<wxSpinCtrl>(w, "ReconnectMinutes")->GetValue(), 30);
        EXPECT_TRUE(control<wxCheckBox>(w, "KeepAwake")->IsChecked());
        EXPECT_EQ(control<wxTextCtrl>(w, "StartAt")->GetValue(), "now");
        EXPECT_EQ(control<wxTextCtrl>(w, "EndAt")->GetValue(), "limits");
        EXPECT_EQ(control<wxTextCtrl>(w, "Latitude")->GetValue(), "");
        EXPECT_EQ(control<wxTextCtrl>(w, "Longitude")->GetValue(), "");
        // Building the window alone must not create the file; the first write comes with the first
        // change.
        EXPECT_FALSE(file_exists(file)) << "nothing is saved before a change";

        // Item 1 of Cadence is the steady cadence, as the file read right after shows.
        choose(w, "Cadence", 1);
        EXPECT_EQ(load_series_options(file).cadence, Cadence::Steady) << "saved at once";
        EXPECT_EQ(window_series_options().cadence, Cadence::Steady) << "and kept for a series";
        choose(w, "OnCameraLost", 1);
        auto* minutes = control<wxSpinCtrl>(w, "ReconnectMinutes");
        // A wxSpinCtrl is sent a wxSpinEvent by hand, because send() builds only a plain command
        // event.
        minutes->SetValue(45);
        wxSpinEvent spun(wxEVT_SPINCTRL, minutes->GetId());
        spun.SetEventObject(minutes);
        minutes->GetEventHandler()->ProcessEvent(spun);
        auto* awake = control<wxCheckBox>(w, "KeepAwake");
        awake->SetValue(false);
        send(awake, wxEVT_CHECKBOX, 0);
        enter(w, "StartAt", "sunset+15");
        // Surrounding spaces and a capital are accepted. The file later holds sunrise-30, so the
        // entry is stored in lower case without the spaces.
        enter(w, "EndAt", " Sunrise-30 ");
        // A good latitude that is saved; the refused 91 that follows must leave this value in the
        // file.
        enter(w, "Latitude", "69.649208");

        // Wrong entries are shown and neither kept nor saved.
        enter(w, "Latitude", "91");
        EXPECT_EQ(problem(w, "Latitude"), "Not saved: expected decimal degrees from -90 to 90");
        // 25:00 is no time of day. Only the opening of the message is matched, so the rest of its
        // wording can change without breaking the test.
        enter(w, "StartAt", "25:00");
        EXPECT_NE(problem(w, "StartAt").find("Not saved: expected now, HH:MM or dawn"),
                  std::string::npos)
            << problem(w, "StartAt");
        // now is refused as an end, though it is a valid start.
        enter(w, "EndAt", "now");
        EXPECT_NE(problem(w, "EndAt"), "") << "a series cannot end as it starts";
        // After three refused entries, the kept start is still the sunset+15 typed earlier: a
        // refusal changes nothing that is kept.
        EXPECT_EQ(window_series_options().startAt, SeriesTime::sun(SunEvent::Sunset, 15));
        // Entering the same good value again is enough to turn the hint back from red.
        enter(w, "StartAt", "sunset+15");
        EXPECT_EQ(problem(w, "StartAt"), "") << "a good entry clears the complaint";

        // Leaving a field keeps what was typed in it.
        auto* longitude = control<wxTextCtrl>(w, "Longitude");
        // Losing focus is imitated with wxEVT_KILL_FOCUS, and pending events are pumped before the
        // checks.
        longitude->SetValue("-18.955324");
        wxFocusEvent left(wxEVT_KILL_FOCUS, longitude->GetId());
        left.SetEventObject(longitude);
        longitude->GetEventHandler()->ProcessEvent(left);
        pump_events(50);

        // Latitude still complains because its field still holds 91; saving the longitude does not
        // clear another field's hint.
        EXPECT_EQ(problem(w, "Latitude"), "Not saved: expected decimal degrees from -90 to 90")
            << "until the field is right";
        // startUp is what the window writes to its console as it opens; nothing may follow it.
        EXPECT_EQ(w.console.text(), startUp) << "edits write nothing to the console";
        EXPECT_TRUE(w.log.errors().empty()) << "no message box";
    }
    // The window is gone by now, so the file is complete. It has one line per changed key, in the
    // order the keys were first changed here, and no line for any refused value.
    EXPECT_EQ(read_file(file), "[Series]\n"
                               "Cadence=steady\n"
                               "OnCameraLost=reconnect\n"
                               "ReconnectMinutes=45\n"
                               "KeepAwake=false\n"
                               "StartAt=sunset+15\n"
                               "EndAt=sunrise-30\n"
                               "Latitude=69.649208\n"
                               "Longitude=-18.955324\n")
        << "the keys changed, each once";

    // A second window reads the file back, and each control shows the saved value.
    SeriesWindow again;
    EXPECT_EQ(again.console.text(), startUp);
    EXPECT_EQ(control<wxChoice>(again, "Cadence")->GetSelection(), 1);
    EXPECT_EQ(control<wxChoice>(again, "OnCameraLost")->GetSelection(), 1);
    EXPECT_EQ(control<wxSpinCtrl>(again, "ReconnectMinutes")->GetValue(), 45);
    EXPECT_FALSE(control<wxCheckBox>(again, "KeepAwake")->IsChecked());
    EXPECT_EQ(control<wxTextCtrl>(again, "StartAt")->GetValue(), "sunset+15");
    EXPECT_EQ(control<wxTextCtrl>(again, "EndAt")->GetValue(), "sunrise-30");
    EXPECT_EQ(control<wxTextCtrl>(again, "Latitude")->GetValue(), "69.649208");
    EXPECT_EQ(control<wxTextCtrl>(again, "Longitude")->GetValue(), "-18.955324");
}

// A value that cannot be read falls back to its default and is reported once, while the good keys
// in the same file are still used.
TEST_F(OptionsFile, ADamagedValueGetsItsDefaultAndOneConsoleLine) {
    const std::string text = "[Series]\nCadence=sideways\nLatitude=12.5\n";
    std::filesystem::create_directories(home.file("vantlow"));
    write_file(file, text);
    SeriesWindow w;
    // The complaint comes before the startup text, so it is written while the options are read.
    EXPECT_EQ(w.console.text(), "vantlow.conf: [Series] Cadence=\"sideways\" is not one of "
                                "pause, steady; using pause\n" +
                                    std::string(startUp));
    // Selection 0 is pause, the default the message names.
    EXPECT_EQ(control<wxChoice>(w, "Cadence")->GetSelection(), 0);
    EXPECT_EQ(control<wxTextCtrl>(w, "Latitude")->GetValue(), "12.5");
    // On the page too, for a window whose console no one sees.
    const std::string said =
        "vantlow.conf: [Series] Cadence=\"sideways\" is not one of pause, steady; using pause";
    wxString shown = control<wxStaticText>(w, "OptionsFileProblems")->GetLabel();
    shown.Replace("\n", " ");
    EXPECT_EQ(shown.utf8_string(), said);
    pump_events(50);
    // After events are pumped, the first progress notice ends with the same message, set off by
    // two spaces.
    const wxString notice = control<wxStaticText>(w, "ProgressNotice0")->GetLabel();
    EXPECT_TRUE(notice.EndsWith("  " + wxString::FromUTF8(said))) << notice;
    // Entering the values already shown must leave the file exactly as it was written, the damaged
    // Cadence line included.
    enter(w, "Latitude", "12.5");
    enter(w, "StartAt", "now");
    EXPECT_EQ(read_file(file), text) << "Enter where nothing changed writes nothing";
    // ProgressLine starts off, since the file does not set it.
    auto* progress = control<wxCheckBox>(w, "ProgressLine");
    EXPECT_FALSE(progress->IsChecked());
    progress->SetValue(true);
    send(progress, wxEVT_CHECKBOX, 1);
    EXPECT_TRUE(window_series_options().progressLine);
    EXPECT_TRUE(w.log.errors().empty()) << "no message box";
    // Destroying the frame closes the window. The damaged line stays, and only ProgressLine is
    // appended after the existing lines.
    w.frame.reset();
    EXPECT_EQ(read_file(file), text + "ProgressLine=true\n") << "only the changed key is written";
}

// Opening and closing with no edits must leave the configuration folder empty; not even the
// vantlow folder may appear.
TEST_F(OptionsFile, StartingAndQuittingMakeNoFile) {
    {
        SeriesWindow w;
        EXPECT_EQ(w.console.text(), startUp);
    }
    EXPECT_TRUE(std::filesystem::is_empty(home.path()));
}

// The plot's pixels of one colour, inside its frame.
std::vector<wxPoint> marks(const wxImage& pixels, const wxRect& frame, const wxColour& colour) {
    // Scans rows in the outer loop, so marks come out top to bottom and left to right within a
    // row. The frame's right and bottom edges are included.
    std::vector<wxPoint> found;
    for (int y = frame.GetTop(); y <= frame.GetBottom(); ++y)
        for (int x = frame.GetLeft(); x <= frame.GetRight(); ++x)
            if (near_colour(pixels, {x, y}, colour))
                found.push_back({x, y});
    return found;
}

bool shows_colour(const wxImage& pixels, const wxColour& colour) {
    // The whole image counts, with frame and labels included.
    return !marks(pixels, wxRect(pixels.GetSize()), colour).empty();
}

// The plot as drawn: its frame's inside, found from the target line that crosses it and the
// frame's left edge beside that line, and the row of the line.
struct Drawn {
    wxImage pixels;
    wxRect inside;
    double targetRow = 0;
};

// The target line is the set of rows in which more than half the pixels have the target colour,
// and its row is their mean. The colour just left of the line's leftmost pixel is taken as the
// frame edge. The search walks up and down that column while the colour holds, and the inside lies
// one pixel within those ends.
Drawn drawn(wxWindow* plot) {
    Drawn d{client_pixels(plot), {}, 0};
    const wxImage& p = d.pixels;
    std::vector<int> lineRows;
    int left = p.GetWidth(), right = -1;
    for (int y = 0; y < p.GetHeight(); ++y) {
        int count = 0;
        for (int x = 0; x < p.GetWidth(); ++x) {
            if (near_colour(p, {x, y}, light_plot_colour::target)) {
                ++count;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        // Only a row spanning most of the width counts, so scattered pixels of the target colour
        // are not taken for the line.
        if (count > p.GetWidth() / 2)
            lineRows.push_back(y);
    }
    // With no line, the failure is recorded and the inside stays an empty rectangle.
    if (lineRows.empty()) {
        ADD_FAILURE() << "no target line across the plot";
        return d;
    }
    for (int y : lineRows)
        d.targetRow += y;
    // For line rows 80 and 81, the target row is 80.5.
    d.targetRow /= lineRows.size();
    // left comes from every target pixel found, so column left-1 is taken as the frame's left edge
    // beside the line.
    const wxColour edge = colour_at(p, {left - 1, lineRows.front()});
    int top = lineRows.front(), bottom = top;
    while (top > 0 && colour_at(p, {left - 1, top - 1}) == edge)
        --top;
    while (bottom + 1 < p.GetHeight() && colour_at(p, {left - 1, bottom + 1}) == edge)
        ++bottom;
    // top and bottom are the last edge-coloured rows, so the inside runs from one below the top to
    // one above the bottom. Its left and right are the line's own ends.
    d.inside = wxRect(wxPoint(left, top + 1), wxPoint(right, bottom - 1));
    return d;
}

// The marks in a band of columns, from `from` to `to` as parts of the frame's width.
std::vector<wxPoint> between(const std::vector<wxPoint>& marks, const wxRect& inside, double from,
                             double to) {
    std::vector<wxPoint> found;
    for (const wxPoint& at : marks) {
        // A fraction of the inside width. With left at 10 and width 200, a mark at x 60 is at
        // 0.25. Both ends of the band count.
        const double part = double(at.x - inside.GetLeft()) / inside.width;
        if (part >= from && part <= to)
            found.push_back(at);
    }
    return found;
}

double mean_row(const std::vector<wxPoint>& marks) {
    double sum = 0;
    for (const wxPoint& at : marks)
        sum += at.y;
    // An empty set yields 0 instead of dividing by zero.
    return marks.empty() ? 0 : sum / marks.size();
}

TEST_F(OptionsFile, FollowTheLightRowsAndThePlotOfTheRamp) {
    // Without a window there is no plot, and nothing to fail.
    clear_light_plot(0);
    add_light_point({1, 0.5, 0, 10.0});
    {
        SeriesWindow w;
        wxNotebook* book = (*w.frame)->notebook;
        wxSize others;
        // The largest best size among the four other pages. The options page must fit inside it in
        // both directions.
        for (size_t page = 0; page < 4; ++page)
            others.IncTo(book->GetPage(page)->GetBestSize());
        const wxSize options = book->GetPage(4)->GetBestSize();
        EXPECT_LE(options.x, others.x) << "the window needs no more room than before";
        EXPECT_LE(options.y, others.y) << "the options scroll";

        EXPECT_FALSE(control<wxCheckBox>(w, "FollowLight")->IsChecked());
        EXPECT_EQ(control<wxTextCtrl>(w, "TargetBrightness")->GetValue(), "0");
        EXPECT_EQ(control<wxTextCtrl>(w, "MaxStepEV")->GetValue(), "0.33");
        EXPECT_EQ(control<wxTextCtrl>(w, "SlowestShutter")->GetValue(), "30");
        EXPECT_EQ(control<wxTextCtrl>(w, "HighestISO")->GetValue(), "6400");
        EXPECT_EQ(control<wxChoice>(w, "Apertures")->GetStringSelection(),
                  "Keep the aperture as it is");

        auto* follow = control<wxCheckBox>(w, "FollowLight");
        follow->SetValue(true);
        send(follow, wxEVT_CHECKBOX, 1);
        enter(w, "TargetBrightness", "-0.7");
        enter(w, "SlowestShutter", "2.5");
        enter(w, "HighestISO", "12800");
        choose(w, "Apertures", 1);
        // 5 is outside 0.05 to 3, and 12800.5 is not whole. Both are refused, so 0.33 and 12800
        // stay.
        enter(w, "MaxStepEV", "5");
        EXPECT_EQ(problem(w, "MaxStepEV"), "Not saved: expected a decimal from 0.05 to 3");
        enter(w, "HighestISO", "12800.5");
        EXPECT_EQ(problem(w, "HighestISO"), "Not saved: expected a whole number from 50 to 409600");
        const SeriesOptions kept = window_series_options();
        EXPECT_TRUE(kept.followLight);
        EXPECT_DOUBLE_EQ(kept.targetBrightness, -0.7);
        EXPECT_DOUBLE_EQ(kept.maxStepEv, 0.33);
        EXPECT_DOUBLE_EQ(kept.slowestShutter, 2.5);
        EXPECT_EQ(kept.highestIso, 12800);
        EXPECT_EQ(kept.apertures, Apertures::Free);
        // Only the five accepted keys are written; there is no MaxStepEV line and no second
        // HighestISO line.
        EXPECT_EQ(read_file(file), "[Series]\nFollowLight=true\nTargetBrightness=-0.7\n"
                                   "SlowestShutter=2.5\nHighestISO=12800\nApertures=free\n");

        // Shows the options page and pumps events, so the plot is laid out and painted before its
        // pixels are read.
        book->SetSelection(4);
        pump_events(50);
        auto* plot = find_control<wxWindow>(w.frame->get(), "LightPlot");
        ASSERT_NE(plot, nullptr);
        EXPECT_GE(plot->GetSize().y, 100);
        const wxColour colours[] = {light_plot_colour::brightness, light_plot_colour::target,
                                    light_plot_colour::exposure};
        // An empty plot has none of the three curve colours, yet more than 100 pixels differ from
        // the top-left one, which is taken as the background.
        const auto empty = [&](const char* when) {
            const wxImage pixels = client_pixels(plot);
            for (const wxColour& colour : colours)
                EXPECT_FALSE(shows_colour(pixels, colour)) << when << " " << colour.GetAsString();
            // Only the words that say what will show here.
            const wxColour ground = colour_at(pixels, {0, 0});
            int written = 0;
            for (int x = 0; x < pixels.GetWidth(); ++x)
                for (int y = 0; y < pixels.GetHeight(); ++y)
                    written += colour_at(pixels, {x, y}) != ground;
            EXPECT_GT(written, 100) << when;
        };
        empty("before a series");

        // The light rises faster than the ramp at first, then the ramp catches up and follows,
        // overshooting once; the exposure climbs all the while.
        const double brightness[] = {0,    0, 0.5, 1, 1.5, 2, 1.6, 1.2, 0.8, 0.4, 0.1, -0.5,
                                     -0.2, 0, 0,   0, 0,   0, 0,   0,   0,   0,   0,   0};
        // Frames 1 to 24 take brightness from the table, and the last value rises by 0.33 a frame,
        // from 8 to 15.59.
        clear_light_plot(0);
        for (int frame = 1; frame <= 24; ++frame)
            add_light_point({frame, brightness[frame - 1], 0, 8 + 0.33 * (frame - 1)});
        pump_events(20);
        Drawn d = drawn(plot);
        // The target row must lie within 1.5 pixels of the inside's middle row.
        EXPECT_NEAR(d.targetRow, d.inside.GetTop() + d.inside.height / 2.0, 1.5)
            << "the target halfway up";
        std::vector<wxPoint> measured = marks(d.pixels, d.inside, light_plot_colour::brightness);
        ASSERT_FALSE(measured.empty());
        // Ordered by y, the smallest y is the highest mark on screen: the peak of 2 at frame 6.
        // The largest y is the dip of -0.5 at frame 12.
        const auto [highest, lowest] =
            std::minmax_element(measured.begin(), measured.end(),
                                [](const wxPoint& a, const wxPoint& b) { return a.y < b.y; });
        const double above = d.targetRow - highest->y, below = lowest->y - d.targetRow;
        EXPECT_GT(below, 4) << "the overshoot below the target";
        // A peak of 2 against a dip of 0.5 is a ratio of 4; asking for more than 3 leaves room for
        // pixel rounding.
        EXPECT_GT(above, 3 * below) << "2 EV above against 0.5 EV below";
        EXPECT_LT(highest->x, lowest->x) << "the light rose before the overshoot";
        // Frame 12 of 24 lies in the left half.
        EXPECT_LT(lowest->x, d.inside.GetLeft() + d.inside.width / 2);
        // The first 4% of the width and the band from 60% to 64% hold frames whose brightness is
        // 0, so every mark in them must lie within 4 pixels of the target row.
        for (double from : {0.0, 0.6}) {
            const std::vector<wxPoint> steady = between(measured, d.inside, from, from + 0.04);
            EXPECT_FALSE(steady.empty()) << from;
            for (const wxPoint& at : steady)
                EXPECT_LE(std::abs(at.y - d.targetRow), 4) << "on the target at " << from;
        }
        const std::vector<wxPoint> chosen = marks(d.pixels, d.inside, light_plot_colour::exposure);
        const std::vector<wxPoint> start = between(chosen, d.inside, 0, 0.2);
        const std::vector<wxPoint> end = between(chosen, d.inside, 0.8, 1);
        ASSERT_FALSE(start.empty());
        ASSERT_FALSE(end.empty());
        // Screen y grows downward, so a climbing value gives a larger mean row at the start than
        // at the end.
        EXPECT_GT(mean_row(start) - mean_row(end), d.inside.height / 2) << "the exposure climbs";

        clear_light_plot(0);
        pump_events(20);
        empty("as a new series starts");

        // A long night: what it began with stays in sight.
        for (int frame = 1; frame <= 5000; ++frame)
            add_light_point({frame, frame <= 2000 ? 1.5 : 0.0, 0, 2 + frame / 500.0});
        // The first 2000 of 5000 frames are 1.5 and the rest are 0. The band from 5% to 30% falls
        // within the first 40%, so it must sit well above the target, while everything from 50% on
        // must lie on it.
        pump_events(20);
        d = drawn(plot);
        measured = marks(d.pixels, d.inside, light_plot_colour::brightness);
        const std::vector<wxPoint> evening = between(measured, d.inside, 0.05, 0.3);
        ASSERT_FALSE(evening.empty());
        EXPECT_GT(d.targetRow - mean_row(evening), d.inside.height / 6) << "1.5 EV above";
        for (const wxPoint& at : between(measured, d.inside, 0.5, 1))
            EXPECT_LE(std::abs(at.y - d.targetRow), 3) << "on the target through the night";
        const std::vector<wxPoint> ramp = marks(d.pixels, d.inside, light_plot_colour::exposure);
        // The last value rises from 2 to 12, so the first tenth of the ramp sits more than half
        // the height lower on screen than the last tenth.
        EXPECT_GT(mean_row(between(ramp, d.inside, 0, 0.1)) -
                      mean_row(between(ramp, d.inside, 0.9, 1)),
                  d.inside.height / 2);
        EXPECT_TRUE(w.log.errors().empty()) << "no message box";
    }
    // Adds a point after the window is gone, as at the start of the test.
    add_light_point({2, 0.5, 0, 10.0});
}

// Everything written to the standard error while it lives, where GTK complains.
class StderrCapture {
  public:
    // Flushes stderr first, so output already buffered reaches the real stream. It then points
    // descriptor 2 at a temporary file and keeps a duplicate of the original for restoring.
    StderrCapture() : file_(std::tmpfile()), saved_(dup(STDERR_FILENO)) {
        std::fflush(stderr);
        dup2(fileno(file_), STDERR_FILENO);
    }
    // Restores first, so the standard error goes back to its old target before the file is closed.
    ~StderrCapture() {
        restore();
        std::fclose(file_);
    }
    std::string text() {
        // Reading ends the capture: restore flushes and puts the old stream back, later output is
        // no longer caught, and rewind reads the file from its start.
        restore();
        std::string all;
        std::rewind(file_);
        for (int c; (c = std::fgetc(file_)) != EOF;)
            all += static_cast<char>(c);
        return all;
    }

  private:
    void restore() {
        // saved_ at -1 marks the capture as ended, so the destructor's call after text() does
        // nothing.
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }
    std::FILE* file_;
    int saved_;
};

// Every scrolled part of every page, scrolled a step at a time to its end and back.
void scroll_through(wxWindow* window) {
    // Goes through the children first, so scrolled windows nested anywhere below are reached.
    for (wxWindow* child : window->GetChildren())
        scroll_through(child);
    auto* scrolled = dynamic_cast<wxScrolledWindow*>(window);
    if (!scrolled)
        return;
    int x = 0, y = 0;
    scrolled->GetVirtualSize(&x, &y);
    // Steps run while step times 10 stays within the virtual height, so a height of 95 gives steps
    // 0 to 9.
    for (int step = 0; step * 10 <= y; ++step) {
        scrolled->Scroll(0, step);
        pump_events(5);
    }
    // Back to the top before leaving.
    scrolled->Scroll(0, 0);
}

// Opens every page, scrolls each scrolled part, and closes the window, with stderr captured
// throughout, because GTK writes its critical messages and warnings there.
TEST_F(OptionsFile, StartingScrollingEveryPageAndClosingSayNothingOnTheConsole) {
    // Built before the window, so the window's destruction at the closing brace is captured too.
    StderrCapture errors;
    {
        SeriesWindow w;
        wxNotebook* book = (*w.frame)->notebook;
        for (size_t page = 0; page < book->GetPageCount(); ++page) {
            book->SetSelection(page);
            pump_events(50);
            scroll_through(book->GetPage(page));
        }
        auto* rows = find_control<wxScrolledWindow>(w.frame->get(), "SeriesOptionRows");
        ASSERT_NE(rows, nullptr);
        book->SetSelection(4);
        pump_events(50);
        // The options rows are taller than the space shown, so this part can really scroll.
        EXPECT_GT(rows->GetVirtualSize().y, rows->GetClientSize().y)
            << "there is something to scroll";
        EXPECT_TRUE(w.log.errors().empty());
    }
    // text() ends the capture before the messages are searched.
    const std::string said = errors.text();
    EXPECT_EQ(said.find("Gtk-CRITICAL"), std::string::npos) << said;
    EXPECT_EQ(said.find("Gtk-WARNING"), std::string::npos) << said;
}

} // namespace
