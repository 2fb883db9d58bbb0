// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/series_fields.h"

#include <cerrno>
#include <cstdint>
#include <cwchar>

namespace {

bool read_long(const wxString& text, long* value) {
    const wchar_t* start = text.wc_str();
    wchar_t* end = nullptr;
    errno = 0;
    *value = std::wcstol(start, &end, 10);
    // No digits or an out-of-range number gives 0 and false; trailing characters keep the leading
    // number, but the check below still returns false.
    if (end == start || errno == ERANGE) {
        *value = 0;
        return false;
    }
    return *end == L'\0';
}

// `value` is always set by read_long, so a failed read returns its leading number or 0.
long read_field(const wxString& text, const char* error, std::string& errors) {
    long value;
    if (!read_long(text, &value))
        errors += std::string(error) + "\n";
    return value;
}

} // namespace

SeriesFields read_series_fields(const wxString& interval, const wxString& runtime,
                                const wxString& maxFrames) {
    SeriesFields fields;
    bool intervalRead = read_long(interval, &fields.interval);
    // The pause is a 32-bit count of seconds; anything outside it would sleep for decades.
    if (fields.interval < 0 || static_cast<unsigned long>(fields.interval) > UINT32_MAX) {
        // A negative or oversized interval is dropped to 0 and reported like one that did not
        // read.
        intervalRead = false;
        fields.interval = 0;
    }
    // The errors follow the field order interval, runtime, max frames.
    if (!intervalRead)
        fields.errors += "Error getting interval\n";
    fields.runtime = read_field(runtime, "Error getting runtime", fields.errors);
    fields.maxFrames = read_field(maxFrames, "Error getting max frames", fields.errors);
    return fields;
}
