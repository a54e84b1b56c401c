// The state file "showing.txt", which anything running as the user can
// write: any content is read at start-up as the state format reads it,
// nothing but pictures of the program's own name in its data folder is ever
// deleted, and none of those is left that the state file does not name, of
// a set of several pictures neither. "@" in the input stands for the
// fuzzer's scratch folder, so inputs can name real files.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "check.h"
#include "core/layout.h"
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
  // The program's own earlier set of three pictures, which go unless the
  // state names them.
  std::vector<std::string> own;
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
    s->own = {s->home + "/quote-1765000000.jpg", s->home + "/quote-1765000000-1.jpg",
              s->home + "/quote-1765000000-2.jpg"};
    std::atexit([] { fs::remove_all(scratch().root); });
    return s;
  }();
  return *made;
}

// A line of the text after the key's, between line feeds and trimmed of white
// space, that equals `item`: the format invents no path.
bool isLineOf(const std::string& text, const std::string& item) {
  std::size_t at = text.find('\n');
  if (at == std::string::npos) return false;
  while ((at = text.find(item, at)) != std::string::npos) {
    std::size_t begin = text.rfind('\n', at), end = at + item.size();
    begin = begin == std::string::npos ? 0 : begin + 1;
    bool before = text.find_first_not_of(" \t\v\f\r", begin) >= at;
    std::size_t next = text.find_first_not_of(" \t\v\f\r", end);
    if (before && (next == std::string::npos || text[next] == '\n')) return true;
    ++at;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Scratch& s = scratch();
  std::string text;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '@') text += s.root;
    else text += static_cast<char>(data[i]);
  }
  for (const std::string& o : s.own) writeFile(o, kJpeg);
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

  // What was read is what the state format makes of the text, every picture
  // of a set, and the format takes the key and the pictures from the text's
  // own lines.
  std::optional<selvary::Showing> read =
      text.size() > kStateLimit ? std::nullopt : selvary::readShowing(text);
  FUZZ_CHECK(restored.lastKey == (read ? read->key : ""), "key is not the state's");
  FUZZ_CHECK(restored.lastFiles == (read ? read->files : std::vector<std::string>{}), "pictures are not the state's");
  if (read) {
    FUZZ_CHECK(text.compare(0, read->key.size() + 1, read->key + "\n") == 0, "key is not the first line");
    for (const std::string& f : read->files) FUZZ_CHECK(isLineOf(text, f), "picture path not a line of the file");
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
  for (const std::string& o : s.own) fs::remove(o);
  fs::remove(s.home + "/showing.txt");
  return 0;
}
