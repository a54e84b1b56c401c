// Small services of the Linux desktop that the host needs.
#pragma once

#include <string>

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

// Opens the link with the user's default handler, without waiting; errors are
// ignored.
void openLink(const std::string& link);

// Full path of the running executable; empty when it cannot be found.
std::string executablePath();
// Copies a file byte for byte (mode 0755), replacing the target only with a
// complete copy and leaving a running target alone; failures are ignored.
void copyFile(const std::string& from, const std::string& to);
bool fileExists(const std::string& path);
// Starts the program with no arguments, detached, without waiting.
void startDetached(const std::string& path);

}  // namespace selvary::desktop
