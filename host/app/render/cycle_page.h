// The refresh cycle's page operations carried out by the page host.
#pragma once

#include <memory>

#include "app/render/page_host.h"
#include "core/refresh.h"

namespace selvary {

// Fills ops.render and ops.link. The cycle calls them from its own threads;
// they reach the page host on the UI thread, where the cycle's renders wait
// in order, and its answers go to a thread of their own: the cycle writes and
// applies a picture on the answering thread, and the wallpaper setter waits
// for the UI thread. Every request is answered once, at the latest when the
// page host's time limit passes. `page` is read on the UI thread and must
// outlive the cycle; while it is empty, a render fails and a link is empty.
void usePage(CycleOps& ops, const std::unique_ptr<PageHost>& page);

}  // namespace selvary
