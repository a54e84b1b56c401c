// Feeds the refresh cycle, over a real data folder, one good picture and then
// each answer given on the command line as a data URL (read as the page host
// reads the page's answers), and prints for each
// whether the last good picture and state stayed. Used by test_cycle.py.
//
// usage: robust-cycle FOLDER URL...
// Prints one JSON object per answer: {"kept": bool, "state": bool, "file": bool}
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "core/refresh.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string("<missing>");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: robust-cycle FOLDER URL...\n");
    return 2;
  }
  std::string folder = argv[1];
  std::time_t clock = 1796083200;  // 2026-12-01 00:00 UTC
  // The page's answer to the render under way, as the page host reads it.
  std::string answerKey, answerUrl;
  selvary::CycleOps ops;
  ops.render = [&](int width, int height, const std::string& date,
                   std::function<void(const selvary::RenderResult&)> finished) {
    finished(selvary::readAnswer(selvary::renderKey(date, width, height), answerKey, answerUrl, "link"));
  };
  ops.setWallpaper = [](const std::string&) { return selvary::Applied{}; };
  ops.screen = [] { return selvary::Screen{1920, 1080}; };
  ops.now = [&clock] { return clock; };
  ops.home = [folder] {
    mkdir(folder.c_str(), 0755);
    return folder;
  };
  // "\xff\xd8\xff\xe0" and a little more: the start of a JPEG file.
  const std::string good = "data:image/jpeg;base64,/9j/4AAQSkZJRgABAQAAAQABAAD/2Q==";
  for (int i = 2; i < argc; ++i) {
    selvary::Cycle cycle(ops);
    answerKey = "2026-12-01|1920x1080";
    answerUrl = good;
    cycle.check(true);
    selvary::CycleState before = cycle.state();
    std::string picture = slurp(before.lastFile), state = slurp(folder + "/showing.txt");
    ++clock;
    answerUrl = argv[i];
    cycle.check(true);
    selvary::CycleState after = cycle.state();
    bool stateKept = after.lastKey == before.lastKey && after.lastFile == before.lastFile &&
                     slurp(folder + "/showing.txt") == state;
    bool fileKept = slurp(before.lastFile) == picture;
    std::printf("{\"kept\": %s, \"state\": %s, \"file\": %s}\n", stateKept && fileKept ? "true" : "false",
                stateKept ? "true" : "false", fileKept ? "true" : "false");
    ++clock;
  }
  return 0;
}
