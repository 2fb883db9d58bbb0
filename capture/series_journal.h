// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/series_state.h"

#include <string>

// Where a running series stands, kept on disk so that a series cut off by the process's death
// can go on at the next start: $XDG_STATE_HOME/vantlow/series.journal, with ~/.local/state when
// the variable is unset. Only written with Resume=ask or Resume=yes.

struct SeriesJournal {
    SeriesState state; // what was read at Start, and where the series stands
    int frames = 0;
};

std::string series_journal_path();

// Takes the lock that keeps two processes from journalling or resuming one series, and keeps
// it until the process ends. False when another process holds it.
bool hold_series_journal();

// Writes the journal anew: a new file, flushed, renamed over the old one. False on failure.
bool save_series_journal(const SeriesJournal& journal);
// An ended series leaves no journal behind.
void close_series_journal();

struct FoundJournal {
    enum class Kind { None, Open, Bad } kind = Kind::None;
    SeriesJournal journal;
    std::string why; // for a bad one
};
FoundJournal read_series_journal();
// Renames a journal that cannot be resumed beside itself; returns its new path.
std::string keep_journal_aside();
