// The tree compiled into the program against the folder it was made from:
// the same names, and every file fetched from the running server equal to the
// file on disk byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "core/server.h"
#include "core/tree.h"
#include "http_client.h"
#include "../missing.h"

namespace fs = std::filesystem;
using namespace selvary;

namespace {

// Compares two lists of names, one walked from kSource and one read from embeddedTree(), then lets
// the disk's list drive requests to a ContentServer. Since the requests follow the disk, an extra
// embedded entry shows up only in the first test. The photo test samples a query route against the
// same folder. Each test that fetches starts its own server, so none relies on another having run.
const fs::path kSource = SELVARY_WEB_TREE;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::set<std::string> filesOnDisk() {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(kSource)) {
    if (e.is_regular_file()) names.insert(fs::relative(e.path(), kSource).generic_string());
  }
  return names;
}

// Percent-encodes everything but unreserved characters and "/".
std::string urlPath(std::string_view name) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "/";
  // Unsigned, so a byte above 0x7F stays positive for isalnum and for the hex index: 0xC3 gives 12
  // and 3, written %C3.
  for (unsigned char c : name) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

TEST(EmbeddedTree, HoldsExactlyTheFilesOfTheSourceFolderInNameOrder) {
  ASSERT_TRUE(fs::exists(kSource / "index.html")) << kSource << " is not an assembled page tree";
  std::span<const TreeFile> tree = embeddedTree();
  std::set<std::string> embedded;
  for (const TreeFile& f : tree) embedded.insert(std::string(f.name));
  EXPECT_EQ(embedded, filesOnDisk());
  EXPECT_EQ(embedded.size(), tree.size()) << "a name appears twice";
  // Equal neighbours still count as sorted here, which is why the size comparison above has to
  // catch duplicates.
  EXPECT_TRUE(std::is_sorted(tree.begin(), tree.end(),
                             [](const TreeFile& a, const TreeFile& b) { return a.name < b.name; }));
}

TEST(EmbeddedTree, EveryFileServedEqualsTheFileOnDisk) {
  ContentServer server;
  std::optional<std::string> err = server.start();
  ASSERT_FALSE(err) << *err;
  std::size_t checked = 0;
  for (const std::string& name : filesOnDisk()) {
    SCOPED_TRACE(name);
    // "index.html" holds only unreserved characters, so it is still ten characters long after
    // encoding and can be cut off below: "/docs/index.html" becomes "/docs/", and the top one
    // becomes "/".
    std::string target = urlPath(name);
    // A folder's index.html is served at the folder (the name itself redirects).
    if (name == "index.html" || name.ends_with("/index.html")) target.resize(target.size() - 10);
    test::Reply r = test::get(server.port(), target);
    ASSERT_EQ(r.status, 200);
    // Compared inside EXPECT_TRUE so that a mismatch does not print two whole files.
    EXPECT_TRUE(r.body == readFile(kSource / name)) << "served bytes differ from the file";
    ++checked;
  }
  // An empty folder would otherwise pass without a single request.
  EXPECT_GT(checked, 0u);
}

TEST(EmbeddedTree, PhotographRouteServesThePhotoFiles) {
  if (!fs::is_directory(kSource / "photos")) SKIP_UNLESS_CI("the tree has no photos yet");
  ContentServer server;
  ASSERT_FALSE(server.start());
  int served = 0;
  for (const auto& e : fs::directory_iterator(kSource / "photos")) {
    std::string n = e.path().stem().string();
    if (e.path().extension() != ".jpg") continue;
    SCOPED_TRACE(n);
    test::Reply r = test::get(server.port(), "/api/lectures/calendar?photo=" + n + "&q=print");
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.header("content-type"), "image/jpeg");
    EXPECT_TRUE(r.body == readFile(e.path()));
    if (++served == 20) break;
  }
}

}  // namespace
