// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/series_option_keys.h"

#include <wx/string.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace {

// One accepted word of a choice: what the journal holds, the value it stands for, and its text on
// the page.
template <typename T> struct Word {
    const char* word;
    T value;
    const char* label; // on the page
};

// Fills the fields every key shares; callers add read and write.
OptionKey row(const char* name, OptionControl control, const char* label, const char* hint,
              std::string expected) {
    OptionKey key;
    key.name = name;
    key.control = control;
    key.label = label;
    key.hint = hint;
    key.expected = std::move(expected);
    return key;
}

template <typename T>
OptionKey choice(const char* name, T SeriesOptions::*field, const char* label,
                 const std::vector<Word<T>>& words) {
    // `expected` grows to, for example, "one of pause, steady".
    OptionKey key = row(name, OptionControl::Choice, label, "", "one of ");
    for (const Word<T>& word : words) {
        // Comparing addresses tells the first word, which gets no leading comma.
        key.expected += (&word == &words.front() ? "" : ", ") + std::string(word.word);
        key.words.emplace_back(word.word, word.label);
    }
    // `words` is captured by copy, so the lambdas still work after the brace list passed in is
    // gone.
    key.read = [field, words](const std::string& text, SeriesOptions& options) {
        for (const Word<T>& word : words) {
            // Matching ignores case: "Steady" and "STEADY" both read as Cadence::Steady.
            if (wxString::FromUTF8(text).IsSameAs(word.word, false)) {
                options.*field = word.value;
                return true;
            }
        }
        return false;
    };
    // Writes the first word whose value matches; a value with no word writes an empty string.
    key.write = [field, words](const SeriesOptions& options) {
        for (const Word<T>& word : words) {
            if (options.*field == word.value)
                return std::string(word.word);
        }
        return std::string();
    };
    return key;
}

// A check box: `text` beside it.
OptionKey flag(const char* name, bool SeriesOptions::*field, const char* label, const char* text) {
    // A flag is a choice of "true" and "false" with empty labels; its text goes into the hint,
    // beside the check box.
    OptionKey key = choice<bool>(name, field, label, {{"true", true, ""}, {"false", false, ""}});
    key.control = OptionControl::Check;
    key.hint = text;
    return key;
}

template <typename T> bool from_whole_text(const std::string& text, T& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // The whole text must be the number: "12x", " 12" and "+12" all fail, since from_chars takes
    // no spaces or plus sign.
    return result.ec == std::errc() && result.ptr == end;
}

// "48,85" as well as "48.85": a photographer writes decimals as the country does.
bool from_decimal_text(std::string text, double& value) {
    // A comma becomes a dot only when there is no dot and exactly one comma; "1,000.5" is left
    // alone and fails at the comma.
    if (text.find('.') == std::string::npos && std::count(text.begin(), text.end(), ',') == 1)
        text[text.find(',')] = '.';
    return from_whole_text(text, value);
}

