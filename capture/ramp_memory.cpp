// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/ramp_memory.h"

// Gives nine entries: the three single flags, then an unreadable- and a byHand- entry for each
// kind in ExposureKind's order. The pointers write into `memory` and stay valid only while it
// lives.
std::vector<std::pair<std::string, bool*>> said_by_name(RampMemory& memory) {
    std::vector<std::pair<std::string, bool*>> named = {{"unmeasured", &memory.saidUnmeasured},
                                                        {"noSetting", &memory.saidNoSetting},
                                                        {"limit", &memory.saidLimit}};
    const char* const kinds[] = {"shutter", "aperture", "iso"};
    for (size_t k = 0; k < memory.saidUnreadable.size(); ++k) {
        named.emplace_back(std::string("unreadable-") + kinds[k], &memory.saidUnreadable[k]);
        named.emplace_back(std::string("byHand-") + kinds[k], &memory.saidByHand[k]);
    }
    return named;
}
