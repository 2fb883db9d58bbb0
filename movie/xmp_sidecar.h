// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// An XMP sidecar beside a raw file, where raw developers look for the file's settings, written
// through exiv2. Any thread may write one; no two threads the same file at once.

// The raw file's name with its extension replaced by ".xmp".
std::string sidecar_path(const std::string& rawFile);

// A correction in EV as raw developers write it, and the record too: a sign and two decimals.
std::string correction_text(double ev);

enum class SidecarWrite {
    Written,
    Foreign, // a sidecar Vantlow did not write: left as it is
    Failed,
};

// Writes the exposure correction, in EV, as crs:Exposure2012: into a new sidecar, or into one
// Vantlow wrote before, whose other properties stay. `error` says why on Failed.
SidecarWrite write_sidecar(const std::string& path, double correctionEv, std::string* error);
