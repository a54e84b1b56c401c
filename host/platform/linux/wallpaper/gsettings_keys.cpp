/*
 * Writes string keys of a GSettings schema, checks that they were kept, and turns paths into file
 * URIs. writeKeys goes over its list twice, setting and then reading back, with a sync in between.
 * A failure in the first pass returns at once and leaves the keys before it set.
 */
#include "gsettings_keys.h"

#include <gio/gio.h>

#include <memory>

namespace selvary::wallpaper {
namespace {

struct SchemaUnref {
  void operator()(GSettingsSchema* s) const { g_settings_schema_unref(s); }
};
struct ObjectUnref {
  void operator()(gpointer o) const { g_object_unref(o); }
};
struct Free {
  void operator()(gpointer p) const { g_free(p); }
};

std::unique_ptr<GSettingsSchema, SchemaUnref> lookup(const char* schema) {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return nullptr;
  // TRUE searches the parent sources too. A schema that is not found gives a null pointer, which
  // callers test before use.
  return std::unique_ptr<GSettingsSchema, SchemaUnref>(g_settings_schema_source_lookup(source, schema, TRUE));
}

}  // namespace

bool hasKey(const char* schema, const char* key) {
  auto s = lookup(schema);
  return s && g_settings_schema_has_key(s.get(), key);
}

std::optional<std::string> writeKeys(const char* schema, const KeyValues& keys) {
  auto s = lookup(schema);
  if (!s) return std::string("the settings schema ") + schema + " is not installed";
  std::unique_ptr<GSettings, ObjectUnref> settings(g_settings_new_full(s.get(), nullptr, nullptr));
  for (const auto& [key, value] : keys) {
    if (!g_settings_schema_has_key(s.get(), key)) continue;
    // GSettings strings must be valid UTF-8, while a file path on Linux may hold other bytes.
    if (!g_utf8_validate(value.c_str(), -1, nullptr)) return std::string(schema) + " takes only UTF-8 text";
    if (!g_settings_is_writable(settings.get(), key)) return std::string(schema) + " " + key + " is locked";
    if (!g_settings_set_string(settings.get(), key, value.c_str()))
      return std::string("could not write ") + schema + " " + key;
  }
  // Writes are handled asynchronously; this waits until the pending ones are done, so they are not
  // lost if the program exits soon after.
  g_settings_sync();
  for (const auto& [key, value] : keys) {
    if (!g_settings_schema_has_key(s.get(), key)) continue;
    std::unique_ptr<gchar, Free> now(g_settings_get_string(settings.get(), key));
    if (value != now.get()) return std::string(schema) + " " + key + " did not keep the new value";
  }
  return std::nullopt;
}

std::string fileUri(const std::string& path) {
  // A relative path is taken from the working folder.
  std::unique_ptr<gchar, Free> absolute(g_canonicalize_filename(path.c_str(), nullptr));
  std::unique_ptr<gchar, Free> uri(g_filename_to_uri(absolute.get(), nullptr, nullptr));
  // A failed conversion gives null, returned as an empty string that callers test for.
  return uri ? uri.get() : "";
}

}  // namespace selvary::wallpaper
