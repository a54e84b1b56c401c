// The window's page operations carried out by the page host.
#pragma once

#include <memory>

#include "app/render/page_host.h"
#include "app/ui/quote_window.h"

namespace selvary {

// Fills ops.pick and ops.render. A day's pick waits its turn like the
// cycle's requests; a past day's picture gives way to them, and a newer one
// replaces one that still waits. Both are called and answered on the UI
// thread. `page` must outlive the window; while it is empty, both answer
// with an empty text.
void useWindowPage(QuoteWindowOps& ops, const std::unique_ptr<PageHost>& page);

}  // namespace selvary
