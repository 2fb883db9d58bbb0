// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/series_options_page.h"
#include "capture/series_options_file.h"

#include "app/progress_panel.h"
#include "app/series_options_store.h"
#include "capture/series_option_keys.h"
#include "capture/series_owner.h"
#include "display/light_plot.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/settings.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include <algorithm>
#include <set>

namespace {

// Spacing in pixels; the grid puts twice this between columns, and the margin around all the
// groups is twice it as well.
const int gap = 6;
// Width of a text field; added to hintWidth, it also gives the scrolled area its first width and
// the file problems their wrap width.
const int fieldWidth = 150;
const int hintWidth = 250;
// The options scroll, so that the page never needs more room than the window's other pages.
const int shortestOptions = 150;

// A titled box of keys, named as series_option_key looks them up; keys_of skips a name that the
// lookup does not find.
struct Group {
    const char* title;
    std::vector<const char*> keys;
};

// Every key not named here goes with the pictures.
const Group groups[] = {
    {"Series", {"Cadence", "KeepAwake", "ProgressLine", "Resume", "StartAtLogin"}},
    {"Camera lost", {"OnCameraLost", "ReconnectMinutes"}},
    {"Schedule", {"StartAt", "EndAt", "Latitude", "Longitude"}},
    {"Follow the light",
     {"FollowLight", "TargetBrightness", "MaxStepEV", "SlowestShutter", "HighestISO", "Apertures"}},
};

// Keeps the group's order and drops any name that series_option_key returns null for, so a group
// can come out empty, and add_group then draws no box for it.
std::vector<const OptionKey*> keys_of(const Group& group) {
    std::vector<const OptionKey*> keys;
    for (const char* name : group.keys) {
        if (const OptionKey* key = series_option_key(name))
            keys.push_back(key);
    }
    return keys;
}

// Names are matched exactly, so a key whose name a group misspells lands here instead of in that
// group; the order is the order series_option_keys gives.
std::vector<const OptionKey*> other_keys() {
    std::set<std::string> grouped;
    for (const Group& group : groups)
        grouped.insert(group.keys.begin(), group.keys.end());
    std::vector<const OptionKey*> keys;
    for (const OptionKey& key : series_option_keys()) {
        if (!grouped.count(key.name))
            keys.push_back(&key);
    }
    return keys;
}

// The key's present value as series_option_text writes it from the options held for the window,
// turned from UTF-8 into a wxString.
wxString current_text(const std::string& key) {
    return wxString::FromUTF8(series_option_text(window_series_options(), key));
}

// Built from series_option_expected; hint_text measures this text as well, so room for it is kept
// before any value is refused.
wxString refused_text(const std::string& key) {
    return "Not saved: expected " + wxString::FromUTF8(series_option_expected(key));
}

// Wrap works on the current label, so it has to follow each SetLabel; red marks a refused value,
// and the system's grey text colour marks the usual hint.
void show_hint(wxStaticText* hint, const wxString& text, bool refused) {
    hint->SetLabel(text);
    hint->Wrap(hintWidth);
    hint->SetForegroundColour(refused ? *wxRED
                                      : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    hint->Refresh();
}

// As tall as the longer of its two texts, so that neither moves the rows below it.
wxStaticText* hint_text(wxWindow* box, const std::string& key, const wxString& usual) {
    // Named after its key with Hint added, beside the control that bears the key's own name.
    auto* hint = new wxStaticText(box, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                  key + "Hint");
    // Each text is shown in turn and the greater best height is kept; the usual text goes last, so
    // the hint is left showing it, in grey.
    int tallest = 0;
    for (const wxString& text : {refused_text(key), usual}) {
        show_hint(hint, text, false);
        tallest = std::max(tallest, hint->GetBestSize().y);
    }
    // If the refused text wraps to three lines and the usual one to a single line, the hint keeps
    // three lines' height from the start.
    hint->SetMinSize(wxSize(hintWidth, tallest));
    return hint;
}

// A bar that is always there, not one drawn over the rows only while they scroll.
void keep_scroll_bar_in_view(wxScrolledWindow* window) {
#ifdef __WXGTK__
    // The cast is made only after the native handle is confirmed to be a GtkScrolledWindow.
    if (GTK_IS_SCROLLED_WINDOW(window->GetHandle()))
        gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(window->GetHandle()), FALSE);
#else
    (void)window;
#endif
}

} // namespace

