// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

// What the ramp of a series remembers from one pass to the next, as plain data: the series keeps
// it, so that a series taken up again goes on smoothing the light where it stopped and says
// nothing twice.
struct RampMemory {
    std::vector<double> scene; // estimates of the scene's EV, newest last
    // Lines said while what they say holds; said again only once it has stopped holding.
    bool saidUnmeasured = false;
    bool saidNoSetting = false;
    bool saidLimit = false;
    std::array<bool, 3> saidUnreadable{}; // in ExposureKind's order
    std::array<bool, 3> saidByHand{};
};

// Each of the memory's flags under a name that stays the same across versions, for the journal.
std::vector<std::pair<std::string, bool*>> said_by_name(RampMemory& memory);
