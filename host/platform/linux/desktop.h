// Small services of the Linux desktop that the host needs.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/layout.h"

namespace selvary::desktop {

// A modal dialog with no parent, the information icon, one OK button and the
// title "Venrald Selvary"; returns once it is closed. From any thread. Without
// a display the text goes to standard error instead.
void message(const std::string& text);

// The primary monitor's size in device pixels. `watchScreen` (UI thread, once)
// reads it and keeps it current from GDK's monitor signals; `screenSize` may
// then be called from any thread.
void watchScreen();
void screenSize(int& width, int& height);
// Every monitor, the primary one first (where none is marked primary, as on
// Xvfb and on Wayland, the first GDK lists), the others by their place; with
// one monitor, that monitor's size is screenSize's. Names are the outputs'
// connectors. Rotation is known on Wayland only (X11 gives the turned size,
// not the turn). From any thread, after watchScreen.
Layout monitors();
// `changed` runs on the UI thread each time the monitors GDK reports differ
// from the ones read before. Set it once, before or after watchScreen.
void onMonitorsChanged(std::function<void()> changed);

// Opens the link with the user's default handler, without waiting; errors are
// ignored.
void openLink(const std::string& link);

// Full path of the running executable; empty when it cannot be found.
std::string executablePath();
// Which file a path leads to: the file itself, not its name.
struct FileId {
  unsigned long long device = 0, inode = 0;
  bool operator==(const FileId&) const = default;
};
// Copies a file byte for byte (mode 0755) into "<to>.part", made afresh
// (never through a link that was there), synced, renamed over `to`, and the
// folder synced: only a complete, durable copy ever takes the name. A running
// target is left alone. Returns the file it put at `to`; nothing when it
// wrote nothing.
std::optional<FileId> copyFile(const std::string& from, const std::string& to);
// The regular file at path itself (a link there is not followed); nothing
// when there is none.
std::optional<FileId> fileAt(const std::string& path);
bool fileExists(const std::string& path);
// Whether both paths lead to one file (same device and inode), whatever
// links or spellings lie on the way; false when either cannot be reached.
bool sameFile(const std::string& a, const std::string& b);
// Starts the program with no arguments, detached, without waiting; with a
// name, that variable is set to value in its environment. False when it
// could not be started.
bool startDetached(const std::string& path, const std::string& name = "", const std::string& value = "");

}  // namespace selvary::desktop
