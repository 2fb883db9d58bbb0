// SPDX-License-Identifier: GPL-3.0-or-later
// File > Make Movie... in the real main window: the dialog's defaults, and a movie made while a
// series runs, with the main window usable all along.
#include "movie/movie_reader.h"
#include "movie/movie_samples.h"
#include "series/series_window.h"

#include "app/ids.h"
#include "app/movie_dialog.h"
#include "app/series_page.h"
#include "capture/run_state.h"
#include "record/series_record.h"
#include "support/time_zone.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filepicker.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>

#include <filesystem>

namespace {

// A folder of pictures beside the series' own, with the record of the series that took them.
class MovieWindow : public testing::Test {
  protected:
    // Makes the folder, opens a series record there, and writes `count` pictures of 160 x 120 with
    // one record row each. The rows share the record's state, so the calls must go begin, add,
    // then end. For count 2 the pictures are IMG_1001.JPG and IMG_1002.JPG, captured at start + 1
    // and start + 2 seconds. Returns the record's path from series_record_begin.
    std::string shoot(const std::string& dir, int count, std::time_t start) {
        std::filesystem::create_directories(dir);
        // The callback given to series_record_begin ignores its argument.
        const std::string record = series_record_begin(dir, start, [](auto&) {});
        for (int frame = 1; frame <= count; ++frame) {
            const std::string name = dir + "/IMG_" + std::to_string(1000 + frame) + ".JPG";
            write_camera_picture(name, frame, 160, 120);
            SeriesRecordRow row;
            // Frame and pass are both the loop index, as for a series with one picture per pass.
            row.frame = row.pass = frame;
            row.captured = std::chrono::system_clock::from_time_t(start + frame);
            row.file = name;
            series_record_add(row);
        }
        // Closes the record so it is complete on disk before the dialog or make_movie reads it.
        series_record_end();
        return record;
    }

    // Finds the first shown top-level window with this name, cast to wxDialog. Returns nullptr
    // when none is shown, so polling for nullptr waits for the window to be hidden or destroyed.
    static wxDialog* top_window(const wxString& name) {
        for (wxWindow* window : wxTopLevelWindows)
            if (window->GetName() == name && window->IsShown())
                return dynamic_cast<wxDialog*>(window);
        return nullptr;
    }

    // Finds the settings dialog by its title while it is modal. The progress window is found by
    // name through top_window instead.
    static wxDialog* settings_dialog() {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxDialog*>(window))
                if (dialog->IsModal() && dialog->GetTitle() == "Make Movie")
                    return dialog;
        return nullptr;
    }

