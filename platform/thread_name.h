// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Names the calling thread for debuggers and `top -H`; the system keeps 15 bytes of it.
void name_this_thread(const char* name);
