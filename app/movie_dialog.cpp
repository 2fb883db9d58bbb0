// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/movie_dialog.h"
#include "app/vantlow.h"
#include "movie/make_movie.h"
#include "movie/movie_text.h"
#include "platform/thread_name.h"
#include "record/series_record.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/gauge.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Indexed by the Size choice's selection; {0, 0} asks for the pictures' own size, as "--size
// source" does.
const wxSize movieSizes[] = {{1920, 1080}, {3840, 2160}, {0, 0}};
// How many left-out picture names the result lists.
const std::size_t maxNamesShown = 5;
const int pathFieldWidth = 420; // at least; wider for a longer path, up to the screen's width

// A movie being made, or just made, and its progress window.
struct MovieRun {
    // Set by Cancel, by the close box or by the window's destruction; make_movie reads it on the
    // worker thread.
    std::atomic<bool> cancel{false};
    // Joined on the GUI thread, either by show_result or when the progress window is destroyed.
    std::thread worker;
    // GUI thread only. Null once the window is gone.
    wxDialog* window = nullptr;
    wxGauge* gauge = nullptr;
    wxStaticText* status = nullptr;
    wxButton* button = nullptr;
    wxButton* openMovie = nullptr;
    wxButton* showFolder = nullptr;
    wxString output; // the movie's path
    // Set by show_result; from then on the button and the close box destroy the window instead of
    // cancelling.
    bool finished = false;
};

// The latest run; a second one waits until it has finished.
std::shared_ptr<MovieRun> latestRun;

// In the file name encoding; a path it cannot hold becomes empty, which then counts as no source
// or no output.
std::string file_bytes(const wxString& path) {
    wxCharBuffer bytes = path.fn_str();
    return bytes.data() ? std::string(bytes.data()) : std::string();
}

// Paths, and messages that hold them, in the file system's encoding.
wxString file_text(const std::string& path) {
    return wxString(path.c_str(), *wxConvFileName);
}

// The Make Movie dialog's controls, living for one MakeMovie call; the handlers bound there
// capture it by reference.
struct MovieDialog {
    wxDialog* dialog;
    wxRadioButton* useRecord;
    wxRadioButton* useFolder;
    wxFilePickerCtrl* record;
    wxDirPickerCtrl* folder;
    wxSpinCtrl* fps;
    wxChoice* size;
    wxCheckBox* deflicker;
    wxChoice* fit;
    wxFilePickerCtrl* output;
    wxStaticText* summary;
    bool outputChosen = false;    // by the person, so a new source no longer changes it
    bool deflickerChosen = false; // likewise
};

// "120 frames from 1 May 2024, 21:04; the exposure followed the light." for a series record.
wxString record_summary(const std::string& path) {
    const SeriesRecord record = read_series_record(path);
    // A record that cannot be read shows its error instead of a summary.
    if (!record.error.empty())
        return file_text(record.error);
    // Only rows with a written outcome are counted, yet the date below comes from the first row
    // whatever its outcome.
    const auto written =
        std::count_if(record.rows.begin(), record.rows.end(), [](const SeriesRecordRow& row) {
            return row.outcome == SeriesOutcome::Written;
        });
    if (record.rows.empty())
        return "The record names no pictures.";
    const std::time_t start = std::chrono::system_clock::to_time_t(record.rows.front().captured);
    std::tm local{};
    // localtime_r, the POSIX form that fills a caller's struct, gives local time.
    localtime_r(&start, &local);
    char date[64];
    // %-d is a glibc flag that drops the leading zero: "1 May", not "01 May".
    std::strftime(date, sizeof date, "%-d %B %Y, %H:%M", &local);
    return wxString::Format("%ld %s from %s; the exposure %s the light.", long(written),
                            written == 1 ? "frame" : "frames", date,
                            exposure_followed_light(record) ? "followed" : "did not follow");
}