    // Finds the control by name with a non-fatal check whose message names it, so one missing
    // control still lets the rest of the test report. The result can be null.
    template <class Control> static Control* control(wxWindow* dialog, const char* name) {
        Control* found = find_control<Control>(dialog, name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Opens File > Make Movie...; `fill` runs with the dialog shown, which it must close.
    void make_movie_dialog(const std::function<void(wxDialog*)>& fill) {
        // Stays false if the queued call never found the dialog, and the EXPECT below then reports
        // it.
        bool filled = false;
        // Queued rather than called: the menu handler below shows the dialog modally, and the
        // dialog's own event loop runs this call while the dialog is up. An ASSERT here only
        // returns from this lambda.
        wxTheApp->CallAfter([&] {
            wxDialog* dialog = settings_dialog();
            ASSERT_NE(dialog, nullptr);
            filled = true;
            fill(dialog);
        });
        wxCommandEvent menu(wxEVT_MENU, ID_MAKE_MOVIE);
        // Synchronous. It returns only after the modal dialog ends, so `fill` must end it or the
        // test hangs here.
        window.frame->get()->ProcessWindowEvent(menu);
        EXPECT_TRUE(filled);
    }

    static void choose_record(wxDialog* dialog, const std::string& record) {
        // SetValue alone sends no wxWidgets event, so the dialog's handlers do not react. The
        // person_* helpers below exist for the cases where they must react.
        control<wxRadioButton>(dialog, "MovieUseRecord")->SetValue(true);
        control<wxFilePickerCtrl>(dialog, "MovieRecord")->SetPath(record);
    }

    // Presses the dialog's OK button, which is labelled Make Movie.
    static void press_make_movie(wxDialog* dialog) { click(dialog->FindWindow(wxID_OK)); }

    // As the person would: the control changes and says so.
    static void person_chooses(wxRadioButton* button) {
        // Sets the state first, so that a handler reading the control sees the new value, then
        // sends the event a real click would send.
        button->SetValue(true);
        wxCommandEvent event(wxEVT_RADIOBUTTON, button->GetId());
        event.SetEventObject(button);
        // An int of 1 marks the button as selected, as wx reports it.
        event.SetInt(1);
        button->GetEventHandler()->ProcessEvent(event);
    }

    static void person_picks(wxFilePickerCtrl* picker, const std::string& path) {
        picker->SetPath(path);
        // The event carries the path, as a real pick does, so handlers can read it from the event
        // or from the control.
        wxFileDirPickerEvent event(wxEVT_FILEPICKER_CHANGED, picker, picker->GetId(), path);
        picker->GetEventHandler()->ProcessEvent(event);
    }

    static void person_ticks(wxCheckBox* box, bool ticked) {
        box->SetValue(ticked);
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetEventObject(box);
        // The int is 1 when ticked and 0 when not, matching the box's state.
        event.SetInt(ticked);
        box->GetEventHandler()->ProcessEvent(event);
    }

    // Makes the movie that `set` sets the dialog for, to its end; the mean luma of each frame.
    std::vector<double> movie_lumas(const std::string& output,
                                    const std::function<void(wxDialog*)>& set) {
        // Sets the output after `set` runs, so `set` cannot override it. Pressing OK ends the
        // settings dialog and starts the progress window.
        make_movie_dialog([&](wxDialog* dialog) {
            set(dialog);
            control<wxFilePickerCtrl>(dialog, "MovieOutput")->SetPath(output);
            press_make_movie(dialog);
        });
        // Waits up to 60000 ms; on timeout the message shows the title reached, such as "Making
        // Movie".
        EXPECT_TRUE(pump_until([] { return title_of("MovieProgress") == "Movie Made"; }, 60000))
            << title_of("MovieProgress");
        // The progress window's button closes it once the movie is made. The wait below lets the
        // next movie start with no progress window left.
        click(control<wxButton>(top_window("MovieProgress"), "MovieButton"));
        EXPECT_TRUE(pump_until([] { return top_window("MovieProgress") == nullptr; }, 5000));
        // Reads the movie back from disk and takes the mean luma of each frame, in order.
        return mean_lumas(read_movie(output).frames);
    }

    // The label's text, as wrapped into lines or not.
    static wxString text_of(wxStaticText* label) {
        wxString text = label->GetLabel();
        // The label may wrap into lines at any width, so newlines become spaces before comparing
        // with one-line text.
        text.Replace("\n", " ");
        return text;
    }

    static wxString title_of(const char* name) {
        wxDialog* dialog = top_window(name);
        // An empty string when no such window is shown, so a title comparison simply fails until
        // it appears.
        return dialog ? dialog->GetTitle() : wxString();
    }

    static std::vector<std::string> partial_files(const std::string& dir) {
        std::vector<std::string> found;
        // Looks at the folder's own entries only, not subfolders, for names containing ".part-".
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.path().filename().string().find(".part-") != std::string::npos)
                found.push_back(entry.path().string());
        return found;
    }

    // The running main window with its pictures folder. The tests reach its frame, settings and
    // console through this member.
    SeriesWindow window;
};

TEST_F(MovieWindow, TheDialogOffersTheNewestRecordAndAMovieNameThatIsFree) {
    const std::string dir = window.pictures.path();
    // Shoots an older one-picture series in a subfolder, then moves its record up beside the newer
    // one. The dialog must then choose between two records in one folder.
    shoot(dir + "/old", 1, 1714557600);
    std::filesystem::rename(dir + "/old/vantlow-series-20240501-100000.csv",
                            dir + "/vantlow-series-20240501-100000.csv");
    const std::string newest = shoot(dir, 2, 1714561200);
    // A movie already holds the newest record's base name, so the proposed output must take the
    // free name ending "-1" (checked below).
    write_file(dir + "/vantlow-series-20240501-110000.mp4", "an earlier movie");
    // As a spreadsheet saves it: a byte order mark in front.
    const std::string saved = window.pictures.file("saved.csv");
    // The same record with a byte order mark in front must give the same summary.
    write_file(saved, "\xEF\xBB\xBF" + read_file(newest));
    // Held to the end of the test, so the time in the summary is formatted in this zone.
    TimeZone utc("UTC0");

    make_movie_dialog([&](wxDialog* dialog) {
        EXPECT_TRUE(control<wxRadioButton>(dialog, "MovieUseRecord")->GetValue());
        auto* record = control<wxFilePickerCtrl>(dialog, "MovieRecord");
        EXPECT_EQ(record->GetPath(), newest);
        auto* summary = control<wxStaticText>(dialog, "MovieSummary");
        const wxString held = "2 frames from 1 May 2024, 11:00; the exposure did not follow the "
                              "light.";
        EXPECT_EQ(summary->GetLabel(), held);
        // Picking through the event makes the dialog re-read the record and update the summary.
        person_picks(record, saved);
        EXPECT_EQ(summary->GetLabel(), held) << "read like any other";
        // A missing file puts the system's error text in the summary instead of the frame count.
        person_picks(record, dir + "/old/nothing.csv");
        EXPECT_EQ(summary->GetLabel(),
                  "Cannot read " + dir + "/old/nothing.csv: No such file or directory.");
        // Back to the newest record, so the paths checked below are its own.
        person_picks(record, newest);
        // The whole path in view, and in the tooltip.
        for (wxPickerBase* picker : std::initializer_list<wxPickerBase*>{
                 record, control<wxDirPickerCtrl>(dialog, "MovieFolder"),
                 control<wxFilePickerCtrl>(dialog, "MovieOutput")}) {
            // For each picker, the tooltip repeats the text, and the box is at least as wide as
            // the text.
            wxTextCtrl* text = picker->GetTextCtrl();
            EXPECT_EQ(text->GetToolTipText(), text->GetValue());
            EXPECT_GE(text->GetSize().x, text->GetTextExtent(text->GetValue()).x)
                << text->GetValue();
        }
        EXPECT_EQ(control<wxChoice>(dialog, "MovieFit")->GetStringSelection(),
                  "Fit whole, with black bars");
        EXPECT_EQ(control<wxDirPickerCtrl>(dialog, "MovieFolder")->GetPath(), dir);
        EXPECT_EQ(control<wxSpinCtrl>(dialog, "MovieFps")->GetValue(), 25);
        wxChoice* size = control<wxChoice>(dialog, "MovieSize");
        EXPECT_EQ(size->GetStringSelection(), "1920 x 1080");
        // Three sizes are offered; the third is used later in this file.
        EXPECT_EQ(size->GetCount(), 3u);
        EXPECT_FALSE(control<wxCheckBox>(dialog, "MovieDeflicker")->GetValue());
        EXPECT_EQ(control<wxFilePickerCtrl>(dialog, "MovieOutput")->GetPath(),
                  dir + "/vantlow-series-20240501-110000-1.mp4");
        // Ending the dialog lets make_movie_dialog return.
        dialog->EndModal(wxID_CANCEL);
    });
    // Cancel opens no progress window and leaves the earlier movie untouched.
    EXPECT_EQ(top_window("MovieProgress"), nullptr) << "Cancel makes no movie";
    EXPECT_EQ(read_file(dir + "/vantlow-series-20240501-110000.mp4"), "an earlier movie");
}

TEST_F(MovieWindow, AMovieIsMadeWhileASeriesRunsAndTheWindowStaysUsable) {
    const std::string shots = window.pictures.file("shots");
    // 300 frames make the movie slow enough that it is still being made while the series is
    // stopped.
    const std::string big = shoot(shots, 300, 1714557600);
    window.settings("1", "0", "0");
    click(startButton);
    // Makes sure capture is running before the movie starts, so both run at once.
    ASSERT_TRUE(pump_until([] { return captureRunning.load(); }, 10000));

    make_movie_dialog([&](wxDialog* dialog) {
        choose_record(dialog, big);
        control<wxFilePickerCtrl>(dialog, "MovieOutput")->SetPath(shots + "/big.mp4");
        press_make_movie(dialog);
    });
    wxDialog* progress = top_window("MovieProgress");
    ASSERT_NE(progress, nullptr);
    // The progress window is not modal, so the main window and its Stop button stay enabled.
    EXPECT_FALSE(progress->IsModal());
    ASSERT_EQ(progress->GetTitle(), "Making Movie") << "300 frames take a while";
    EXPECT_TRUE(window.frame->get()->IsEnabled());
    EXPECT_TRUE(stopButton->IsEnabled());
    click(stopButton);
    EXPECT_TRUE(window.console_ends_with(stopping, 5000));
    EXPECT_TRUE(series_ended(10000));

    // The gauge moves while the series winds down.
    wxStaticText* status = control<wxStaticText>(progress, "MovieStatus");
    // The status counts frames "of 300"; its text reaching that form shows progress while the
    // series stops.
    EXPECT_TRUE(pump_until([&] { return status->GetLabel().Contains(" of 300 frames"); }, 20000))
        << status->GetLabel();

    // While the movie is being made, this button cancels it. The title then turns to "No Movie
    // Made".
    click(control<wxButton>(progress, "MovieButton"));
    ASSERT_TRUE(pump_until([] { return title_of("MovieProgress") == "No Movie Made"; }, 20000));
    EXPECT_EQ(text_of(status), "Cancelled; the partial movie was removed.");
    EXPECT_FALSE(control<wxButton>(progress, "MovieOpen")->IsShown()) << "no movie to open";
    EXPECT_FALSE(control<wxButton>(progress, "MovieShowFolder")->IsShown());
    EXPECT_FALSE(file_exists(shots + "/big.mp4"));
    // No .part- file may remain after cancelling.
    EXPECT_TRUE(partial_files(shots).empty());
    // The same button now closes the window.
    click(control<wxButton>(progress, "MovieButton"));
    EXPECT_TRUE(pump_until([] { return top_window("MovieProgress") == nullptr; }, 5000));

    // A short one, to its end; opening it and its folder is left to a stand-in.
    std::vector<wxString> opened;
    // Kept so the real opener can be put back at the end of the test.
    const DesktopOpener desktop = desktop_opener();
    // Records each path instead of opening it, and reports success.
    desktop_opener() = [&opened](const wxString& path) {
        opened.push_back(path);
        return true;
    };
    const std::string small = shoot(window.pictures.file("few"), 4, 1714561200);
    make_movie_dialog([&](wxDialog* dialog) {
        choose_record(dialog, small);
        control<wxFilePickerCtrl>(dialog, "MovieOutput")->SetPath(shots + "/few.mp4");
        // With the third size chosen, the movie comes out 160 x 120, the size shoot writes its
        // pictures at.
        control<wxChoice>(dialog, "MovieSize")->SetSelection(2);
        control<wxSpinCtrl>(dialog, "MovieFps")->SetValue(12);
        press_make_movie(dialog);
    });
    ASSERT_TRUE(pump_until([] { return title_of("MovieProgress") == "Movie Made"; }, 60000))
        << title_of("MovieProgress");
    EXPECT_EQ(text_of(control<wxStaticText>(top_window("MovieProgress"), "MovieStatus")),
              "Wrote " + shots + "/few.mp4: 4 frames, 160 x 120, 12 frames per second.");
    MovieOnDisk movie = read_movie(shots + "/few.mp4");
    EXPECT_EQ(movie.frames.size(), 4u);
    EXPECT_EQ(movie.width, 160);
    EXPECT_EQ(movie.rateNum, 12);
    wxDialog* done = top_window("MovieProgress");
    for (const char* button : {"MovieOpen", "MovieShowFolder"}) {
        EXPECT_TRUE(control<wxButton>(done, button)->IsShown()) << button;
        click(control<wxButton>(done, button));
    }
    // Open passes the movie's path and Show Folder passes its folder, in the order the buttons
    // were clicked.
    EXPECT_EQ(opened, (std::vector<wxString>{shots + "/few.mp4", shots}));
    // Restores the real opener before the window closes.
    desktop_opener() = desktop;
    click(control<wxButton>(top_window("MovieProgress"), "MovieButton"));
    EXPECT_TRUE(pump_until([] { return top_window("MovieProgress") == nullptr; }, 5000));
}

TEST_F(MovieWindow, TheDeflickerBoxEvensOutTheMovie) {
    const std::string lit = window.pictures.file("lit");
    std::filesystem::create_directories(lit);
    write_lit_series(lit, 480, 270, random_flicker(20, 0.3, 3));
    auto make = [&](const std::string& output, bool deflicker) {
        return movie_lumas(output, [&](wxDialog* dialog) {
            // Set without events, so the dialog's handlers do not change the deflicker box after
            // this.
            control<wxRadioButton>(dialog, "MovieUseFolder")->SetValue(true);
            control<wxDirPickerCtrl>(dialog, "MovieFolder")->SetPath(lit);
            control<wxCheckBox>(dialog, "MovieDeflicker")->SetValue(deflicker);
        });
    };
    const std::vector<double> plain = make(window.pictures.file("plain.mp4"), false);
    const std::vector<double> evened = make(window.pictures.file("evened.mp4"), true);
    ASSERT_EQ(plain.size(), 20u);
    ASSERT_EQ(evened.size(), 20u);
    // With deflicker on, the frame-to-frame luma jitter must be less than a third of the plain
    // movie's jitter.
    EXPECT_LT(jitter(evened), jitter(plain) / 3);
}

// For the record of a series whose exposure followed the light the box starts ticked, and it
// follows the source the person chooses until they tick or untick it themselves.
TEST_F(MovieWindow, TheDeflickerBoxFollowsTheSourceUntilThePersonUsesIt) {
    const std::string dir = window.pictures.path();
    const std::string lit = window.pictures.file("lit");
    std::filesystem::create_directories(lit);
    const std::vector<std::string> pictures =
        write_lit_series(lit, 480, 270, random_flicker(20, 0.3, 3));
    // Both records list the same pictures. This older one is written with false, so the box must
    // stay unticked for it.
    const std::string old = write_series_record(dir, 1714557600, pictures, false);
    // Written later with true, this is the newest record; the dialog offers it first and ticks the
    // box.
    const std::string followed = write_series_record(dir, 1714561200, pictures, true);

    const std::vector<double> evened = movie_lumas(dir + "/evened.mp4", [&](wxDialog* dialog) {
        auto* record = control<wxFilePickerCtrl>(dialog, "MovieRecord");
        auto* box = control<wxCheckBox>(dialog, "MovieDeflicker");
        EXPECT_TRUE(control<wxRadioButton>(dialog, "MovieUseRecord")->GetValue());
        EXPECT_EQ(record->GetPath(), followed);
        EXPECT_TRUE(box->GetValue()) << "the newest record";
        person_picks(record, old);
        EXPECT_FALSE(box->GetValue()) << "a record from before the exposure columns";
        person_picks(record, followed);
        EXPECT_TRUE(box->GetValue());
        person_chooses(control<wxRadioButton>(dialog, "MovieUseFolder"));
        // A folder as the source unticks the box, even though it holds the same series.
        EXPECT_FALSE(box->GetValue()) << "the folder of the same series";
        person_chooses(control<wxRadioButton>(dialog, "MovieUseRecord"));
        EXPECT_TRUE(box->GetValue());
    });

    // A new dialog, so the box starts ticked again for the newest record.
    const std::vector<double> plain = movie_lumas(dir + "/plain.mp4", [&](wxDialog* dialog) {
        auto* box = control<wxCheckBox>(dialog, "MovieDeflicker");
        EXPECT_TRUE(box->GetValue());
        // Once the person has unticked the box, switching the source back and forth no longer
        // changes it.
        person_ticks(box, false);
        person_chooses(control<wxRadioButton>(dialog, "MovieUseFolder"));
        person_chooses(control<wxRadioButton>(dialog, "MovieUseRecord"));
        EXPECT_FALSE(box->GetValue()) << "the person's choice stays";
    });
    ASSERT_EQ(evened.size(), 20u);
    ASSERT_EQ(plain.size(), 20u);
    EXPECT_LT(jitter(evened), jitter(plain) / 3);
}

TEST_F(MovieWindow, ClosingTheMainWindowStopsTheMovieAndRemovesThePartialFile) {
    const std::string shots = window.pictures.file("shots");
    const std::string big = shoot(shots, 300, 1714557600);
    make_movie_dialog([&](wxDialog* dialog) {
        choose_record(dialog, big);
        control<wxFilePickerCtrl>(dialog, "MovieOutput")->SetPath(shots + "/big.mp4");
        press_make_movie(dialog);
    });
    ASSERT_EQ(title_of("MovieProgress"), "Making Movie");
    // Waits until a partial file exists, so destroying the window interrupts a movie in progress.
    EXPECT_TRUE(pump_until([&] { return !partial_files(shots).empty(); }, 20000));
    // Destroying the main window must stop the movie and remove its partial file before reset
    // returns. The checks below run at once, with no pumping.
    window.frame.reset();
    EXPECT_TRUE(partial_files(shots).empty());
    EXPECT_FALSE(file_exists(shots + "/big.mp4"));
    // Whatever the run had sent the window before it stopped finds nothing to change.
    pump_events(200);
}

} // namespace
