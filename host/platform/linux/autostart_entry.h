// The XDG autostart entry that starts the program with the user's session.
#pragma once

#include <string>

namespace selvary {

// The entry's file name in $XDG_CONFIG_HOME/autostart.
inline constexpr const char* kAutostartName = "VenraldSelvary.desktop";

// One argument of an Exec line, quoted so that a launcher reads it back as
// exactly `arg`: inside double quotes with ", `, $ and \ escaped, "%" doubled
// for field codes, then backslashes and control characters escaped once more
// for the desktop file's string syntax.
std::string execQuote(const std::string& arg);

// The Exec value that runs the program at `program` with `args` (options
// that need no quoting), for GLib's launcher and the others: the quoted path,
// or, for a path such a launcher would misread (a "%", an "=", bytes that are
// not UTF-8), /bin/sh given the path in printf's escapes.
std::string execCommand(const std::string& program, const std::string& args);

// The whole entry for the program at `program`; `icon` may be empty.
std::string autostartEntry(const std::string& program, const std::string& icon);

// $XDG_CONFIG_HOME/autostart/VenraldSelvary.desktop ($XDG_CONFIG_HOME defaults
// to ~/.config).
std::string autostartPath();

// Whether the entry at path was turned off by the user: it carries
// Hidden=true or X-GNOME-Autostart-enabled=false.
bool disabledByUser(const std::string& path);

// Writes the entry (making the folder), unless the user turned it off;
// failures are ignored.
void writeAutostartEntry(const std::string& program, const std::string& icon);
// Deletes the entry; failures are ignored.
void removeAutostartEntry();

}  // namespace selvary
