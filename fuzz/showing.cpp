// The state file "showing.txt", which anything running as the user can
// write: any content is read at start-up, nothing but pictures of the
// program's own name in its data folder is ever deleted, and none of those
// is left that the state file does not name. "@" in the input stands for the
// fuzzer's scratch folder, so inputs can name real files.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "check.h"
#include "core/refresh.h"

namespace {

namespace fs = std::filesystem;

constexpr std::time_t kNow = 1'766'000'000;
// The most of a state file the program reads; a longer one is not its own.
constexpr std::size_t kStateLimit = 64 * 1024;
const char kJpeg[] = "\xFF\xD8\xFF\xE0 picture";

struct Scratch {
  std::string root;
  std::string home;
  // Files the cycle must never delete, whatever the state file names.
  std::vector<std::string> keep;
};

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

constexpr const char* kScratchPrefix = "selvary-fuzz-showing-";

// libFuzzer may end without running exit handlers, so each process names its
// folder after itself and removes those of processes that are gone.
void removeStale(const fs::path& base) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(base, ec)) {
    std::string name = e.path().filename().string();
    if (name.rfind(kScratchPrefix, 0) != 0) continue;
    long pid = std::atol(name.c_str() + std::strlen(kScratchPrefix));
    if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove_all(e.path(), ec);
  }
}

// Made once and never destroyed: the handler that removes the folder at exit
// still reads it.
const Scratch& scratch() {
  static const Scratch* made = [] {
    auto* s = new Scratch;
    // Memory-backed where there is one: each run writes and syncs files.
    fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    removeStale(base);
    s->root = (base / (kScratchPrefix + std::to_string(getpid()))).string();
    fs::remove_all(s->root);
    s->home = s->root + "/home";
    fs::create_directories(s->home);
    fs::create_directories(s->root + "/other");
    s->keep = {s->root + "/victim.jpg", s->root + "/quote-1.jpg", s->root + "/other/quote-2.jpg",
               s->home + "/keep.jpg", s->home + "/quote-3.jpg.keep", s->home + "/quote-.jpg"};
    for (const std::string& k : s->keep) writeFile(k, "keep");
    std::atexit([] { fs::remove_all(scratch().root); });
    return s;
  }();
  return *made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Scratch& s = scratch();
  std::string text;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '@') text += s.root;
    else text += static_cast<char>(data[i]);
  }
  // The program's own previous picture, which the next one replaces.
  const std::string own = s.home + "/quote-1765000000.jpg";
  writeFile(own, kJpeg);
  writeFile(s.home + "/showing.txt", text);

  selvary::CycleOps ops;
  ops.home = [&] { return s.home; };
  ops.now = [] { return kNow; };
  ops.screen = [] { return selvary::Screen{1920, 1080}; };
  ops.setWallpaper = [](const std::string&) { return selvary::Applied{}; };
  ops.render = [](int w, int h, const std::string& date, std::function<void(const selvary::RenderResult&)> done) {
    selvary::RenderResult r;
    r.key = selvary::renderKey(date, w, h);
    r.jpeg = kJpeg;
    done(r);
  };
  selvary::Cycle cycle(ops);
  cycle.restore();
  selvary::CycleState restored = cycle.state();

  // What was read: the first line is the key, the rest (trimmed) the picture.
  std::size_t lf = text.find('\n');
  if (lf == std::string::npos || text.size() > kStateLimit) {
    FUZZ_CHECK(restored.lastKey.empty() && restored.lastFile.empty(), "state read from a file without a line");
  } else {
    FUZZ_CHECK(restored.lastKey == text.substr(0, lf), "key is not the first line");
    FUZZ_CHECK(text.substr(lf + 1).find(restored.lastFile) != std::string::npos, "picture path not from the file");
  }

  cycle.check(false);
  selvary::CycleState after = cycle.state();
  const std::string picture = s.home + "/quote-" + std::to_string(kNow) + ".jpg";
  FUZZ_CHECK(after.lastFile == picture || restored.lastKey == after.lastKey, "no picture applied for a new key");

  for (const std::string& k : s.keep) FUZZ_CHECK(fs::exists(k), "a file the program did not write was deleted");
  std::ifstream in(s.home + "/showing.txt", std::ios::binary);
  std::stringstream state;
  state << in.rdbuf();
  std::optional<selvary::Showing> now = selvary::readShowing(state.str());
  std::vector<std::string> named;
  if (now) {
    named = now->files;
    if (now->shown) named.insert(named.end(), now->shown->begin(), now->shown->end());
  }
  static const std::regex ownName(R"(quote-\d+(-\d+)?\.jpg(\.part)?)");
  for (const auto& e : fs::directory_iterator(s.home)) {
    std::string name = e.path().filename().string();
    if (!std::regex_match(name, ownName)) continue;
    bool isNamed = false;
    for (const std::string& n : named) isNamed = isNamed || fs::path(n).filename() == name;
    FUZZ_CHECK(isNamed, "a picture of the program's that nothing names was left");
  }

  // The next run starts from a clean folder.
  fs::remove(picture);
  fs::remove(own);
  fs::remove(s.home + "/showing.txt");
  return 0;
}
