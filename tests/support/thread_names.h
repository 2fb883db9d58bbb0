// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <string>

// The names of this process's threads as the kernel shows them (/proc/self/task/*/comm), each
// with how many threads carry it.
std::map<std::string, int> thread_names();

// The calling thread's own name.
std::string this_thread_name();
