// The program's windows that are never shown: each service that needs
// messages (the UI thread's queue and timers, the screen's changes, the
// tray's clicks) has one of its own, with its own window procedure.
#pragma once

#include <windows.h>

namespace selvary::desktop {

// A message-only window gets posted and sent messages and timers but no
// broadcasts; a hidden top-level window also gets those broadcast to every
// top-level window (WM_DISPLAYCHANGE, "TaskbarCreated"), and is what a popup
// menu needs as its owner. Registers the class on first use. On the thread
// that will serve it; null on failure.
enum class Reach { ownMessages, broadcasts };
HWND makeHiddenWindow(const wchar_t* className, WNDPROC procedure, Reach reach);

}  // namespace selvary::desktop
