// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <list>
#include <string>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

struct OptionKey;

// The Series Options page: every key of [Series] in the options file, each control named after
// its key. A change is checked and, when it holds, kept for the next series and saved at once;
// one that does not hold is shown in red below its field and neither kept nor saved. Choices,
// the number and the check box change at a click; a text field when Enter is pressed or the
// focus leaves it. Nothing is written to the console. The options scroll above the plot of the
// light that a series follows. GUI thread.
class SeriesOptionsPage : public wxPanel {
  public:
    explicit SeriesOptionsPage(wxNotebook* notebook);

  private:
    // A text field of one key.
    struct Field {
        std::string key;
        wxTextCtrl* text;
        wxStaticText* problem; // below the field, hidden while there is none
        bool edited = false;   // since it was last kept
    };
    void add_row(const OptionKey& key, wxSizer* control);
    void add_choice(const OptionKey& key);
    void add_number(const OptionKey& key);
    void add_check(const OptionKey& key);
    void add_text(const OptionKey& key);

    // Keeps the key's new text and saves it when it changes the value; false when it does not
    // hold.
    bool change(const std::string& key, const std::string& text);
    void commit(Field& field);
    void show_problem(wxStaticText* problem, const wxString& text);

    wxScrolledWindow* options_; // holds the rows
    wxFlexGridSizer* rows_;
    wxStaticText* saveProblem_;
    std::list<Field> fields_;
};
