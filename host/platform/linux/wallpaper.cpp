#include "platform/linux/wallpaper.h"

#include <gio/gio.h>

namespace selvary {

namespace {

template <typename T, void (*Free)(T*)>
struct Owned {
  T* p;
  ~Owned() {
    if (p) Free(p);
  }
};

void unrefObject(GSettings* s) { g_object_unref(s); }
void freeText(gchar* t) { g_free(t); }

}  // namespace

void setWallpaper(const std::string& path) {
  using namespace gnome;
  // Looked up first: GSettings aborts the process when asked for a schema or a
  // key that is not installed, and the setter must never bring the host down.
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return;
  Owned<GSettingsSchema, g_settings_schema_unref> schema{
      g_settings_schema_source_lookup(source, kBackgroundSchema, TRUE)};
  if (!schema.p || !g_settings_schema_has_key(schema.p, kUriKey)) return;

  // The URI needs an absolute path; a relative one is taken from the working folder.
  Owned<gchar, freeText> absolute{g_canonicalize_filename(path.c_str(), nullptr)};
  Owned<gchar, freeText> uri{g_filename_to_uri(absolute.p, nullptr, nullptr)};
  if (!uri.p) return;

  Owned<GSettings, unrefObject> settings{g_settings_new_full(schema.p, nullptr, nullptr)};
  // The fill mode first, so the desktop shows the new picture with it at once.
  if (g_settings_schema_has_key(schema.p, kOptionsKey)) {
    g_settings_set_string(settings.p, kOptionsKey, kFillOption);
  }
  g_settings_set_string(settings.p, kUriKey, uri.p);
  if (g_settings_schema_has_key(schema.p, kDarkUriKey)) {
    g_settings_set_string(settings.p, kDarkUriKey, uri.p);
  }
  g_settings_sync();
}

}  // namespace selvary
