// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Names the calling thread for debuggers, `top -H` and /proc/self/task/*/comm. The kernel keeps
// at most 15 bytes; a longer name is cut to them.
void name_this_thread(const char* name);
