#include <glib.h>

#include "platform/open_link.h"

namespace selvary::desktop {

void openLink(const std::string& link) {
  // Only web addresses: anything else (a file, another scheme, a text that a
  // handler could read as an option) is not opened.
  if (!g_str_has_prefix(link.c_str(), "https://") && !g_str_has_prefix(link.c_str(), "http://")) return;
  GUri* uri = g_uri_parse(link.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return;
  g_uri_unref(uri);
  const char* argv[] = {"xdg-open", link.c_str(), nullptr};
  // Without G_SPAWN_DO_NOT_REAP_CHILD the child is started detached and reaped
  // by GLib; the call returns at once.
  g_spawn_async(nullptr, const_cast<char**>(argv), nullptr,
                static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                         G_SPAWN_STDERR_TO_DEV_NULL),
                nullptr, nullptr, nullptr, nullptr);
}

}  // namespace selvary::desktop
