// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/card_walk.h"

#include "camera/camera_handle.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

// Selects which of the two gphoto2 listing calls names_in makes.
enum class Listing { Files, Folders };

// The names in a folder; none when the camera cannot list it.
std::optional<std::vector<std::string>> names_in(const std::string& folder, Listing what) {
    // A failed listing gives none rather than an empty vector, so callers can tell an unreadable
    // folder from an empty one; the list is freed on every path once it exists.
    CameraList* list = nullptr;
    if (gp_list_new(&list) != GP_OK)
        return std::nullopt;
    const int result = what == Listing::Files
                           ? gp_camera_folder_list_files(cameraHandle.camera, folder.c_str(), list,
                                                         cameraHandle.context)
                           : gp_camera_folder_list_folders(cameraHandle.camera, folder.c_str(),
                                                           list, cameraHandle.context);
    std::optional<std::vector<std::string>> names;
    if (result == GP_OK)
        names.emplace();
    // The loop runs only when the listing succeeded, and a name that cannot be fetched is skipped
    // rather than failing the whole listing.
    for (int i = 0; names && i < gp_list_count(list); ++i) {
        const char* name = nullptr;
        if (gp_list_get_name(list, i, &name) == GP_OK)
            names->push_back(name);
    }
    gp_list_free(list);
    return names;
}

// Joins without doubling the slash at the root: ("/", "DCIM") gives "/DCIM" and ("/DCIM",
// "100CANON") gives "/DCIM/100CANON".
std::string inside(const std::string& folder, const std::string& name) {
    return (folder == "/" ? "" : folder) + "/" + name;
}

// True when the first three characters are digits, as in "100CANON"; a name shorter than three
// characters never counts.
bool numbered(const std::string& name) {
    return name.size() >= 3 && std::all_of(name.begin(), name.begin() + 3,
                                           [](unsigned char c) { return std::isdigit(c); });
}

// DCIM where there is one; in it the highest numbered folder, as cameras number them from 100 up
// and write to the last; elsewhere the first, a card's first storage.
std::string writing_folder(const std::vector<std::string>& subfolders) {
    // DCIM is matched without regard to case, but the name is returned as the camera spells it,
    // because it goes back into paths.
    for (const std::string& name : subfolders) {
        std::string upper = name;
        std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
        if (upper == "DCIM")
            return name;
    }
    // Numbered names compare as strings, so "101ABC" wins over "100XYZ"; with no numbered folder
    // the alphabetically first is taken, which needs `subfolders` to be non-empty, as card_mark
    // checks before calling.
    std::string last;
    for (const std::string& name : subfolders)
        if (numbered(name) && name > last)
            last = name;
    return last.empty() ? *std::min_element(subfolders.begin(), subfolders.end()) : last;
}

} // namespace

std::optional<CapturedPicture> card_mark() {
    std::string folder = "/";
    // Descends one level at a time until a folder has no subfolders; any level that cannot be
    // listed makes the whole mark none.
    for (;;) {
        const std::optional<std::vector<std::string>> subfolders =
            names_in(folder, Listing::Folders);
        if (!subfolders)
            return std::nullopt;
        if (subfolders->empty())
            break;
        folder = inside(folder, writing_folder(*subfolders));
    }
    const std::optional<std::vector<std::string>> files = names_in(folder, Listing::Files);
    if (!files)
        return std::nullopt;
    // The name starts empty, so a folder without files gives a mark with an empty name; otherwise
    // the greatest name by string comparison counts as the newest.
    CapturedPicture mark{folder, "", 0, std::chrono::system_clock::now()};
    for (const std::string& name : *files)
        mark.name = std::max(mark.name, name);
    return mark;
}

std::vector<CapturedPicture> pictures_after(const CapturedPicture& newest) {
    std::vector<CapturedPicture> found;
    // Counters name pictures in order, with names of one length.
    const auto take = [&found](const std::string& folder, const std::string& after) {
        std::vector<std::string> names =
            names_in(folder, Listing::Files).value_or(std::vector<std::string>{});
        // Sorting puts the names in capture order, so `found` comes out oldest first; with an
        // empty `after` every file of the folder is taken.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
            if (after.empty() || (name.size() == after.size() && name > after))
                found.push_back({folder, name, 0, std::chrono::system_clock::now()});
    };
    // After "IMG_0099.JPG" this keeps "IMG_0100.JPG", but not "IMG_099.JPG", whose length differs.
    take(newest.folder, newest.name);
    const std::size_t slash = newest.folder.rfind('/');
    // The root, or a folder without a slash, has no siblings to search, so only its own later
    // files are returned.
    if (slash == std::string::npos || newest.folder == "/")
        return found;
    // "/DCIM/100CANON" gives parent "/DCIM" and own "100CANON"; "/store" gives parent "/".
    const std::string parent = slash == 0 ? "/" : newest.folder.substr(0, slash);
    const std::string own = newest.folder.substr(slash + 1);
    std::vector<std::string> siblings =
        names_in(parent, Listing::Folders).value_or(std::vector<std::string>{});
    // Sorted so that the pictures of later folders are appended after earlier ones; only siblings
    // of the same name length are compared.
    std::sort(siblings.begin(), siblings.end());
    for (const std::string& sibling : siblings)
        // Only numbered folders follow one another: DCIM also holds the camera's own (CANONMSC).
        if (sibling.size() == own.size() && sibling > own && numbered(sibling) == numbered(own))
            take(inside(parent, sibling), "");
    return found;
}

// A folder that cannot be listed counts as not holding the picture.
bool on_card(const CapturedPicture& picture) {
    const std::vector<std::string> names =
        names_in(picture.folder, Listing::Files).value_or(std::vector<std::string>{});
    return std::find(names.begin(), names.end(), picture.name) != names.end();
}
