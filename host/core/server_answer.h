// The content server's answer to one request, apart from its socket and
// threads: the part that reads what a client sends, so it can also be driven
// in-process (the fuzzer hands it requests without a network).
#pragma once

#include <httplib.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/tree.h"

namespace selvary {

class TreeAnswers {
 public:
  // The tree must outlive this object.
  explicit TreeAnswers(std::span<const TreeFile> tree);

  // A file, a byte range of it or several (multipart/byteranges), a redirect
  // to the folder form of a path, or 404. Whatever the method.
  void answer(const httplib::Request& req, httplib::Response& res) const;

 private:
  const TreeFile* find(std::string_view name) const;
  bool isFolder(std::string_view name) const;
  void sendFile(const TreeFile& file, const httplib::Request& req, httplib::Response& res) const;

  std::vector<TreeFile> tree_;
  // Separates the parts of a multi-range answer; random, so no file's bytes
  // can be made to contain it.
  std::string boundary_;
};

}  // namespace selvary
