// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/light_ramp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

namespace {

const char prefix[] = "Follow the light: ";
// Half a third of a stop: nearer than that, the next setting would not come closer.
const double holdWithin = 1.0 / 6 + 0.01;
// Settings' stops are on the body's scale; this much apart counts as level.
const double level = 0.02;
// How many passes the light is judged by: enough to pass over a car's headlights.
const size_t smoothing = 5;
const size_t trendOver = 7;

std::string ev_text(double ev) {
    char text[32];
    std::snprintf(text, sizeof text, "%+.2f EV", ev);
    return text;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The scene's EV at the next pass, from the estimates of the last ones: the median of the last
// few, carried forward along the median slope of the last several (Theil–Sen), so that a steady
// sunset is met where it will be rather than where it was, and one odd frame moves neither.
double next_scene(const std::vector<double>& scene, double steepest) {
    const size_t n = scene.size();
    const size_t recent = std::min(n, smoothing);
    const double middle = median({scene.end() - static_cast<long>(recent), scene.end()});
    if (n < smoothing)
        return middle;
    std::vector<double> slopes;
    const size_t from = n - std::min(n, trendOver);
    for (size_t i = from; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            slopes.push_back((scene[j] - scene[i]) / static_cast<double>(j - i));
    const double slope = std::clamp(median(slopes), -steepest, steepest);
    // The median of the last few stands for the one in their middle.
    return middle + slope * (static_cast<double>(recent - 1) / 2 + 1);
}

const char* direction(double error) {
    return error < 0 ? "darker" : "brighter";
}

// How far the next pass may go.
struct Bounds {
    double maxStep;
    double slowestShutter;
    double highestIso;
};

// A notch of each setting, and the exposure they make together.
struct Candidate {
    std::vector<int> choice;
    double ev;
};

const ExposureChoice& notch(const RampScale& s, int c) {
    return s.scale[static_cast<size_t>(c)];
}

int notches(const RampScale& s) {
    return static_cast<int>(s.scale.size());
}

double shift(const RampScale& s, int c) {
    return notch(s, c).stops - notch(s, s.current).stops;
}

double exposure_of(const std::vector<RampScale>& found) {
    double ev = 0;
    for (const RampScale& s : found)
        ev += notch(s, s.current).stops;
    return ev;
}

bool allowed(const RampScale& s, int c, const Bounds& bounds) {
    const double number = notch(s, c).number;
    return s.movable && (s.kind != ExposureKind::Shutter || number <= bounds.slowestShutter) &&
           (s.kind != ExposureKind::Iso || number <= bounds.highestIso);
}

// How far a setting may move in one pass: a stop, so that a scale of whole stops can pair with
// one of thirds, and as far as any setting's next notch, however far that is, so that another
// setting can move the other way with it.
double reach(const std::vector<RampScale>& found, const Bounds& bounds) {
    double far = std::max(1.0, bounds.maxStep);
    for (const RampScale& s : found) {
        double down = INFINITY, up = INFINITY;
        for (int c = 0; c < notches(s); ++c) {
            const double by = shift(s, c);
            double& next = by < 0 ? down : up;
            if (allowed(s, c, bounds) && std::fabs(by) > level)
                next = std::min(next, std::fabs(by));
        }
        for (double next : {down, up}) {
            if (std::isfinite(next))
                far = std::max(far, next);
        }
    }
    return far + level;
}

// Each setting's notches that the next pass may take, where it is first.
std::vector<std::vector<int>> reachable(const std::vector<RampScale>& found, const Bounds& bounds) {
    const double far = reach(found, bounds);
    std::vector<std::vector<int>> reached;
    for (const RampScale& s : found) {
        reached.push_back({s.current});
        for (int c = 0; c < notches(s); ++c) {
            if (c != s.current && allowed(s, c, bounds) && std::fabs(shift(s, c)) <= far)
                reached.back().push_back(c);
        }
    }
    return reached;
}

// Every combination of reachable notches that moves the exposure the way of `error`.
std::vector<Candidate> candidates(const std::vector<RampScale>& found, double current, double error,
                                  const Bounds& bounds) {
    const std::vector<std::vector<int>> reached = reachable(found, bounds);
    std::vector<Candidate> moving;
    std::vector<size_t> at(found.size(), 0);
    for (;;) {
        Candidate c{std::vector<int>(found.size()), 0};
        for (size_t i = 0; i < found.size(); ++i) {
            c.choice[i] = reached[i][at[i]];
            c.ev += notch(found[i], c.choice[i]).stops;
        }
        if ((c.ev - current) * error > 0 && std::fabs(c.ev - current) > level)
            moving.push_back(std::move(c));
        size_t i = 0;
        while (i < at.size() && ++at[i] == reached[i].size())
            at[i++] = 0;
        if (i == at.size())
            return moving;
    }
}

// Nearest to the light within one step, else the smallest step. Then the aperture where it is,
// so that it opens last and closes last, the ISO as low as it goes, the fewest changes.
const Candidate& nearest(const std::vector<Candidate>& moving, const std::vector<RampScale>& found,
                         double current, double want, double maxStep) {
    auto rank = [&](const Candidate& c) {
        double aperture = 0, iso = 0;
        int changes = 0;
        for (size_t i = 0; i < found.size(); ++i) {
            if (found[i].kind == ExposureKind::Aperture)
                aperture = std::fabs(shift(found[i], c.choice[i]));
            if (found[i].kind == ExposureKind::Iso)
                iso = -notch(found[i], c.choice[i]).stops;
            changes += c.choice[i] != found[i].current;
        }
        const double size = std::fabs(c.ev - current);
        const bool within = size <= maxStep + level;
        const double miss = within ? std::round(std::fabs(c.ev - want) / level) : size;
        return std::make_tuple(!within, miss, std::round(aperture / level), std::round(iso / level),
                               changes, size);
    };
    return *std::min_element(
        moving.begin(), moving.end(),
        [&](const Candidate& a, const Candidate& b) { return rank(a) < rank(b); });
}

std::string held_line(const std::vector<RampScale>& found, double error) {
    std::string held;
    for (const RampScale& s : found)
        held += (held.empty() ? "" : ", ") + s.box->key + " " + s.box->value;
    return std::string("the pictures are ") + direction(error) +
           " than the target, but the settings are as far as the limits allow (" + held +
           "); the exposure holds.";
}

std::vector<RampStep::Change> changes_to(const Candidate& best, const std::vector<RampScale>& found,
                                         const std::string& why) {
    std::vector<RampStep::Change> changes;
    for (size_t i = 0; i < found.size(); ++i) {
        if (best.choice[i] == found[i].current)
            continue;
        const std::string& to = notch(found[i], best.choice[i]).text;
        const RampSetting& box = *found[i].box;
        changes.push_back(
            {{box.key, to}, box.value, prefix + box.key + " " + box.value + " -> " + to + why});
    }
    return changes;
}

} // namespace

std::string refused_ramp_change(const RampStep::Change& change, int result) {
    return prefix + change.setting.key + " could not be set to " + change.setting.value + " (" +
           std::to_string(result) + "); it stays at " + change.from + ".";
}

void LightRamp::say_once(bool& said, bool now, const std::string& line, RampStep& step) {
    if (now && !said)
        step.notes.push_back(prefix + line);
    said = now;
}

std::vector<RampScale> LightRamp::readable(const RampSettings& settings, RampStep& step) {
    std::vector<RampScale> found;
    for (size_t k = 0; k < settings.size(); ++k) {
        if (!settings[k])
            continue;
        const auto kind = static_cast<ExposureKind>(k);
        const RampSetting& box = *settings[k];
        RampScale setting{kind, &box, exposure_scale(kind, box.choices), -1, false};
        for (size_t i = 0; i < setting.scale.size(); ++i) {
            if (setting.scale[i].text == box.value)
                setting.current = static_cast<int>(i);
        }
        say_once(memory_.saidUnreadable[k], setting.current < 0,
                 box.key + " holds \"" + box.value + "\", which gives no exposure; the ramp " +
                     "leaves it alone.",
                 step);
        if (setting.current < 0)
            continue;
        say_once(memory_.saidByHand[k], box.chosenByHand,
                 box.key + " was chosen by hand; the ramp leaves it alone from now on.", step);
        setting.movable = !box.chosenByHand &&
                          (kind != ExposureKind::Aperture || limits_.apertureFree) &&
                          setting.scale.size() > 1;
        found.push_back(std::move(setting));
    }
    return found;
}

double LightRamp::wanted(double scene) {
    std::vector<double>& estimates = memory_.scene;
    estimates.push_back(scene);
    while (estimates.size() > trendOver)
        estimates.erase(estimates.begin());
    return next_scene(estimates, limits_.maxStep) - limits_.target;
}

RampStep LightRamp::after_pass(std::optional<double> brightness, const RampSettings& settings,
                               double slowestShutter) {
    RampStep step;
    const std::vector<RampScale> found = readable(settings, step);
    const double current = exposure_of(found);
    const bool movable =
        std::any_of(found.begin(), found.end(), [](const RampScale& s) { return s.movable; });
    say_once(memory_.saidNoSetting, !movable,
             "the camera has no shutter speed, ISO or free aperture setting that the ramp may "
             "move; the settings stay as they are.",
             step);
    if (!found.empty())
        step.currentEv = step.exposureEv = current;
    if (!movable)
        return step;
    say_once(memory_.saidUnmeasured, !brightness,
             "the pass left no picture to measure; the exposure holds.", step);
    if (!brightness)
        return step;

    const double want = wanted(current + *brightness);
    const double error = want - current;
    if (std::fabs(error) <= holdWithin)
        return step;
    const Bounds bounds{limits_.maxStep, slowestShutter, limits_.highestIso};
    const std::vector<Candidate> moving = candidates(found, current, error, bounds);
    if (moving.empty()) {
        // Once a series: a light that hovers at the limit would say it pass after pass.
        say_once(memory_.saidLimit, true, held_line(found, error), step);
        return step;
    }
    const Candidate& best = nearest(moving, found, current, want, limits_.maxStep);
    // No pairing keeps the step within one: the notch only when it comes nearer to the light.
    if (std::fabs(best.ev - current) > limits_.maxStep + level &&
        std::fabs(best.ev - want) >= std::fabs(error))
        return step;
    step.changes = changes_to(best, found,
                              " (measured " + ev_text(*brightness) + ", target " +
                                  ev_text(limits_.target) + ").");
    step.exposureEv = best.ev;
    return step;
}
