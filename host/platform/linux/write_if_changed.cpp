/*
 * Reads the file back whole through GLib and compares it, length included, before deciding to
 * write.
 */
#include "platform/linux/write_if_changed.h"

#include <glib.h>
#include <glib/gstdio.h>

namespace selvary {

void writeIfChanged(const std::string& path, std::string_view bytes) {
  gchar* have = nullptr;
  gsize len = 0;
  // A missing or unreadable file counts as different and goes on to the write.
  if (g_file_get_contents(path.c_str(), &have, &len, nullptr)) {
    bool same = std::string_view(have, len) == bytes;
    g_free(have);
    if (same) return;
  }
  gchar* parent = g_path_get_dirname(path.c_str());
  g_mkdir_with_parents(parent, 0755);
  g_free(parent);
  g_file_set_contents(path.c_str(), bytes.data(), static_cast<gssize>(bytes.size()), nullptr);
}

}  // namespace selvary
