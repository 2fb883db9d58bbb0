// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <wx/string.h>

#include <functional>

// Opens a file or a folder in the desktop's own program for it, for "Open movie" and "Show in
// folder"; true when one was started. Tests put a stand-in here, so that nothing is launched.
using DesktopOpener = std::function<bool(const wxString& path)>;
DesktopOpener& desktop_opener();
