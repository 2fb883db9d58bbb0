// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/series_options_page.h"
#include "capture/series_options_file.h"

#include "app/series_options_store.h"
#include "capture/series_option_keys.h"
#include "display/light_plot.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/settings.h>
#include <wx/spinctrl.h>

namespace {

const int gap = 6;
const int fieldWidth = 340;
// The options scroll, so that the page never needs more room than the window's other pages.
const int shortestOptions = 220;

wxStaticText* hint_text(wxWindow* page, const wxString& text) {
    auto* hint = new wxStaticText(page, wxID_ANY, text);
    hint->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    hint->Wrap(fieldWidth);
    return hint;
}

wxStaticText* problem_text(wxWindow* page, const wxString& name) {
    auto* problem =
        new wxStaticText(page, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, name);
    problem->SetForegroundColour(*wxRED);
    problem->Hide();
    return problem;
}

wxString current_text(const std::string& key) {
    return wxString::FromUTF8(series_option_text(window_series_options(), key));
}

} // namespace

SeriesOptionsPage::SeriesOptionsPage(wxNotebook* notebook)
    : wxPanel(notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              "SeriesOptions") {
    // Made with a size: GTK complains of a scroll bar laid out in none.
    options_ =
        new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxSize(fieldWidth, shortestOptions),
                             wxVSCROLL | wxTAB_TRAVERSAL | wxNO_BORDER, "SeriesOptionRows");
    rows_ = new wxFlexGridSizer(2, gap, 2 * gap);
    for (const OptionKey& key : series_option_keys()) {
        switch (key.control) {
        case OptionControl::Choice:
            add_choice(key);
            break;
        case OptionControl::Check:
            add_check(key);
            break;
        case OptionControl::Number:
            add_number(key);
            break;
        case OptionControl::Text:
            add_text(key);
            break;
        }
    }

    auto* margins = new wxBoxSizer(wxVERTICAL);
    margins->Add(rows_, 0, wxALL, 3 * gap);
    options_->SetSizer(margins);
    options_->SetScrollRate(0, 10);
    options_->SetMinSize(
        wxSize(margins->GetMinSize().x + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, options_),
               shortestOptions));

    saveProblem_ = problem_text(this, "SaveProblem");
    auto* page = new wxBoxSizer(wxVERTICAL);
    page->Add(options_, 1, wxEXPAND);
    page->Add(saveProblem_, 0, wxLEFT | wxRIGHT, 3 * gap);
    page->Add(new LightPlot(this), 0, wxEXPAND | wxALL, 3 * gap);
    SetSizer(page);
}

void SeriesOptionsPage::add_row(const OptionKey& key, wxSizer* control) {
    rows_->Add(new wxStaticText(options_, wxID_ANY, wxString::FromUTF8(key.label)), 0,
               wxALIGN_TOP | wxTOP, gap);
    rows_->Add(control);
}

void SeriesOptionsPage::add_choice(const OptionKey& key) {
    wxArrayString labels;
    for (const auto& word : key.words)
        labels.Add(wxString::FromUTF8(word.second));
    auto* choice = new wxChoice(options_, wxID_ANY, wxDefaultPosition, wxDefaultSize, labels, 0,
                                wxDefaultValidator, key.name);
    const std::string current = series_option_text(window_series_options(), key.name);
    for (size_t i = 0; i < key.words.size(); ++i) {
        if (key.words[i].first == current)
            choice->SetSelection(static_cast<int>(i));
    }
    choice->Bind(wxEVT_CHOICE, [this, choice, &key](wxCommandEvent&) {
        const int chosen = choice->GetSelection();
        if (chosen >= 0)
            change(key.name, key.words[static_cast<size_t>(chosen)].first);
    });
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(choice);
    add_row(key, sizer);
}

void SeriesOptionsPage::add_number(const OptionKey& key) {
    long current = key.least;
    current_text(key.name).ToLong(&current);
    auto* number = new wxSpinCtrl(options_, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                  wxDefaultSize, wxSP_ARROW_KEYS, static_cast<int>(key.least),
                                  static_cast<int>(key.most), static_cast<int>(current), key.name);
    number->Bind(wxEVT_SPINCTRL, [this, number, &key](wxSpinEvent&) {
        change(key.name, std::to_string(number->GetValue()));
    });
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(number);
    sizer->Add(new wxStaticText(options_, wxID_ANY, wxString::FromUTF8(key.hint)), 0,
               wxALIGN_CENTER_VERTICAL | wxLEFT, gap);
    add_row(key, sizer);
}

void SeriesOptionsPage::add_check(const OptionKey& key) {
    auto* check = new wxCheckBox(options_, wxID_ANY, wxString::FromUTF8(key.hint),
                                 wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, key.name);
    check->SetValue(current_text(key.name) == "true");
    check->Bind(wxEVT_CHECKBOX, [this, check, &key](wxCommandEvent&) {
        change(key.name, check->IsChecked() ? "true" : "false");
    });
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(check, 0, wxTOP, gap);
    add_row(key, sizer);
}

void SeriesOptionsPage::add_text(const OptionKey& key) {
    auto* text =
        new wxTextCtrl(options_, wxID_ANY, current_text(key.name), wxDefaultPosition,
                       wxSize(fieldWidth, -1), wxTE_PROCESS_ENTER, wxDefaultValidator, key.name);
    Field& field =
        fields_.emplace_back(Field{key.name, text, problem_text(options_, key.name + "Problem")});
    text->Bind(wxEVT_TEXT, [&field](wxCommandEvent&) { field.edited = true; });
    text->Bind(wxEVT_TEXT_ENTER, [this, &field](wxCommandEvent&) { commit(field); });
    text->Bind(wxEVT_KILL_FOCUS, [this, &field](wxFocusEvent& event) {
        // After the toolkit has moved the focus, and only while the page is still there.
        CallAfter([this, &field] {
            if (field.edited)
                commit(field);
        });
        event.Skip();
    });
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(text);
    sizer->Add(hint_text(options_, wxString::FromUTF8(key.hint)));
    sizer->Add(field.problem);
    add_row(key, sizer);
}

bool SeriesOptionsPage::change(const std::string& key, const std::string& text) {
    SeriesOptions options = window_series_options();
    if (!set_series_option(options, key, text))
        return false;
    // Enter in a field that was not edited, or the same value written another way, writes
    // nothing.
    if (series_option_text(options, key) == series_option_text(window_series_options(), key))
        return true;
    set_window_series_options(options);
    std::string failure;
    show_problem(saveProblem_,
                 save_series_option(series_options_path(), key, options, failure)
                     ? wxString()
                     : "Kept for this run, but not saved: " + wxString::FromUTF8(failure));
    return true;
}

void SeriesOptionsPage::commit(Field& field) {
    field.edited = false;
    const wxString text = field.text->GetValue().Strip(wxString::both);
    if (change(field.key, text.utf8_string()))
        show_problem(field.problem, wxEmptyString);
    else
        show_problem(field.problem, "Not saved: expected " +
                                        wxString::FromUTF8(series_option_expected(field.key)));
}

void SeriesOptionsPage::show_problem(wxStaticText* problem, const wxString& text) {
    if (problem->GetLabel() == text && problem->IsShown() == !text.empty())
        return;
    problem->SetLabel(text);
    problem->Wrap(fieldWidth);
    problem->Show(!text.empty());
    options_->FitInside();
    options_->Layout();
    Layout();
}
