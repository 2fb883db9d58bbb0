// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/key_file_group.h"

#include <glib.h>

#include <memory>
#include <optional>

namespace {

// Deleters that let unique_ptr release GLib objects with the matching GLib free call on every
// return path.
struct KeyFileFree {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileFree>;

struct GFree {
    void operator()(gchar* text) const { g_free(text); }
};
using GText = std::unique_ptr<gchar, GFree>;

// Newlines are dropped and a final newline adds no empty line: "a\nb\n" gives {"a", "b"}, while
// "a\n\nb" keeps an empty middle line.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Loading fails for a whole text when one line is wrong, so each line is tried alone first;
// one before the first group is tried as GKeyFile sees it there.
std::string readable_lines(const std::string& text, std::vector<std::string>& problems) {
    const KeyFile probe(g_key_file_new());
    std::string kept;
    bool grouped = false;
    const std::vector<std::string> lines = split_lines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Once a header has been accepted, each later line is tested under a placeholder group
        // "[_]", so that a key line is judged as it would be inside a group.
        const std::string alone = (grouped ? "[_]\n" : "") + lines[i];
        GError* error = nullptr;
        if (g_key_file_load_from_data(probe.get(), alone.data(), alone.size(), G_KEY_FILE_NONE,
                                      &error)) {
            kept += lines[i] + '\n';
            // Becomes true when the accepted line set a start group, that is, when it was a group
            // header.
            grouped = grouped || GText(g_key_file_get_start_group(probe.get())) != nullptr;
        } else {
            // Line numbers are one-based, and the message text is GLib's.
            problems.push_back("line " + std::to_string(i + 1) + ": " + error->message);
            g_error_free(error);
        }
    }
    return kept;
}

// Unescaped; as it stands when it does not unescape, so that it can be reported.
std::string value_of(GKeyFile* file, const std::string& group, const char* key) {
    // g_key_file_get_string fails on an escape it cannot undo, so the raw value is taken instead;
    // the result is empty when neither call finds the key.
    GText text(g_key_file_get_string(file, group.c_str(), key, nullptr));
    if (!text)
        text.reset(g_key_file_get_value(file, group.c_str(), key, nullptr));
    return text ? text.get() : "";
}

std::string trimmed(const std::string& text) {
    std::size_t first = 0, last = text.size();
    while (first < last && g_ascii_isspace(text[first]))
        ++first;
    while (last > first && g_ascii_isspace(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// A scratch GKeyFile escapes the value through the same group and key, and the line becomes "key="
// followed by that escaped text, with no spaces around the sign.
std::string key_line(const std::string& group, const std::string& key, const std::string& value) {
    const KeyFile file(g_key_file_new());
    g_key_file_set_string(file.get(), group.c_str(), key.c_str(), value.c_str());
    return key + "=" +
           GText(g_key_file_get_value(file.get(), group.c_str(), key.c_str(), nullptr)).get();
}

} // namespace

KeyFileGroup read_key_file_group(const std::string& text, const std::string& group) {
    KeyFileGroup read;
    const std::string kept = readable_lines(text, read.problems);
    const KeyFile file(g_key_file_new());
    GError* error = nullptr;
    // When the kept lines still fail to load together, the message becomes a problem and no values
    // are returned.
    if (!g_key_file_load_from_data(file.get(), kept.data(), kept.size(), G_KEY_FILE_NONE, &error)) {
        read.problems.push_back(error->message);
        g_error_free(error);
        return read;
    }
    gsize count = 0;
    gchar** keys = g_key_file_get_keys(file.get(), group.c_str(), &count, nullptr);
    for (gsize i = 0; i < count; ++i) {
        // emplace leaves an existing entry unchanged, so a key listed twice keeps the value stored
        // first and is noted in `repeated`.
        if (!read.values.emplace(keys[i], value_of(file.get(), group, keys[i])).second)
            read.repeated.insert(keys[i]);
    }
    g_strfreev(keys);
    return read;
}

std::string with_key_line(const std::string& text, const std::string& group, const std::string& key,
                          const std::string& value) {
    std::vector<std::string> lines = split_lines(text);
    // Records whether the text ends with a newline, so that the output keeps it; an empty text
    // counts as ended.
    bool ended = text.empty() || text.back() == '\n';
    const std::string header = "[" + group + "]";
    std::optional<std::size_t> keyAt, groupEnd;
    bool inside = false;
    // Blank and comment lines are skipped, so `groupEnd` falls one past the group's last entry,
    // and a new key goes there, ahead of any trailing blank or comment lines; `keyAt` keeps the
    // key's last line in the group.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string line = trimmed(lines[i]);
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[')
            inside = line == header;
        if (inside)
            groupEnd = i + 1;
        if (inside && line[0] != '[' && trimmed(line.substr(0, line.find('='))) == key)
            keyAt = i;
    }
    const std::string written = key_line(group, key, value);
    if (keyAt) {
        lines[*keyAt] = written;
    } else {
        // When the group is absent, its header is appended and the key line follows it at the end.
        if (!groupEnd)
            lines.push_back(header);
        const std::size_t at = groupEnd ? *groupEnd : lines.size();
        // An insertion at the very end gives the text a final newline even when it had none.
        ended = ended || at == lines.size();
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), written);
    }
    std::string out;
    // Lines are joined with a newline between them; comparing addresses identifies the first
    // element.
    for (const std::string& line : lines)
        out += (&line == &lines.front() ? "" : "\n") + line;
    return ended ? out + '\n' : out;
}
