// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/thread_name.h"

#include <pthread.h>
#include <string>

void name_this_thread(const char* name) {
    // The kernel refuses a longer name outright rather than cutting it.
    const std::string kept = std::string(name).substr(0, 15);
    pthread_setname_np(pthread_self(), kept.c_str());
}
