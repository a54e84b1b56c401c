// The running program's own file, and starting another program detached.
#pragma once

#include <string>

namespace selvary::desktop {

// Full path of the running executable; empty when it cannot be found.
std::string executablePath();

// Starts the program with no arguments, detached, without waiting; with a
// name, that variable is set to value in its environment. False when it
// could not be started.
bool startDetached(const std::string& path, const std::string& name = "", const std::string& value = "");

}  // namespace selvary::desktop
