// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/thread_names.h"

#include <filesystem>
#include <fstream>

namespace {

// The name without its line end; empty when the thread ended after it was listed.
std::string read_name(const std::string& path) {
    std::ifstream in(path);
    std::string name;
    std::getline(in, name);
    return name;
}

} // namespace

std::map<std::string, int> thread_names() {
    std::map<std::string, int> names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        const std::string name = read_name(task.path().string() + "/comm");
        if (!name.empty())
            ++names[name];
    }
    return names;
}

std::string this_thread_name() {
    return read_name("/proc/thread-self/comm");
}
