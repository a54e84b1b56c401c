// The host's message box: the one way the program speaks to the user in a
// window of its own (the server cannot listen, the web view is missing, the
// remove command is done).
#pragma once

#include <string>

namespace selvary::desktop {

// A modal message with no owner window, the information icon, one OK button
// and the caption "Venrald Selvary"; returns once it is closed. From any
// thread. Without a display the text goes to standard error instead.
void message(const std::string& text);

}  // namespace selvary::desktop
