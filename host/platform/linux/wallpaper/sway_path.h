// A path that sway's command parser passes on unchanged. sway substitutes its
// variables ($name) in a command, inserts a backslash between two spaces and
// expands the argument of "bg" as a shell word, running any command
// substitution in it; quoting cannot keep a path safe from all three. A path
// of only letters, digits and "._/-" meets none of them.
#pragma once

#include <string>

namespace selvary::wallpaper {

// The file's own path when sway takes it as it is; otherwise a link to it
// with a plain name in a private folder of $XDG_RUNTIME_DIR, one link per
// picture (its name is made from the picture's path), so several pictures
// can be shown at once. Empty, with why set, when there is no such place.
// Links whose picture is gone are removed on the way.
std::string swaySafePath(const std::string& file, std::string& why);

}  // namespace selvary::wallpaper
