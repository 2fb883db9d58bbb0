// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/series_owner.h"

#include <optional>
#include <vector>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/timer.h>

// What the newest series is doing, in words, for a photographer who never sees the console: its
// state, its frames, the next pass, its end, its movie, the disk and the battery, and its latest
// notices with their times. Read from the series owner and the window's series watch, once a
// second and whenever a pass or a notice changes them. GUI thread.
class ProgressPanel : public wxPanel {
  public:
    explicit ProgressPanel(wxWindow* parent);
    ~ProgressPanel() override;

  private:
    // What was shown last, so that a change is shown at the next idle event.
    struct Seen {
        unsigned number = 0;
        SeriesPhase phase = SeriesPhase::None;
        bool stopped = false;
        int pass = 0;
        std::optional<std::chrono::system_clock::time_point> nextPass;
        int frames = 0;
        bool busy = false;
        std::size_t notices = 0;
        bool operator==(const Seen& other) const;
    };
    Seen seen(const SeriesState& state) const;
    void idle(wxIdleEvent& event);
    void show(const SeriesState& state);
    void show_figures(const SeriesState& state);

    wxStaticText* state_;
    wxStaticText* frames_;
    wxStaticText* end_;
    wxStaticText* disk_;
    std::vector<wxStaticText*> notices_;
    wxTimer timer_;
    std::optional<Seen> shown_;
    std::optional<int> framesTaken_; // by the series last watched
};
