// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class MyFrame;

// With Resume=ask or Resume=yes, a series that its process's death cut off goes on, once the
// window is up: asked first with ask. GUI thread, once, at start-up.
void resume_series_at_start_up(MyFrame* frame);
