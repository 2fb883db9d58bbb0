// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/heap_policy.h"
#include "app/series_resume.h"
#include "app/vantlow.h"

#include <wx/imagjpeg.h>

const wxSize mainWindowSize(690, 720);

wxIMPLEMENT_APP_NO_MAIN(MyApp);

MyApp::MyApp() = default;
MyApp::~MyApp() = default;

bool MyApp::OnInit() {
    // Runs before the frame or the JPEG handler is created.
    map_big_buffers();
    wxImage::AddHandler(new wxJPEGHandler);
    MyFrame* frame = new MyFrame;
    // wxSIZE_AUTO lets the toolkit place the frame; only the 690 by 720 size is fixed, and
    // SetMaxSize keeps it from growing beyond that.
    frame->SetSize(wxDefaultCoord, wxDefaultCoord, mainWindowSize.x, mainWindowSize.y, wxSIZE_AUTO);
    frame->SetMaxSize(mainWindowSize);
    frame->SetVirtualSize(mainWindowSize);
    frame->Show(true);
    // Runs once the frame is shown, so a resumed series starts with the window on screen.
    resume_series_at_start_up(frame);
    return true;
}
