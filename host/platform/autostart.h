// Starting with the user's session: the program registers itself on every
// start of its installed copy, and the remove command takes that away.
#pragma once

#include <string>

namespace selvary::desktop {

// Makes the program at `program` (a full path) start when the user logs in,
// and, where the desktop has one, puts it in the applications menu. `icon` is
// the icon file such entries name; may be empty. Errors are not reported.
void registerAutostart(const std::string& program, const std::string& icon);
// Takes both away again; the program's files stay. Errors are not reported.
void removeAutostart();

}  // namespace selvary::desktop
