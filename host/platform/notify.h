// Desktop notifications over the freedesktop notification service on the
// session bus.
#pragma once

#include <functional>
#include <string>

namespace selvary::desktop {

// Shows a notification with the given summary and body. With an action label,
// the notification offers one action, and onAction runs on the UI thread when
// the user picks it. Callable from any thread: the call is made from the UI
// thread (which must be marked, and its loop running when called from
// elsewhere). False when no notification service answered.
bool notify(const std::string& summary, const std::string& body, const std::string& actionLabel = "",
            std::function<void()> onAction = {});

// On the UI thread: calls onAppeared (on the UI thread) whenever a
// notification service takes its name on the session bus, at once if one has
// it now, until stopWatchingNotificationService. Waiting costs no wake-ups:
// the bus sends word only when the name changes hands. 0 without a bus.
unsigned watchNotificationService(std::function<void()> onAppeared);
void stopWatchingNotificationService(unsigned watch);

}  // namespace selvary::desktop
