// The program's log of faults (on Linux GLib's structured logging, which reaches the
// journal in a systemd session and standard error elsewhere).
#pragma once

#include <string>

namespace selvary {

// The log domain of every line the program writes.
inline constexpr const char* kLogDomain = "selvary";

// Writes one warning. Callers log a fault once, not at every retry.
void logFault(const std::string& text);

}  // namespace selvary