// Every row is built once, from window_series_options as it stands when the page is made; the
// controls then change only as the photographer edits them.
SeriesOptionsPage::SeriesOptionsPage(wxNotebook* notebook)
    : wxPanel(notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              "SeriesOptions") {
    // Made with a size: GTK complains of a scroll bar laid out in none.
    options_ = new wxScrolledWindow(
        this, wxID_ANY, wxDefaultPosition, wxSize(fieldWidth + hintWidth, shortestOptions),
        wxVSCROLL | wxALWAYS_SHOW_SB | wxTAB_TRAVERSAL | wxNO_BORDER, "SeriesOptionRows");
    auto* column = new wxBoxSizer(wxVERTICAL);
    // Any problems with the file go first, above every group and inside the scrolled area.
    add_file_problems(column);
    for (const Group& group : groups)
        add_group(group.title, keys_of(group), column);
    // Pictures comes last and takes every key that no named group claimed.
    add_group("Pictures", other_keys(), column);
    auto* margins = new wxBoxSizer(wxVERTICAL);
    margins->Add(column, 0, wxEXPAND | wxALL, 2 * gap);
    options_->SetSizer(margins);
    // Steps of 10 pixels downwards; the zero keeps the rows from scrolling sideways.
    options_->SetScrollRate(0, 10);
    keep_scroll_bar_in_view(options_);
    // The minimum width is the widest row plus a vertical bar, so the bar that is always shown
    // never covers a hint; the height stays short so the page can shrink and scroll.
    options_->SetMinSize(
        wxSize(margins->GetMinSize().x + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, options_),
               shortestOptions));

    auto* page = new wxBoxSizer(wxVERTICAL);
    // Only the options take spare height, with proportion 1; the progress panel and the plot keep
    // their own heights, so the progress stays in view however far the rows scroll.
    page->Add(new ProgressPanel(this), 0, wxEXPAND);
    page->Add(options_, 1, wxEXPAND);
    page->Add(new LightPlot(this), 0, wxEXPAND | wxALL, 2 * gap);
    SetSizer(page);
}

// What the console said of the options file as it was read, for a window whose console no one
// sees.
void SeriesOptionsPage::add_file_problems(wxSizer* column) {
    // Empty when the file was read without complaint, and then nothing is added.
    const std::vector<std::string>& said = window_series_options_problems();
    if (said.empty())
        return;
    wxString text;
    for (const std::string& line : said)
        text += (text.empty() ? "" : "\n") + wxString::FromUTF8(line);
    auto* problems = new wxStaticText(options_, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0,
                                      "OptionsFileProblems");
    problems->SetForegroundColour(*wxRED);
    problems->Wrap(fieldWidth + hintWidth);
    column->Add(problems, 0, wxALL, gap);
}

void SeriesOptionsPage::add_group(const wxString& title, const std::vector<const OptionKey*>& keys,
                                  wxSizer* column) {
    if (keys.empty())
        return;
    auto* box = new wxStaticBoxSizer(wxVERTICAL, options_, title);
    // The rows' controls are made as children of the static box, the parent a wxStaticBoxSizer
    // expects; rows are gap apart and columns twice that.
    Rows rows{box->GetStaticBox(), new wxGridBagSizer(gap, 2 * gap)};
    for (const OptionKey* key : keys)
        add_key(*key, rows);
    box->Add(rows.grid, 0, wxALL, gap);
    column->Add(box, 0, wxEXPAND | wxBOTTOM, gap);
}

void SeriesOptionsPage::add_key(const OptionKey& key, Rows& rows) {
    // One kind of control per key; a control value outside these four cases adds no row.
    switch (key.control) {
    case OptionControl::Choice:
        add_choice(key, rows);
        break;
    case OptionControl::Check:
        add_check(key, rows);
        break;
    case OptionControl::Number:
        add_number(key, rows);
        break;
    case OptionControl::Text:
        add_text(key, rows);
        break;
    }
}

// Without a hint, the control takes the hint's column too.
void SeriesOptionsPage::add_row(const OptionKey& key, Rows& rows, wxWindow* control,
                                wxWindow* hint) {
    // The row index is the grid's present row count, so each key goes below those already added.
    const int row = rows.grid->GetRows();
    rows.grid->Add(new wxStaticText(rows.box, wxID_ANY, wxString::FromUTF8(key.label)),
                   wxGBPosition(row, 0), wxDefaultSpan, wxALIGN_TOP | wxTOP, gap);
    rows.grid->Add(control, wxGBPosition(row, 1), wxGBSpan(1, hint ? 1 : 2));
    if (hint)
        rows.grid->Add(hint, wxGBPosition(row, 2), wxDefaultSpan, wxALIGN_CENTER_VERTICAL);
}

void SeriesOptionsPage::add_choice(const OptionKey& key, Rows& rows) {
    wxArrayString labels;
    // Each word's second part is what the list shows; its first part is the text that gets stored.
    for (const auto& word : key.words)
        labels.Add(wxString::FromUTF8(word.second));
    auto* choice = new wxChoice(rows.box, wxID_ANY, wxDefaultPosition, wxDefaultSize, labels, 0,
                                wxDefaultValidator, key.name);
    const std::string current = series_option_text(window_series_options(), key.name);
    // Selects the word whose stored form equals the current text; if none matches, nothing is
    // selected.
    for (size_t i = 0; i < key.words.size(); ++i) {
        if (key.words[i].first == current)
            choice->SetSelection(static_cast<int>(i));
    }
    // key is captured by reference, so the OptionKey must live as long as the control.
    choice->Bind(wxEVT_CHOICE, [this, choice, &key](wxCommandEvent&) {
        const int chosen = choice->GetSelection();
        // A selection of -1, which means none, changes nothing.
        if (chosen >= 0)
            change(key.name, key.words[static_cast<size_t>(chosen)].first);
    });
    add_row(key, rows, choice);
}

