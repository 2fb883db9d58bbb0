// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_store.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace simcam {

// Removing first keeps at most one entry per folder and name. The new shot then goes to the end,
// so a replaced picture moves to the last place in the order that files() returns.
void PictureStore::put(const std::string& folder, const std::string& name, const Shot& shot) {
    remove(folder, name);
    pictures_.push_back(Picture{folder, name, shot});
}

// Linear search over every picture; returns a copy of the stored shot.
std::optional<Shot> PictureStore::find(const std::string& folder, const std::string& name) const {
    for (const Picture& picture : pictures_)
        if (picture.folder == folder && picture.name == name)
            return picture.shot;
    return std::nullopt;
}

// Erases only the first match. This is enough because put never leaves two entries with the same
// folder and name.
bool PictureStore::remove(const std::string& folder, const std::string& name) {
    auto found = std::find_if(pictures_.begin(), pictures_.end(), [&](const Picture& picture) {
        return picture.folder == folder && picture.name == name;
    });
    if (found == pictures_.end())
        return false;
    pictures_.erase(found);
    return true;
}

// Line one holds next_frame. Each picture then takes one line of folder, name, frame and the dng
// flag (written as 0 or 1), separated by tabs. The text is written beside the target as path +
// ".new" and renamed over the target afterwards.
void PictureStore::save(const std::string& path, int next_frame) const {
    const std::string aside = path + ".new";
    {
        std::ofstream out(aside);
        out << next_frame << '\n';
        for (const Picture& picture : pictures_)
            out << picture.folder << '\t' << picture.name << '\t' << picture.shot.frame << '\t'
                << picture.shot.dng << '\n';
    }
    std::rename(aside.c_str(), path.c_str());
}

// Appends to the pictures already held rather than replacing them. A missing or empty file fails
// the first getline, so neither the store nor *next_frame changes. std::stoi throws if the first
// line is not a number.
void PictureStore::load(const std::string& path, int* next_frame) {
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line))
        return;
    *next_frame = std::stoi(line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Picture picture;
        // Folder and name are read up to each tab. Frame and dng then use >>, which skips the
        // separating whitespace and reads the flag as 0 or 1.
        std::getline(fields, picture.folder, '\t');
        std::getline(fields, picture.name, '\t');
        fields >> picture.shot.frame >> picture.shot.dng;
        pictures_.push_back(picture);
    }
}

// Names come back in insertion order. put keeps them unique within a folder.
std::vector<std::string> PictureStore::files(const std::string& folder) const {
    std::vector<std::string> names;
    for (const Picture& picture : pictures_)
        if (picture.folder == folder)
            names.push_back(picture.name);
    return names;
}

std::vector<std::string> PictureStore::subfolders(const std::string& folder,
                                                  const std::string& also) const {
    // "/" needs no extra slash. With folder "/a" the prefix is "/a/", so "/ab" does not count as
    // inside it.
    const std::string prefix = folder == "/" ? "/" : folder + "/";
    std::vector<std::string> names;
    auto add = [&](const std::string& path) {
        // Skips paths outside the folder and the folder itself. For example, with prefix "/" the
        // path "/" has the same length and is skipped.
        if (path.compare(0, prefix.size(), prefix) != 0 || path.size() == prefix.size())
            return;
        // Keeps only the first component after the prefix. With prefix "/a/" and path
        // "/a/DCIM/100", find returns index 5, giving "DCIM". With no further slash, npos makes
        // substr run to the end.
        const std::string name =
            path.substr(prefix.size(), path.find('/', prefix.size()) - prefix.size());
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    };
    // `also` is added first, so its top component leads the list. Duplicates coming from pictures
    // are dropped.
    add(also);
    for (const Picture& picture : pictures_)
        add(picture.folder);
    return names;
}

} // namespace simcam
