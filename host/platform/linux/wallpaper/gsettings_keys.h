// Writing a few string keys of one GSettings schema and reading them back.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace selvary::wallpaper {

using KeyValues = std::vector<std::pair<const char*, std::string>>;

// Whether the schema is installed and has the key. GSettings aborts the
// process when asked for a schema or a key that is not installed, so every
// key is looked up before it is touched.
bool hasKey(const char* schema, const char* key);

// Sets each key that the schema has (keys it lacks are skipped, so a key that
// only newer versions have can be listed), then reads each back. Nothing when
// every written key holds its value; otherwise why not.
std::optional<std::string> writeKeys(const char* schema, const KeyValues& keys);

// The file URI of a path, percent-encoded; empty when it cannot be made.
std::string fileUri(const std::string& path);

}  // namespace selvary::wallpaper
