// The path handed to sway for a picture of any name. sway substitutes its
// variables, inserts backslashes between spaces and expands the argument of
// "bg" as a shell word; only a path of plain characters passes all three
// unchanged. For a picture named by the input, the path given must be such a
// path and must lead to that very file.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "check.h"
#include "platform/linux/wallpaper/sway_path.h"

namespace {

constexpr std::size_t kMaxName = 255;

bool plain(const std::string& path) {
  for (char c : path) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
              c == '_' || c == '/' || c == '-';
    if (!ok) return false;
  }
  return !path.empty();
}

// A scratch folder for the pictures and a private runtime folder, made once.
const std::string& scratch() {
  static const std::string folder = [] {
    std::string tmpl = "/tmp/selvary-fuzz-sway-XXXXXX";
    if (!mkdtemp(tmpl.data())) std::abort();
    std::string runtime = tmpl + "/runtime";
    std::string pictures = tmpl + "/pictures";
    if (mkdir(runtime.c_str(), 0700) != 0 || mkdir(pictures.c_str(), 0700) != 0) std::abort();
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    return pictures;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string name(reinterpret_cast<const char*>(data), size);
  // One file name: no slash, no NUL, not "." or "..", not too long.
  if (name.empty() || name.size() > kMaxName || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos || name == "." || name == "..")
    return 0;
  std::string file = scratch() + "/" + name;
  FILE* f = std::fopen(file.c_str(), "w");
  FUZZ_CHECK(f != nullptr, "the picture could not be made");
  std::fclose(f);

  std::string why;
  std::string given = selvary::wallpaper::swaySafePath(file, why);
  FUZZ_CHECK(!given.empty(), "no path for sway in a private runtime folder");
  FUZZ_CHECK(plain(given), "the path given to sway has characters its parser changes");
  struct stat a {}, b {};
  FUZZ_CHECK(stat(file.c_str(), &a) == 0 && stat(given.c_str(), &b) == 0, "the path given leads nowhere");
  FUZZ_CHECK(a.st_dev == b.st_dev && a.st_ino == b.st_ino, "the path given leads to another file");
  unlink(file.c_str());
  return 0;
}