void SeriesOptionsPage::add_number(const OptionKey& key, Rows& rows) {
    // Starts at key.least, which stays in place when the current text is no number.
    long current = key.least;
    current_text(key.name).ToLong(&current);
    auto* number = new wxSpinCtrl(rows.box, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                  wxDefaultSize, wxSP_ARROW_KEYS, static_cast<int>(key.least),
                                  static_cast<int>(key.most), static_cast<int>(current), key.name);
    // Each step of the arrows fires a change, so every step is checked and may be saved.
    number->Bind(wxEVT_SPINCTRL, [this, number, &key](wxSpinEvent&) {
        change(key.name, std::to_string(number->GetValue()));
    });
    add_row(key, rows, number, new wxStaticText(rows.box, wxID_ANY, wxString::FromUTF8(key.hint)));
}

void SeriesOptionsPage::add_check(const OptionKey& key, Rows& rows) {
    // The check box carries the hint as its own label, so the row has no separate hint and the box
    // spans both columns.
    auto* check = new wxCheckBox(rows.box, wxID_ANY, wxString::FromUTF8(key.hint),
                                 wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, key.name);
    // Only the exact text true ticks it.
    check->SetValue(current_text(key.name) == "true");
    check->Bind(wxEVT_CHECKBOX, [this, check, &key](wxCommandEvent&) {
        change(key.name, check->IsChecked() ? "true" : "false");
    });
    add_row(key, rows, check);
}

void SeriesOptionsPage::add_text(const OptionKey& key, Rows& rows) {
    auto* text =
        new wxTextCtrl(rows.box, wxID_ANY, current_text(key.name), wxDefaultPosition,
                       wxSize(fieldWidth, -1), wxTE_PROCESS_ENTER, wxDefaultValidator, key.name);
    const wxString usual = wxString::FromUTF8(key.hint);
    // fields_ is a std::list, so this reference, which the handlers below capture, stays valid as
    // later fields are added.
    Field& field =
        fields_.emplace_back(Field{key.name, text, hint_text(rows.box, key.name, usual), usual});
    // Any change to the text sets the mark; only commit clears it.
    text->Bind(wxEVT_TEXT, [&field](wxCommandEvent&) { field.edited = true; });
    // Enter commits even when nothing was edited; change then finds the value unchanged and writes
    // nothing.
    text->Bind(wxEVT_TEXT_ENTER, [this, &field](wxCommandEvent&) { commit(field); });
    text->Bind(wxEVT_KILL_FOCUS, [this, &field](wxFocusEvent& event) {
        // After the toolkit has moved the focus, and only while the page is still there.
        CallAfter([this, &field] {
            // Enter has already cleared the mark, so leaving the field after pressing Enter does
            // not commit a second time.
            if (field.edited)
                commit(field);
        });
        event.Skip();
    });
    add_row(key, rows, text, field.hint);
}

bool SeriesOptionsPage::change(const std::string& key, const std::string& text) {
    // Works on a copy, so a refused value leaves the held options as they were.
    SeriesOptions options = window_series_options();
    // set_series_option decides whether the text holds; the false goes back to commit, while the
    // choice, number and check handlers ignore it.
    if (!set_series_option(options, key, text))
        return false;
    // Enter in a field that was not edited, or the same value written another way, writes
    // nothing.
    if (series_option_text(options, key) == series_option_text(window_series_options(), key))
        return true;
    // Held before saving, so the value is in force for the next series even when the save below
    // fails.
    set_window_series_options(options);
    std::string failure;
    // Only this key is written to the file at series_options_path; a failure becomes a notice, and
    // the call still returns true because the value is held.
    if (!save_series_option(series_options_path(), key, options, failure))
        add_series_notice(NoticeKind::Info, "Kept for this run, but not saved: " + failure);
    return true;
}

void SeriesOptionsPage::commit(Field& field) {
    // Cleared before the check, so a refused value is not tried again when the focus leaves; only
    // another edit or Enter tries it again.
    field.edited = false;
    // Spaces at either end are cut off before the value is checked.
    const wxString text = field.text->GetValue().Strip(wxString::both);
    if (change(field.key, text.utf8_string()))
        show_hint(field.hint, field.usual, false);
    else
        show_hint(field.hint, refused_text(field.key), true);
}
