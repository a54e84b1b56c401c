// Starting with the user's session: the program registers itself on every
// start of its installed copy, and the remove command takes that away.
#pragma once

#include <string>
#include <vector>

namespace selvary::desktop {

// A command that a launcher of the program offers beside starting it (a right
// click in a desktop's applications menu): the instance's action name, its
// title, and the command-line option that runs it.
struct LauncherAction {
  std::string id;
  std::string title;
  std::string option;
};

// Makes the program at `program` (a full path) start when the user logs in,
// and, where the desktop has one, puts it in the applications menu with
// `actions`. `iconPlace` is where placeIcons put the icon (may be empty).
// Errors are not reported.
void registerAutostart(const std::string& program, const std::string& iconPlace,
                       const std::vector<LauncherAction>& actions);
// Takes both away again; the program's files stay. Errors are not reported.
void removeAutostart();

}  // namespace selvary::desktop