// The whole path in the field where the screen has room, and always in its tooltip.
void show_path(wxPickerBase* picker, const wxString& path) {
    picker->SetToolTip(path);
    wxTextCtrl* text = picker->GetTextCtrl();
    text->SetToolTip(path);
    // Capped at three quarters of the screen. For example, on a 1920-pixel screen room is 1440, so
    // a path 1500 pixels wide with 80 beside it asks for 1440.
    const int room = wxSystemSettings::GetMetric(wxSYS_SCREEN_X, picker) * 3 / 4;
    const int besideText = picker->GetSize().x - text->GetSize().x;
    // "MMM" leaves room for three wide letters after the path.
    const int wanted = std::min(room, text->GetTextExtent(path + "MMM").x + besideText);
    // The field only grows: a shorter path never narrows a field already widened, so the dialog
    // does not shrink back.
    if (wanted > picker->GetMinSize().x) {
        picker->SetMinSize(wxSize(wanted, -1));
        wxWindow* dialog = wxGetTopLevelParent(picker);
        dialog->Fit();
        dialog->Layout();
    }
    // Puts the end of the path, the file name, in view when the whole path does not fit.
    text->SetInsertionPointEnd();
}

std::string chosen_source(const MovieDialog& d) {
    // Only the picker of the selected radio button counts.
    return file_bytes(d.useRecord->GetValue() ? d.record->GetPath() : d.folder->GetPath());
}

void source_changed(MovieDialog& d) {
    d.record->Enable(d.useRecord->GetValue());
    d.folder->Enable(d.useFolder->GetValue());
    const std::string source = chosen_source(d);
    // Until the person picks an output, it follows the source; an empty source empties it.
    if (!d.outputChosen)
        d.output->SetPath(source.empty() ? wxString() : file_text(default_movie_path(source)));
    if (!d.deflickerChosen)
        d.deflicker->SetValue(default_deflicker(source) > 0);
    // The summary reads the record from disk again each time the source changes.
    const bool record = d.useRecord->GetValue() && !source.empty();
    d.summary->SetLabel(record ? record_summary(source) : wxString());
    // Each picker's width and tooltip are brought in line with its current path.
    show_path(d.record, d.record->GetPath());
    show_path(d.folder, d.folder->GetPath());
    show_path(d.output, d.output->GetPath());
}

// Checks the choices before the dialog closes; asks before an existing file is replaced.
bool accept_choices(MovieDialog& d, bool* replace) {
    if (chosen_source(d).empty()) {
        wxMessageBox("Choose a series record or a folder of pictures.", "Make Movie",
                     wxOK | wxICON_INFORMATION, d.dialog);
        return false;
    }
    const wxString output = d.output->GetPath();
    if (output.empty()) {
        wxMessageBox("Choose the file to write the movie to.", "Make Movie",
                     wxOK | wxICON_INFORMATION, d.dialog);
        return false;
    }
    *replace = false;
    // Asking here, before the dialog closes, lets No keep it open for another name.
    if (wxFileExists(output)) {
        if (wxMessageBox(output + " already exists.\nDo you want to replace it?", "Replace Movie",
                         wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, d.dialog) != wxYES)
            return false;
        *replace = true;
    }
    return true;
}

