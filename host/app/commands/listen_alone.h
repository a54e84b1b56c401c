// `selvary --listen --date DAY` with no Selvary running: the program asks its
// own page for that day's link, opens it and ends.
#pragma once

#include <string>

namespace selvary {

// Opens the link of the quote of `date` (a day already checked) and returns
// the exit code: 0 when the link was handed to the user's handler, 1 when
// there is no display, the page did not answer in time or the day has no
// link. Says why on standard error. Runs the UI loop until done.
int listenAlone(const std::string& date, int& argc, char**& argv);

}  // namespace selvary
