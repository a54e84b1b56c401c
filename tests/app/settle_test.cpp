// Installation: where the program counts as installed, and what settle does
// in each case.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/settle.h"

namespace selvary {
namespace {

TEST(SamePath, CleansAndIgnoresCase) {
  const std::string installed = "/home/ana/.local/share/Venrald Selvary/selvary";
  struct Case {
    std::string other;
    bool same;
  } cases[] = {
      {installed, true},
      {"/HOME/ANA/.LOCAL/SHARE/VENRALD SELVARY/SELVARY", true},
      {"/home/ana//.local/share/Venrald Selvary//selvary", true},
      {"/home/ana/./.local/share/tmp/../Venrald Selvary/selvary/", true},
      {"/home/ana/.local/share/Venrald Selvary/selvary-old", false},
      {"/home/ana/.local/share/Venrald Selvary", false},
      {"/home/bob/.local/share/Venrald Selvary/selvary", false},
      {"home/ana/.local/share/Venrald Selvary/selvary", false},  // relative is another place
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(samePath(installed, c.other), c.same) << c.other;
  }
}

TEST(SamePath, FoldsLettersBeyondAscii) {
  EXPECT_TRUE(samePath("/data/ÄRZTE/Σοφία", "/data/ärzte/σοφία"));
  EXPECT_TRUE(samePath("/data/ΟΔΟΣ", "/data/οδος"));  // final sigma folds with the others
  EXPECT_FALSE(samePath("/data/a\xff", "/data/a\xfe"));  // bytes that are no UTF-8 stay distinct
}

TEST(CleanPath, Rules) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"/a/b/../c", "/a/c"}, {"/../a", "/a"},   {"a/../../b", "../b"}, {"//a///b/", "/a/b"},
      {"./a/./b", "a/b"},    {"", "."},         {"/", "/"},            {"a/..", "."},
  };
  for (const Case& c : cases) EXPECT_EQ(cleanPath(c.in), c.out) << c.in;
}

// Records what settle asked of the system.
struct FakeSystem {
  std::string running;
  std::string home = "/home/ana/.local/share/Venrald Selvary";
  bool copyWorks = true;
  std::set<std::string> files;
  std::vector<std::string> copies, starts, autostarts;

  SettleOps ops() {
    SettleOps o;
    o.executable = [this] { return running; };
    o.home = [this] { return home; };
    o.copy = [this](const std::string& from, const std::string& to) {
      copies.push_back(from + " -> " + to);
      if (copyWorks) files.insert(to);
    };
    o.exists = [this](const std::string& p) { return files.count(p) > 0; };
    o.start = [this](const std::string& p) { starts.push_back(p); };
    o.registerAutostart = [this](const std::string& p) { autostarts.push_back(p); };
    return o;
  }
};

TEST(Settle, InstalledCopyGoesOnAndRegistersItself) {
  FakeSystem sys;
  sys.running = "/HOME/ana/.local/share/venrald selvary//selvary";
  EXPECT_TRUE(settle(sys.ops()));
  EXPECT_TRUE(sys.copies.empty());
  EXPECT_TRUE(sys.starts.empty());
  // The entry names the installed path as settle builds it, not the spelling it ran under.
  EXPECT_EQ(sys.autostarts, std::vector<std::string>{sys.home + "/selvary"});
}

TEST(Settle, FirstStartElsewhereInstallsStartsTheCopyAndEnds) {
  FakeSystem sys;
  sys.running = "/home/ana/Downloads/selvary";
  EXPECT_FALSE(settle(sys.ops()));
  EXPECT_EQ(sys.copies, std::vector<std::string>{"/home/ana/Downloads/selvary -> " + sys.home + "/selvary"});
  EXPECT_EQ(sys.starts, std::vector<std::string>{sys.home + "/selvary"});
  EXPECT_TRUE(sys.autostarts.empty());  // the copy registers itself when it runs
}

TEST(Settle, CopyFailsOverAnExistingInstall) {
  // The installed copy is running and cannot be replaced: it is started
  // anyway, and ends at the instance lock.
  FakeSystem sys;
  sys.running = "/tmp/selvary";
  sys.copyWorks = false;
  sys.files.insert(sys.home + "/selvary");
  EXPECT_FALSE(settle(sys.ops()));
  EXPECT_EQ(sys.starts, std::vector<std::string>{sys.home + "/selvary"});
}

TEST(Settle, NoInstallPossibleRunsFromWhereItIs) {
  FakeSystem sys;
  sys.running = "/media/ana/stick/selvary";
  sys.copyWorks = false;
  EXPECT_TRUE(settle(sys.ops()));
  EXPECT_TRUE(sys.starts.empty());
  EXPECT_EQ(sys.autostarts, std::vector<std::string>{"/media/ana/stick/selvary"});
}

TEST(Settle, UnknownOwnPathCopiesNothing) {
  FakeSystem sys;
  sys.running = "";
  EXPECT_TRUE(settle(sys.ops()));
  EXPECT_TRUE(sys.copies.empty());
  EXPECT_TRUE(sys.autostarts.empty());
}

}  // namespace
}  // namespace selvary
