// The window's page operations carried out by the page host.
#pragma once

#include <memory>

#include "app/render/page_host.h"
#include "app/ui/quote_window.h"

namespace selvary {

// Fills ops.pick, ops.render and ops.ask. A day's pick and the page's other
// answers wait their turn like the cycle's requests; a past day's picture
// gives way to them, and a newer one replaces one that still waits. All are
// called and answered on the UI thread. `page` must outlive the window;
// while it is empty, they answer with an empty text.
void useWindowPage(QuoteWindowOps& ops, const std::unique_ptr<PageHost>& page);

}  // namespace selvary
