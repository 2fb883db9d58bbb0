// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <list>
#include <string>
#include <vector>
#include <wx/gbsizer.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

struct OptionKey;

// The Series Options page: the progress of the series at the top, always in view, and below it
// every key of [Series] in the options file, in groups, each control named after its key. A
// change is checked and, when it holds, kept for the next series and saved at once; one that
// does not hold turns the hint beside its field red and is neither kept nor saved; one that cannot
// be saved is a notice above. Choices, the
// number and the check box change at a click; a text field when Enter is pressed or the focus
// leaves it. Nothing is written to the console. The options scroll above the plot of the light
// that a series follows. GUI thread.
class SeriesOptionsPage : public wxPanel {
  public:
    explicit SeriesOptionsPage(wxNotebook* notebook);

  private:
    // A text field of one key.
    struct Field {
        std::string key;
        wxTextCtrl* text;
        wxStaticText* hint;  // beside the field; red with what it takes while a value is refused
        wxString usual;      // the hint while all is well
        bool edited = false; // since it was last kept
    };
    // One group's rows, in a box of its own.
    struct Rows {
        wxWindow* box;
        wxGridBagSizer* grid;
    };
    void add_group(const wxString& title, const std::vector<const OptionKey*>& keys,
                   wxSizer* column);
    void add_key(const OptionKey& key, Rows& rows);
    void add_row(const OptionKey& key, Rows& rows, wxWindow* control, wxWindow* hint = nullptr);
    void add_choice(const OptionKey& key, Rows& rows);
    void add_number(const OptionKey& key, Rows& rows);
    void add_check(const OptionKey& key, Rows& rows);
    void add_text(const OptionKey& key, Rows& rows);
    void add_file_problems(wxSizer* column);

    // Keeps the key's new text and saves it when it changes the value; false when it does not
    // hold.
    bool change(const std::string& key, const std::string& text);
    void commit(Field& field);

    wxScrolledWindow* options_; // holds the groups
    std::list<Field> fields_;
};
