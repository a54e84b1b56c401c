#include "platform/notify.h"

namespace selvary::desktop {

// Windows has no notices from Selvary: the tray icon is always there to
// reach its commands.
bool notify(const std::string&, const std::string&, const std::string&, std::function<void()>) { return false; }

unsigned watchNotificationService(std::function<void()>) { return 0; }

void stopWatchingNotificationService(unsigned) {}

}  // namespace selvary::desktop
