// The user's XDG base folders, where desktop entries and icons go. Each is
// read afresh on each call and creates nothing.
#pragma once

#include <string>

namespace selvary {

// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
std::string dataHome();
// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::string configHome();

}  // namespace selvary