// The series record, what it holds, and the folder of pictures.
void add_source_rows(MovieDialog& d, wxFlexGridSizer* grid) {
    // wxRB_GROUP starts the group that the folder button joins, so the two exclude each other.
    d.useRecord =
        new wxRadioButton(d.dialog, wxID_ANY, "Series record", wxDefaultPosition, wxDefaultSize,
                          wxRB_GROUP, wxDefaultValidator, "MovieUseRecord");
    d.record = new wxFilePickerCtrl(
        d.dialog, wxID_ANY, wxString(), "Choose a series record",
        "Series records (vantlow-series-*.csv)|vantlow-series-*.csv|All files|*", wxDefaultPosition,
        wxSize(pathFieldWidth, -1), wxFLP_OPEN | wxFLP_FILE_MUST_EXIST | wxFLP_USE_TEXTCTRL,
        wxDefaultValidator, "MovieRecord");
    grid->Add(d.useRecord, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(d.record, 1, wxEXPAND);
    // An empty first cell puts the summary under the record picker, in the second column.
    grid->AddSpacer(0);
    d.summary = new wxStaticText(d.dialog, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                 0, "MovieSummary");
    grid->Add(d.summary, 0, wxALIGN_CENTER_VERTICAL);

    d.useFolder = new wxRadioButton(d.dialog, wxID_ANY, "Folder of pictures", wxDefaultPosition,
                                    wxDefaultSize, 0, wxDefaultValidator, "MovieUseFolder");
    d.folder = new wxDirPickerCtrl(d.dialog, wxID_ANY, wxString(), "Choose a folder of pictures",
                                   wxDefaultPosition, wxSize(pathFieldWidth, -1),
                                   wxDIRP_DIR_MUST_EXIST | wxDIRP_USE_TEXTCTRL, wxDefaultValidator,
                                   "MovieFolder");
    grid->Add(d.useFolder, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(d.folder, 1, wxEXPAND);
}

wxChoice* add_choice(MovieDialog& d, wxFlexGridSizer* grid, const char* label,
                     const std::vector<wxString>& names, const char* name) {
    grid->Add(new wxStaticText(d.dialog, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    auto* choice = new wxChoice(d.dialog, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                int(names.size()), names.data(), 0, wxDefaultValidator, name);
    // The first entry is the default: 1920 x 1080, and fit whole.
    choice->SetSelection(0);
    grid->Add(choice);
    return choice;
}

void build_dialog(MovieDialog& d, wxDialog* dialog) {
    d.dialog = dialog;
    // Two columns, labels and controls; only the second grows with the dialog.
    auto* grid = new wxFlexGridSizer(2, wxSize(8, 8));
    grid->AddGrowableCol(1);
    auto label = [&](const char* text) {
        grid->Add(new wxStaticText(d.dialog, wxID_ANY, text), 0, wxALIGN_CENTER_VERTICAL);
    };

    add_source_rows(d, grid);

    label("Frame rate");
    auto* rate = new wxBoxSizer(wxHORIZONTAL);
    d.fps = new wxSpinCtrl(d.dialog, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                           wxSP_ARROW_KEYS, 1, maxMovieFps, MovieRequest().fps, "MovieFps");
    rate->Add(d.fps);
    rate->Add(new wxStaticText(d.dialog, wxID_ANY, "frames per second"), 0,
              wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    grid->Add(rate);

    d.size = add_choice(d, grid, "Size", {"1920 x 1080", "3840 x 2160", "The pictures' own size"},
                        "MovieSize");
    d.fit = add_choice(d, grid, "Shape",
                       {"Fit whole, with black bars", "Fill the frame, cropping the edges"},
                       "MovieFit");

    label("Brightness");
    d.deflicker =
        new wxCheckBox(d.dialog, wxID_ANY,
                       wxString::Format("Deflicker: even out the brightness over %d frames",
                                        defaultDeflickerFrames),
                       wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "MovieDeflicker");
    grid->Add(d.deflicker, 0, wxALIGN_CENTER_VERTICAL);

    label("Output file");
    // wxFLP_SAVE lets a new file be named; it need not exist.
    d.output =
        new wxFilePickerCtrl(d.dialog, wxID_ANY, wxString(), "Write the movie to",
                             "Movies (*.mp4;*.mkv;*.mov)|*.mp4;*.mkv;*.mov", wxDefaultPosition,
                             wxSize(pathFieldWidth, -1), wxFLP_SAVE | wxFLP_USE_TEXTCTRL,
                             wxDefaultValidator, "MovieOutput");
    grid->Add(d.output, 1, wxEXPAND);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 1, wxEXPAND | wxALL, 12);
    // The OK button keeps the wxID_OK id that MakeMovie binds to run its checks.
    wxStdDialogButtonSizer* buttons = d.dialog->CreateStdDialogButtonSizer(wxOK | wxCANCEL);
    wxButton* make = buttons->GetAffirmativeButton();
    make->SetLabel("&Make Movie");
    column->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    d.dialog->SetSizerAndFit(column);
    d.dialog->Centre();
    // Every choice has a default, so Return makes the movie at once.
    make->SetFocus();
}

void fill_defaults(MovieDialog& d) {
    // Defaults come from the current directory: its newest series record if there is one,
    // otherwise the folder itself.
    const std::string cwd = file_bytes(wxGetCwd());
    const std::string newest = newest_series_record(cwd);
    d.folder->SetPath(file_text(cwd));
    d.record->SetPath(file_text(newest));
    d.useRecord->SetValue(!newest.empty());
    d.useFolder->SetValue(newest.empty());
    // Called directly because no handler is bound yet.
    source_changed(d);
}

void show_progress(MovieRun& run, const MovieProgress& progress) {
    // Progress that arrives after the window closed, or after the result, is dropped, since
    // CallAfter delivers it later than it was sent.
    if (!run.window || run.finished)
        return;
    // The range is at least 1, so a total of 0 still gives a valid gauge, and done is clamped to
    // it.
    run.gauge->SetRange(std::max(1, progress.total));
    run.gauge->SetValue(std::min(progress.done, std::max(1, progress.total)));
    run.status->SetLabel(file_text(progress_text(progress)));
}

void show_result(MovieRun& run, const MovieResult& result) {
    // The worker posts this call as its last step, so the join waits only for the thread to
    // return.
    if (run.worker.joinable())
        run.worker.join();
    run.finished = true;
    // With the window gone, joining and marking the run finished are all there is to do.
    if (!run.window)
        return;
    std::string text = result.outcome == MovieOutcome::Made ? made_text(result) : result.error;
    for (const std::string& line : left_out_text(result, maxNamesShown))
        text += "\n" + line;
    run.window->SetTitle(result.outcome == MovieOutcome::Made ? "Movie Made" : "No Movie Made");
    if (result.outcome == MovieOutcome::Made) {
        run.gauge->SetValue(run.gauge->GetRange());
        run.openMovie->Show();
        run.showFolder->Show();
    }
    run.status->SetLabel(file_text(text));
    // 480 matches the gauge's width.
    run.status->Wrap(480);
    run.button->SetLabel("Close");
    run.button->Enable();
    // Focus left the button when Cancel disabled it; Return and Escape close the window.
    run.button->SetFocus();
    // Refitted because the new text and the shown buttons change the needed size.
    run.window->GetSizer()->Fit(run.window);
}

void stop_or_close(MovieRun& run) {
    if (run.finished) {
        run.window->Destroy();
        return;
    }
    // Before the result, the button and the close box only ask the worker to stop; the window
    // stays until the result arrives.
    run.cancel = true;
    run.button->Disable();
    run.status->SetLabel("Cancelling...");
}

// Cancel, which becomes Close; "Open movie" and "Show in folder" show once the movie is made.
wxSizer* progress_buttons(MovieRun& run, wxWindow* window) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    run.openMovie = new wxButton(window, wxID_ANY, "Open movie", wxDefaultPosition, wxDefaultSize,
                                 0, wxDefaultValidator, "MovieOpen");
    run.showFolder = new wxButton(window, wxID_ANY, "Show in folder", wxDefaultPosition,
                                  wxDefaultSize, 0, wxDefaultValidator, "MovieShowFolder");
    run.button = new wxButton(window, wxID_CANCEL, "Cancel", wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "MovieButton");
    run.openMovie->Hide();
    run.showFolder->Hide();
    row->Add(run.openMovie);
    row->Add(run.showFolder, 0, wxLEFT, 6);
    row->AddStretchSpacer();
    row->Add(run.button);
    return row;
}

// A window of its own that leaves the main window usable: a series may be running.
void open_progress_window(const std::shared_ptr<MovieRun>& run, wxWindow* parent,
                          const MovieRequest& request) {
    // Modeless, with the main window as its parent.
    wxDialog* window = new wxDialog(parent, wxID_ANY, "Making Movie", wxDefaultPosition,
                                    wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "MovieProgress");
    run->window = window;
    run->output = file_text(request.output);
    auto* column = new wxBoxSizer(wxVERTICAL);
    // As wide as the gauge: a long path loses its middle, and the tooltip holds it whole.
    auto* writing = new wxStaticText(window, wxID_ANY, "Writing " + run->output, wxDefaultPosition,
                                     wxSize(480, -1), wxST_ELLIPSIZE_MIDDLE | wxST_NO_AUTORESIZE,
                                     "MovieWriting");
    writing->SetToolTip(run->output);
    column->Add(writing, 0, wxALL, 12);
    run->gauge = new wxGauge(window, wxID_ANY, 1, wxDefaultPosition, wxSize(480, -1),
                             wxGA_HORIZONTAL, wxDefaultValidator, "MovieGauge");
    column->Add(run->gauge, 0, wxEXPAND | wxLEFT | wxRIGHT, 12);
    run->status = new wxStaticText(window, wxID_ANY, "Looking at the pictures...",
                                   wxDefaultPosition, wxDefaultSize, 0, "MovieStatus");
    column->Add(run->status, 0, wxEXPAND | wxALL, 12);
    column->Add(progress_buttons(*run, window), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    window->SetSizerAndFit(column);

    // Each handler holds the shared run, so the run outlives the window.
    run->button->Bind(wxEVT_BUTTON, [run](wxCommandEvent&) { stop_or_close(*run); });
    // The close event is not skipped, so the close box never destroys the window by itself;
    // stop_or_close decides.
    window->Bind(wxEVT_CLOSE_WINDOW, [run](wxCloseEvent&) { stop_or_close(*run); });
    run->openMovie->Bind(wxEVT_BUTTON, [run](wxCommandEvent&) { desktop_opener()(run->output); });
    run->showFolder->Bind(wxEVT_BUTTON, [run](wxCommandEvent&) {
        desktop_opener()(wxFileName(run->output).GetPath());
    });
    // Goes with the main window too: the run stops before anything it reports to is gone.
    window->Bind(wxEVT_DESTROY, [run, window](wxWindowDestroyEvent& event) {
        event.Skip();
        // Only the dialog's own destruction counts, not a child's.
        if (event.GetEventObject() != window)
            return;
        run->window = nullptr;
        // Cancel, then join: the GUI waits for make_movie to return, and the worker's queued calls
        // find window null and touch nothing.
        run->cancel = true;
        if (run->worker.joinable())
            run->worker.join();
    });
    window->CentreOnParent();
    window->Show();
}

void start_movie(wxWindow* parent, const MovieRequest& request) {
    auto run = std::make_shared<MovieRun>();
    latestRun = run;
    open_progress_window(run, parent, request);
    // The request is copied into the thread; progress and the result go back to the GUI thread
    // through CallAfter.
    run->worker = std::thread([run, request] {
        name_this_thread("movie");
        MovieResult result = make_movie(
            request,
            [run](const MovieProgress& progress) {
                // Each report is posted to the GUI thread, the only one that touches the widgets.
                wxTheApp->CallAfter([run, progress] { show_progress(*run, progress); });
            },
            run->cancel);
        wxTheApp->CallAfter([run, result] { show_result(*run, result); });
    });
}

} // namespace

// Returned by reference, so the function can be replaced; by default it opens the path with the
// desktop's default application.
DesktopOpener& desktop_opener() {
    static DesktopOpener opener = [](const wxString& path) {
        return wxLaunchDefaultApplication(path);
    };
    return opener;
}

void MyFrame::MakeMovie(wxCommandEvent&) {
    // One run at a time: a run still going, with its window, is raised instead of starting a
    // dialog.
    if (latestRun && !latestRun->finished && latestRun->window) {
        latestRun->window->Raise();
        return;
    }
    // Both go with this call; the dialog, with the handlers bound to it, first.
    MovieDialog d;
    wxDialog dialog(this, wxID_ANY, "Make Movie");
    build_dialog(d, &dialog);
    fill_defaults(d);
    d.useRecord->Bind(wxEVT_RADIOBUTTON, [&d](wxCommandEvent&) { source_changed(d); });
    d.useFolder->Bind(wxEVT_RADIOBUTTON, [&d](wxCommandEvent&) { source_changed(d); });
    d.record->Bind(wxEVT_FILEPICKER_CHANGED, [&d](wxFileDirPickerEvent&) { source_changed(d); });
    d.folder->Bind(wxEVT_DIRPICKER_CHANGED, [&d](wxFileDirPickerEvent&) { source_changed(d); });
    d.output->Bind(wxEVT_FILEPICKER_CHANGED, [&d](wxFileDirPickerEvent&) {
        d.outputChosen = true;
        show_path(d.output, d.output->GetPath());
    });
    d.deflicker->Bind(wxEVT_CHECKBOX, [&d](wxCommandEvent&) { d.deflickerChosen = true; });
    bool replace = false;
    // Handled for wxID_OK only. Without Skip, the click stops here and the dialog stays open.
    dialog.Bind(
        wxEVT_BUTTON,
        [&d, &replace](wxCommandEvent& event) {
            if (accept_choices(d, &replace))
                event.Skip();
        },
        wxID_OK);

    if (dialog.ShowModal() != wxID_OK)
        return;
    MovieRequest request;
    request.source = chosen_source(d);
    request.output = file_bytes(d.output->GetPath());
    request.fps = d.fps->GetValue();
    // max(0, ...) turns a missing selection, -1, into the first size.
    const wxSize size = movieSizes[std::max(0, d.size->GetSelection())];
    request.width = size.x;
    request.height = size.y;
    // The checkbox offers only on or off; on means defaultDeflickerFrames.
    request.deflicker = d.deflicker->GetValue() ? defaultDeflickerFrames : 0;
    // Selection 1 is "Fill the frame, cropping the edges".
    request.fill = d.fit->GetSelection() == 1;
    // Carries the person's yes from accept_choices, which allows the existing file to be
    // overwritten.
    request.replace = replace;
    start_movie(this, request);
}
