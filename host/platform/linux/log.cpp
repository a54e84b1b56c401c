/*
 * Passes fault texts to GLib's structured log as warnings, percent signs kept literal.
 */
#include "platform/log.h"

#include <glib.h>

namespace selvary {

void logFault(const std::string& text) {
  g_log_structured(kLogDomain, G_LOG_LEVEL_WARNING, "MESSAGE", "%s", text.c_str());
}

}  // namespace selvary
