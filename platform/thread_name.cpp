// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/thread_name.h"

#include <pthread.h>
#include <string>

void name_this_thread(const char* name) {
    pthread_setname_np(pthread_self(), std::string(name).substr(0, 15).c_str());
}