// "sunrise - 30" as well as "sunrise-30".
std::string without_spaces_around_sign(std::string text) {
    // Once any sign is present, every space goes: "sunrise - 30" becomes "sunrise-30"; text with
    // no sign is kept as it is.
    if (text.find_first_of("+-") != std::string::npos)
        text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

std::string text_of(long value) {
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// Without an exponent, which a photographer would not write: 0.0001, not 1e-04.
std::string text_of(double value) {
    // Fixed notation of the largest double runs past 300 digits, hence the size.
    char text[400];
    return std::string(
        text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr);
}

OptionKey whole_number(const char* name, long SeriesOptions::*field, long least, long most,
                       OptionControl control, const char* label, const char* hint) {
    // For example "a whole number from 1 to 10080".
    OptionKey key = row(name, control, label, hint,
                        "a whole number from " + text_of(least) + " to " + text_of(most));
    key.least = least;
    key.most = most;
    // Copies field, least and most into the lambda; a value outside them is refused without
    // touching the options.
    key.read = [=](const std::string& text, SeriesOptions& options) {
        long value = 0;
        if (!from_whole_text(text, value) || value < least || value > most)
            return false;
        options.*field = value;
        return true;
    };
    key.write = [field](const SeriesOptions& options) { return text_of(options.*field); };
    return key;
}

// `word` is the one of "now" and "limits" that the key takes.
OptionKey series_time(const char* name, SeriesTime SeriesOptions::*field, SeriesTime word,
                      const char* label, const char* hint) {
    OptionKey key = row(name, OptionControl::Text, label, hint,
                        series_time_text(word) +
                            ", HH:MM or dawn, sunrise, sunset or dusk with optional +/- minutes");
    key.read = [field, word](const std::string& text, SeriesOptions& options) {
        const auto time = parse_series_time(without_spaces_around_sign(text));
        // "now" and "limits" are accepted only as the key's own word, so StartAt refuses "limits"
        // and EndAt refuses "now"; clock and sun times suit both.
        if (!time || (*time != word && (time->kind == SeriesTime::Kind::Now ||
                                        time->kind == SeriesTime::Kind::Limits)))
            return false;
        options.*field = *time;
        return true;
    };
    key.write = [field](const SeriesOptions& options) { return series_time_text(options.*field); };
    return key;
}

OptionKey decimal(const char* name, double SeriesOptions::*field, double least, double most,
                  const char* label, const char* hint) {
    OptionKey key = row(name, OptionControl::Text, label, hint,
                        "a decimal from " + text_of(least) + " to " + text_of(most));
    key.read = [=](const std::string& text, SeriesOptions& options) {
        double value = 0;
        // The test is written as a negated "within range" so that a NaN, which from_chars can
        // read, fails too.
        if (!from_decimal_text(text, value) || !(value >= least && value <= most))
            return false;
        options.*field = value;
        return true;
    };
    key.write = [field](const SeriesOptions& options) { return text_of(options.*field); };
    return key;
}

// Empty text leaves the coordinate unset.
OptionKey degrees(const char* name, std::optional<double> SeriesOptions::*field, double limit,
                  const char* label, const char* hint) {
    OptionKey key = row(name, OptionControl::Text, label, hint,
                        "decimal degrees from " + text_of(-limit) + " to " + text_of(limit));
    key.read = [=](const std::string& text, SeriesOptions& options) {
        double value = 0;
        if (text.empty()) {
            (options.*field).reset();
            return true;
        }
        // fabs of a NaN fails the comparison too, so "nan" is refused.
        if (!from_decimal_text(text, value) || !(std::fabs(value) <= limit))
            return false;
        options.*field = value;
        return true;
    };
    key.write = [field](const SeriesOptions& options) {
        // An unset coordinate writes an empty string, which reads back as unset.
        return options.*field ? text_of(*(options.*field)) : std::string();
    };
    return key;
}

std::vector<OptionKey> make_keys() {
    using O = SeriesOptions;
    // The order of this list is the order of the journal's option lines and of the comparison in
    // operator==; 7 * 24 * 60 is one week in minutes.
    return {
        choice<Cadence>("Cadence", &O::cadence, "Between passes:",
                        {{"pause", Cadence::Pause, "Pause for the interval after each pass"},
                         {"steady", Cadence::Steady, "Begin a pass at every interval"}}),
        choice<CameraLost>("OnCameraLost", &O::onCameraLost, "When the camera is lost:",
                           {{"end", CameraLost::End, "End the series"},
                            {"reconnect", CameraLost::Reconnect, "Wait for it to come back"}}),
        whole_number("ReconnectMinutes", &O::reconnectMinutes, 1, 7 * 24 * 60,
                     OptionControl::Number, "Wait for the camera:", "minutes at most"),
        flag("KeepAwake", &O::keepAwake,
             "Sleep:", "Keep the computer awake while a series runs or waits"),
        series_time("StartAt", &O::startAt, SeriesTime::now(), "Start at:",
                    "now, HH:MM, or dawn, sunrise, sunset, dusk \u00b1 minutes (sunset+15)"),
        series_time("EndAt", &O::endAt, SeriesTime::limits(), "End at:",
                    "limits (the maximum runtime and frames), HH:MM, or sunrise-30 and the like"),
        degrees("Latitude", &O::latitude, 90,
                "Latitude:", "decimal degrees, north positive; for sun times"),
        degrees("Longitude", &O::longitude, 180, "Longitude:", "decimal degrees, east positive"),
        flag("FollowLight", &O::followLight,
             "Follow the light:", "Change the exposure between passes as the light changes"),
        decimal("TargetBrightness", &O::targetBrightness, -5, 5, "Target brightness:",
                "EV from mid-grey, \u22125 to 5; 0 (the default) is mid-grey, \u22121 a stop "
                "darker"),
        decimal("MaxStepEV", &O::maxStepEv, 0.05, 3,
                "Largest step:", "EV per pass, 0.05 to 3; the default 0.33 is a third of a stop"),
        decimal("SlowestShutter", &O::slowestShutter, 0.0001, 3600,
                "Slowest shutter:", "seconds, 0.0001 to 3600; the default is 30"),
        whole_number("HighestISO", &O::highestIso, 50, 409600, OptionControl::Text,
                     "Highest ISO:", "50 to 409600; the default is 6400"),
        choice<Apertures>("Apertures", &O::apertures, "Aperture:",
                          {{"fixed", Apertures::Fixed, "Keep the aperture as it is"},
                           {"free", Apertures::Free, "Open or close the aperture too"}}),
        flag("ProgressLine", &O::progressLine, "Progress:",
             // Two lines, as wide as the others.
             "Show a progress line in a second field of the\nstatus bar while a series runs"),
        choice<Sidecars>("Sidecars", &O::sidecars, "Raw sidecars:",
                         {{"none", Sidecars::None, "Write none"},
                          {"xmp", Sidecars::Xmp, "Write an XMP file beside each raw file"}}),
        flag("ShowRaw", &O::showRaw,
             "Raw pictures:", "Show raw files in the preview and the gallery"),
        choice<Resume>("Resume", &O::resume, "After a crash:",
                       {{"no", Resume::No, "Start afresh"},
                        {"ask", Resume::Ask, "Ask whether to go on with the series"},
                        {"yes", Resume::Yes, "Go on with the series at once"}}),
        flag("StartAtLogin", &O::startAtLogin, "At login:", "Start Vantlow when I log in"),
    };
}

} // namespace

const std::vector<OptionKey>& series_option_keys() {
    // Built on the first call; a function-local static is set up once even across threads, so
    // pointers into it stay valid for the whole process.
    static const std::vector<OptionKey> table = make_keys();
    return table;
}

const OptionKey* series_option_key(const std::string& name) {
    for (const OptionKey& key : series_option_keys()) {
        // Linear search on the exact, case-sensitive name; nullptr when none matches.
        if (key.name == name)
            return &key;
    }
    return nullptr;
}

// Two option sets are equal when every key writes the same text for both; fields that no key
// covers play no part.
bool SeriesOptions::operator==(const SeriesOptions& other) const {
    for (const OptionKey& key : series_option_keys()) {
        if (key.write(*this) != key.write(other))
            return false;
    }
    return true;
}
