// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/recent_captures.h"

#include "jpeg/raw_decoder.h"

#include <algorithm>
#include <deque>

namespace {

// A file comes at most a few passes late; a short memory is plenty.
const std::size_t remembered = 16;

// One list shared by every call, made on first use; it has no lock.
std::deque<CapturedPicture>& recent_captures() {
    static std::deque<CapturedPicture> recent;
    return recent;
}

// Cuts at the last dot; a name with no dot keeps all of it, since substr up to npos takes the
// whole string.
std::string stem_of(const std::string& name) {
    return name.substr(0, name.rfind('.'));
}

} // namespace

void remember_capture(const CapturedPicture& capture) {
    recent_captures().push_back(capture);
    // Keeps the 16 newest, so the 17th capture drops the oldest.
    if (recent_captures().size() > remembered)
        recent_captures().pop_front();
}

void forget_captures() {
    recent_captures().clear();
}

int frame_of_file(const std::string& folder, const std::string& name, int otherwise) {
    // The oldest match wins, and the folder must match too: P1.RAW and P1.JPG in one folder share
    // the stem P1.
    for (const CapturedPicture& capture : recent_captures())
        if (capture.folder == folder && stem_of(capture.name) == stem_of(name))
            return capture.frame;
    return otherwise;
}

bool frame_has_raw_file(int frame) {
    return std::any_of(recent_captures().begin(), recent_captures().end(),
                       [frame](const CapturedPicture& capture) {
                           // Whether a file is raw is decided by is_raw_file from its name alone.
                           return capture.frame == frame && is_raw_file(capture.name);
                       });
}
