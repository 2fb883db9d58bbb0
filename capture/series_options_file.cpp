// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/series_options_file.h"

#include "capture/key_file_group.h"
#include "capture/options_file.h"
#include "capture/series_option_keys.h"
#include "capture/series_owner.h"

#include <wx/utils.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace {

// Passed to both read_key_file_group and with_key_line, so loading and saving address the same
// group of the file.
const char group[] = "Series";

// On the console, and as a notice for a window whose console no one sees.
void say(const std::string& file, const std::string& line, std::vector<std::string>* said) {
    // Each line goes three ways: to standard output, to the newest series' notices (which keep
    // only the last 50), and to `said` when the caller passed one.
    std::cout << file << ": " << line << std::endl;
    add_series_notice(NoticeKind::Info, file + ": " + line);
    if (said)
        said->push_back(file + ": " + line);
}

} // namespace

std::string series_options_path() {
    // The first character is read only after the null check, so an unset variable is never
    // dereferenced.
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const std::string base =
        configHome && configHome[0] == '/' ? configHome : wxGetHomeDir().ToStdString() + "/.config";
    return base + "/vantlow/vantlow.conf";
}

SeriesOptions load_series_options(const std::string& path, std::vector<std::string>* said) {
    SeriesOptions options;
    // Only the base name prefixes each reported line, so a line reads like "vantlow.conf: ...".
    const std::string file = std::filesystem::path(path).filename().string();
    const OptionsFileText read = read_options_file(path);
    // Loading goes on after a read problem: the text is still parsed, and any key not found in it
    // keeps the default that `options` was built with.
    if (!read.problem.empty())
        say(file, read.problem + "; using the defaults", said);
    const KeyFileGroup series = read_key_file_group(read.text, group);
    for (const std::string& problem : series.problems)
        say(file, problem, said);
    // The loop walks the table, not the file, so a key the table lacks is never visited and never
    // reported.
    for (const OptionKey& key : series_option_keys()) {
        const auto found = series.values.find(key.name);
        if (found == series.values.end())
            continue;
        // The value read below is whatever `values` holds for the name; `repeated` only adds the
        // warning.
        if (series.repeated.count(key.name))
            say(file, "[Series] " + key.name + " is given more than once; the last one counts",
                said);
        if (key.read(found->second, options))
            continue;
        // The message quotes what `write` gives for a fresh SeriesOptions; when that text is empty
        // the line says "left unset" instead.
        const std::string fallback = key.default_text();
        say(file,
            "[Series] " + key.name + "=\"" + found->second + "\" is not " + key.expected + "; " +
                (fallback.empty() ? "left unset" : "using " + fallback),
            said);
    }
    return options;
}

bool save_series_option(const std::string& path, const std::string& key,
                        const SeriesOptions& options, std::string& failure) {
    const OptionKey* known = series_option_key(key);
    const OptionsFileText file = read_options_file(path);
    // The file is read even for an unknown key, but an unknown key is the reason reported. An
    // unreadable file stops the save rather than being replaced by text holding this one key.
    if (!known || !file.problem.empty()) {
        failure = known ? path + ": " + file.problem : "no option " + key;
        return false;
    }
    // The current text goes through with_key_line, so only this key's line in [Series] changes
    // before the whole file is replaced.
    return replace_options_file(path, with_key_line(file.text, group, key, known->write(options)),
                                failure);
}

bool set_series_option(SeriesOptions& options, const std::string& key, const std::string& text) {
    const OptionKey* known = series_option_key(key);
    // Reads into a copy, so a failing read cannot leave `options` half changed; only a full
    // success is copied back.
    SeriesOptions changed = options;
    if (!known || !known->read(text, changed))
        return false;
    options = changed;
    return true;
}

std::string series_option_text(const SeriesOptions& options, const std::string& key) {
    const OptionKey* known = series_option_key(key);
    // An unknown key gives an empty string, as does a key whose write yields empty text, so
    // callers cannot tell the two apart here.
    return known ? known->write(options) : std::string();
}

std::string series_option_expected(const std::string& key) {
    const OptionKey* known = series_option_key(key);
    return known ? known->expected : std::string();
}
