// The refresh cycle's page operations carried out by the page host.
#pragma once

#include <memory>

#include "app/render/page_host.h"
#include "core/refresh.h"

namespace selvary {

// Fills ops.render, ops.link and ops.reloadPage. The cycle calls them from
// its own threads; they reach the page host on the UI thread, and its answers
// go to a thread of their own: the cycle applies a picture holding its lock,
// and the wallpaper setter waits for the UI thread. `page` is read on the UI
// thread and must outlive the cycle; while it is empty, a render fails.
void usePage(CycleOps& ops, const std::unique_ptr<PageHost>& page);

}  // namespace selvary
