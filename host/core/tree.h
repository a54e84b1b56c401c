// The served page tree, compiled into the program.
#pragma once

#include <span>
#include <string_view>

namespace selvary {

struct TreeFile {
  std::string_view name;  // path inside the tree, no leading slash: "fonts/NotoSans.woff2"
  std::string_view data;  // the file's bytes
};

// Every file of the tree, sorted by name (byte order). Lives as long as the program.
std::span<const TreeFile> embeddedTree();

}  // namespace selvary
