// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/series_resume.h"

#include "app/series_options_store.h"
#include "app/series_page.h"
#include "app/vantlow.h"
#include "camera/detection.h"
#include "capture/series_journal.h"
#include "capture/series_owner.h"
#include "capture/series_time.h"
#include "files/file_placement.h"
#include "record/series_record.h"

#include <wx/msgdlg.h>

#include <algorithm>
#include <iostream>

namespace {

void say(const std::string& line) {
    std::cout << line << std::endl;
}

// A series still armed has not begun: its start time names it.
SeriesState::Wall::time_point started(const SeriesState& series) {
    // Falls back to the scheduled start, and to now when neither time is set.
    return series.began.value_or(series.startAt.value_or(SeriesState::Wall::now()));
}

// Rows reach the record as each picture is done, the journal only after the pass.
int frames_so_far(const SeriesJournal& journal) {
    int frames = journal.frames;
    // A death in the middle of a pass leaves the record ahead of the journal; if the journal says
    // 12 and the record's rows reach 14, the result is 14.
    if (!journal.state.record.empty()) {
        for (const SeriesRecordRow& row : read_series_record(journal.state.record).rows)
            frames = std::max(frames, row.frame);
    }
    return frames;
}

bool photographer_agrees(const SeriesState& series, int frames) {
    const wxString text = wxString::Format(
        "Vantlow ended while a series was running.\n\nStarted: %s\nFrames so far: %d\n"
        "Working directory: %s\n\nGo on with this series?",
        local_time_text(started(series), "%Y-%m-%d %H:%M"), frames,
        wxString(series.directory.c_str(), wxConvFile));
    wxMessageDialog dialog(nullptr, text, "Resume the series?", wxYES_NO | wxICON_QUESTION);
    // Any answer other than Yes counts as no.
    return dialog.ShowModal() == wxID_YES;
}

// The journal that cannot or will not go on is kept, not deleted.
void set_aside(const std::string& why) {
    say("The series in the journal is not resumed: " + why + "; the journal is kept as " +
        keep_journal_aside() + ".");
}

void go_on(MyFrame* frame, SeriesState series) {
    const wxString directory(series.directory.c_str(), wxConvFile);
    // The picker, the process's working directory and the clean-up of partial files all follow the
    // journal's directory, not the one shown at start-up.
    directoryPicker->SetPath(directory);
    wxSetWorkingDirectory(directory);
    remove_orphan_partial_files(series.directory);
    // resumedFrames counts the frames already done, so the series goes on at the next one: 14 done
    // gives frame 15.
    const std::string line = "Resuming the series started " +
                             local_time_text(started(series), "%H:%M") + " at frame " +
                             std::to_string(series.resumedFrames + 1) + ".";
    say(line);
    frame->SetStatusText(wxString::FromUTF8(line), 0);
    // The state passes to the owner before RunSeries starts the series.
    resume_series(std::move(series));
    // The progress line and the panel say it too.
    add_series_notice(NoticeKind::Info, line);
    frame->RunSeries();
}

} // namespace

void resume_series_at_start_up(MyFrame* frame) {
    const Resume resume = window_series_options().resume;
    if (resume == Resume::No)
        return;
    // Partial files in the picker's directory are removed even when no journal turns up.
    remove_orphan_partial_files(std::string(directoryPicker->GetPath().fn_str()));
    const FoundJournal found = read_series_journal();
    if (found.kind == FoundJournal::Kind::None)
        return;
    if (found.kind == FoundJournal::Kind::Bad)
        return set_aside(found.why);
    // Nothing else is done with the journal until it is held; if it is held elsewhere, it stays
    // where it is, neither resumed nor set aside.
    if (!hold_series_journal())
        return say("The series in the journal is not resumed: another Vantlow holds it.");
    SeriesState series = found.journal.state;
    // The journal stays open for a start that finds the camera.
    if (!camera_is_open() && series.options.onCameraLost != CameraLost::Reconnect)
        return say("The series in the journal is not resumed: the camera is not found.");
    // Counted before asking, so the dialog shows the same number the resumed series counts from.
    series.resumedFrames = frames_so_far(found.journal);
    // With Resume::Yes no question is asked.
    if (resume == Resume::Ask && !photographer_agrees(series, series.resumedFrames))
        return set_aside("you chose not to");
    go_on(frame, std::move(series));
}
