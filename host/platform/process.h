// The running program's own file, its environment and its end, and starting
// another program detached.
#pragma once

#include <optional>
#include <string>

namespace selvary::desktop {

// Full path of the running executable; empty when it cannot be found.
std::string executablePath();

// Starts the program with no arguments, detached, without waiting; with a
// name, that variable is set to value in its environment. False when it
// could not be started.
bool startDetached(const std::string& path, const std::string& name = "", const std::string& value = "");

// Ends the process at once with `code`, after flushing what was written to
// standard output and error: no waiting for the UI loop, other threads or a
// render under way.
[[noreturn]] void endProcess(int code);

// The variable's value, taken out of this process's environment, so that
// nothing it starts later inherits it; nothing when it was not set.
std::optional<std::string> takeEnvironment(const std::string& name);

}  // namespace selvary::desktop
