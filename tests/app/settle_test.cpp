// Installation: what settle does in each case, with a fake file system in
// which a path may lead to the same file as another (links on the way).
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/settle.h"

namespace selvary {
namespace {

// Records what settle asked of the system.
struct FakeSystem {
  std::string running;
  std::string home = "/home/ana/.local/share/Venrald Selvary";
  bool copyWorks = true;
  bool startWorks = true;
  bool relaunched = false;
  std::set<std::string> files;
  // Other spellings of a file's path: link -> the path it leads to.
  std::map<std::string, std::string> links;
  std::vector<std::string> copies, starts, autostarts, logged;

  std::string real(const std::string& p) const {
    auto it = links.find(p);
    return it == links.end() ? p : it->second;
  }
  std::string installed() const { return home + "/selvary"; }

  SettleOps ops() {
    SettleOps o;
    o.executable = [this] { return running; };
    o.home = [this] { return home; };
    o.sameFile = [this](const std::string& a, const std::string& b) {
      return files.count(real(a)) > 0 && real(a) == real(b);
    };
    o.copy = [this](const std::string& from, const std::string& to) {
      copies.push_back(from + " -> " + to);
      if (copyWorks) files.insert(real(to));
    };
    o.exists = [this](const std::string& p) { return files.count(real(p)) > 0; };
    o.start = [this](const std::string& p) {
      starts.push_back(p);
      return startWorks;
    };
    o.takeRelaunchGuard = [this] {
      bool was = relaunched;
      relaunched = false;
      return was;
    };
    o.registerAutostart = [this](const std::string& p) { autostarts.push_back(p); };
    o.log = [this](const std::string& t) { logged.push_back(t); };
    return o;
  }
};

TEST(Settle, InstalledCopyGoesOnAndRegistersItself) {
  // The data folder's path as the environment spells it, and as
  // /proc/self/exe gives it with every link resolved.
  struct Case {
    const char* what;
    std::string running;
    bool relaunched;
  } cases[] = {
      {"same spelling", "/home/ana/.local/share/Venrald Selvary/selvary", false},
      {"home on another disk, linked back", "/mnt/disk2/ana/.local/share/Venrald Selvary/selvary", false},
      {"started by settle through a link", "/mnt/disk2/ana/.local/share/Venrald Selvary/selvary", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSystem sys;
    sys.files.insert(c.running);
    sys.links[sys.installed()] = c.running;
    sys.running = c.running;
    sys.relaunched = c.relaunched;
    EXPECT_TRUE(settle(sys.ops()));
    EXPECT_TRUE(sys.copies.empty());
    EXPECT_TRUE(sys.starts.empty());
    // The entry names the installed path as settle builds it, not the spelling it ran under.
    EXPECT_EQ(sys.autostarts, std::vector<std::string>{sys.installed()});
    EXPECT_FALSE(sys.relaunched) << "the guard must be cleared for what this process starts";
    EXPECT_TRUE(sys.logged.empty());
  }
}

TEST(Settle, FirstStartElsewhereInstallsStartsTheCopyAndEnds) {
  FakeSystem sys;
  sys.running = "/home/ana/Downloads/selvary";
  sys.files.insert(sys.running);
  EXPECT_FALSE(settle(sys.ops()));
  EXPECT_EQ(sys.copies, std::vector<std::string>{"/home/ana/Downloads/selvary -> " + sys.installed()});
  EXPECT_EQ(sys.starts, std::vector<std::string>{sys.installed()});
  EXPECT_TRUE(sys.autostarts.empty());  // the copy registers itself when it runs
}

TEST(Settle, CopyFailsOverAnExistingInstall) {
  // The installed copy is running and cannot be replaced: it is started
  // anyway, and ends at the claim of the application ID on the session bus.
  FakeSystem sys;
  sys.running = "/tmp/selvary";
  sys.copyWorks = false;
  sys.files.insert(sys.installed());
  EXPECT_FALSE(settle(sys.ops()));
  EXPECT_EQ(sys.starts, std::vector<std::string>{sys.installed()});
}

TEST(Settle, RunsFromWhereItIsWhenTheInstalledCopyCannotRun) {
  struct Case {
    const char* what;
    bool copyWorks, startWorks;
    size_t starts;
    bool logged;
  } cases[] = {
      {"nothing can be copied", false, true, 0, false},
      {"the data folder is mounted noexec", true, false, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSystem sys;
    sys.running = "/media/ana/stick/selvary";
    sys.copyWorks = c.copyWorks;
    sys.startWorks = c.startWorks;
    EXPECT_TRUE(settle(sys.ops()));
    EXPECT_EQ(sys.starts.size(), c.starts);
    EXPECT_EQ(sys.autostarts, std::vector<std::string>{"/media/ana/stick/selvary"});
    EXPECT_EQ(sys.logged.size(), c.logged ? 1u : 0u);
  }
}

// A copy started by settle that does not find itself installed (the check
// can fail in ways nobody foresaw) runs where it is: before the guard, each
// such copy started the next, for ever.
TEST(Settle, CopyStartedBySettleNeverStartsAnother) {
  FakeSystem sys;
  sys.running = "/somewhere/else/selvary";
  sys.files = {sys.running, sys.installed()};
  sys.relaunched = true;
  EXPECT_TRUE(settle(sys.ops()));
  EXPECT_TRUE(sys.starts.empty());
  EXPECT_TRUE(sys.copies.empty());
  EXPECT_EQ(sys.autostarts, std::vector<std::string>{sys.installed()});
  EXPECT_EQ(sys.logged.size(), 1u);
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
