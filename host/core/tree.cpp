#include "core/tree.h"

#include <cstddef>
#include <vector>

// Written by the embedding step (tools/embed/embed.py): one entry per file of
// the tree, sorted by name.
namespace {
struct RawEntry {
  const char* name;
  std::size_t nameSize;
  const char* data;
  std::size_t size;
};
}  // namespace

extern "C" {
extern const std::size_t selvary_tree_count;
extern const RawEntry selvary_tree_table[];
}

namespace selvary {

std::span<const TreeFile> embeddedTree() {
  static const std::vector<TreeFile> files = [] {
    std::vector<TreeFile> out;
    out.reserve(selvary_tree_count);
    for (std::size_t i = 0; i < selvary_tree_count; ++i) {
      const RawEntry& e = selvary_tree_table[i];
      out.push_back({{e.name, e.nameSize}, {e.data, e.size}});
    }
    return out;
  }();
  return files;
}

}  // namespace selvary
