// Files that every start confirms (the autostart entry, the icon pictures).
#pragma once

#include <string>
#include <string_view>

namespace selvary {

// Makes the missing folders and writes `bytes` to `path` unless the file holds
// them already, so a start that changes nothing writes nothing. The file is
// written beside and renamed, so a reader never sees half of it. Failures are
// ignored.
void writeIfChanged(const std::string& path, std::string_view bytes);

}  // namespace selvary
