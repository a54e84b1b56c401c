// The host's message box: the one way the program speaks to the user in a
// window of its own (the server cannot listen, the web view is missing, the
// remove command is done).
#pragma once

#include <string>

namespace selvary::desktop {

// A modal message with no owner window, the information icon, one OK button
// and the caption "Venrald Selvary"; returns once it is closed. From any
// thread: the UI thread shows it and goes on with its work meanwhile. On the
// UI thread itself it waits only before the UI loop runs (start-up); called
// from within the loop it is shown and returns at once, since waiting there
// would hold up everything dispatched. Without a display, or when the UI
// thread does not put it up in time, the text goes to standard error instead.
void message(const std::string& text);

}  // namespace selvary::desktop
