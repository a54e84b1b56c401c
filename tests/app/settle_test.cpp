// Installation: what settle does in each case, with a fake file system in
// which a path may lead to the same file as another (links on the way).
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/install/settle.h"
#include "platform/files.h"
#include "platform/installed.h"

namespace selvary {
namespace {

// Records what settle asked of the system.
struct FakeSystem {
  std::string running;
  std::string home = "/home/ana/.local/share/Venrald Selvary";
  bool copyWorks = true;
  bool startWorks = true;
  bool relaunched = false;
  // Someone else puts another file at the installed name between the copy
  // and the start.
  bool swappedAfterCopy = false;
  std::string homeDistrust;
  // Places (files) that may not be named for autostart, and why.
  std::map<std::string, std::string> unsafePlaces;
  std::set<std::string> files;
  std::map<std::string, unsigned long long> inodes;
  // Other spellings of a file's path: link -> the path it leads to.
  std::map<std::string, std::string> links;
  std::vector<std::string> copies, starts, autostarts, logged, notices;
  // Times what an earlier start registered was taken away.
  int removals = 0;

  std::string real(const std::string& p) const {
    auto it = links.find(p);
    return it == links.end() ? p : it->second;
  }
  std::string installed() const { return desktop::joinPath(home, desktop::kInstalledName); }

  SettleOps ops() {
    SettleOps o;
    o.executable = [this] { return running; };
    o.home = [this] { return home; };
    o.folderDistrust = [this](const std::string& f) { return f == home ? homeDistrust : "checked the wrong folder"; };
    o.pathDistrust = [this](const std::string& f) {
      auto it = unsafePlaces.find(f);
      return it == unsafePlaces.end() ? std::string() : it->second;
    };
    o.sameFile = [this](const std::string& a, const std::string& b) {
      return files.count(real(a)) > 0 && real(a) == real(b);
    };
    o.copy = [this](const std::string& from, const std::string& to) -> std::optional<desktop::FileId> {
      copies.push_back(from + " -> " + to);
      if (!copyWorks) return std::nullopt;
      files.insert(real(to));
      inodes[real(to)] = 100 + copies.size();
      if (swappedAfterCopy) return desktop::FileId{1, 999};
      return desktop::FileId{1, inodes[real(to)]};
    };
    o.fileAt = [this](const std::string& p) -> std::optional<desktop::FileId> {
      if (!files.count(real(p))) return std::nullopt;
      return desktop::FileId{1, inodes[real(p)]};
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
    o.removeAutostart = [this] { ++removals; };
    o.log = [this](const std::string& t) { logged.push_back(t); };
    o.notice = [this](const std::string& t) { notices.push_back(t); };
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
      {"same spelling", FakeSystem().installed(), false},
      {"home on another disk, linked back",
       desktop::joinPath("/mnt/disk2/ana/.local/share/Venrald Selvary", desktop::kInstalledName), false},
      {"started by settle through a link",
       desktop::joinPath("/mnt/disk2/ana/.local/share/Venrald Selvary", desktop::kInstalledName), true},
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
    EXPECT_EQ(sys.removals, 0);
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

TEST(Settle, StartsOnlyTheFileItJustWrote) {
  const std::string running = "/home/ana/Downloads/selvary";
  FakeSystem home;
  struct Case {
    const char* what;
    bool copyWorks, swapped;
    std::string registered;
  } cases[] = {
      // The installed copy runs and cannot be replaced: this start goes on
      // and ends at the claim of the application ID on the session bus. The
      // copy in the user's own folder stays the one that autostarts.
      {"the copy failed over an existing install", false, false, home.installed()},
      // Not the file written: not named for autostart either.
      {"another file took the name after the copy", true, true, running},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSystem sys;
    sys.running = running;
    sys.files = {sys.running, sys.installed()};
    sys.copyWorks = c.copyWorks;
    sys.swappedAfterCopy = c.swapped;
    EXPECT_TRUE(settle(sys.ops()));
    EXPECT_TRUE(sys.starts.empty());
    EXPECT_EQ(sys.logged.size(), 1u);
    EXPECT_EQ(sys.autostarts, std::vector<std::string>{c.registered});
  }
}

TEST(Settle, DataFolderNotTheUsersAloneIsNeitherUsedNorRegistered) {
  for (bool relaunched : {false, true}) {
    SCOPED_TRACE(relaunched ? "started by settle" : "first start");
    FakeSystem sys;
    sys.homeDistrust = "belongs to another user (uid 65534)";
    sys.running = "/home/ana/Downloads/selvary";
    sys.relaunched = relaunched;
    sys.files = {sys.running, sys.installed()};  // a file planted there
    EXPECT_TRUE(settle(sys.ops()));
    EXPECT_TRUE(sys.copies.empty());
    EXPECT_TRUE(sys.starts.empty());
    EXPECT_TRUE(sys.autostarts.empty());
    // An entry an earlier start wrote would name the planted file.
    EXPECT_EQ(sys.removals, 1);
    ASSERT_EQ(sys.notices.size(), 1u);
    EXPECT_NE(sys.notices[0].find(sys.homeDistrust), std::string::npos) << sys.notices[0];
    EXPECT_EQ(sys.logged, sys.notices);
  }
}

TEST(Settle, RunningPlaceIsRegisteredOnlyWhereNoOneElseMayReplaceIt) {
  // The copy cannot be started (noexec), so the program runs where it is.
  struct Case {
    const char* what;
    std::string running;
    bool safe;
  } cases[] = {
      {"the user's own folder", "/home/ana/bin/selvary", true},
      {"a sticky shared folder", "/tmp/selvary", false},
      {"below a folder every user may write", "/srv/drop/ana/selvary", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSystem sys;
    sys.running = c.running;
    sys.startWorks = false;
    if (!c.safe) sys.unsafePlaces[c.running] = "it is unsafe";
    EXPECT_TRUE(settle(sys.ops()));
    EXPECT_EQ(sys.autostarts, c.safe ? std::vector<std::string>{c.running} : std::vector<std::string>{});
    EXPECT_EQ(sys.removals, c.safe ? 0 : 1);
    EXPECT_EQ(sys.notices.size(), c.safe ? 0u : 1u);
  }
}

// The data folder itself lies below a folder others may write or one
// emptied at boot (LOCALAPPDATA in /tmp, the folder 0700 and the user's):
// the installed copy runs, yet is never named for the next login, when
// someone else may have put their program at its path.
TEST(Settle, InstalledCopyBelowASharedFolderRunsButIsNotRegistered) {
  struct Case {
    const char* what;
    bool runsInstalled, copyWorks;
  } cases[] = {
      {"the installed copy runs", true, true},
      {"a download finds the installed copy running", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSystem sys;
    sys.home = "/tmp/ana/Venrald Selvary";
    sys.running = c.runsInstalled ? sys.installed() : "/home/ana/Downloads/selvary";
    sys.files = {sys.running, sys.installed()};
    sys.copyWorks = c.copyWorks;
    sys.unsafePlaces[sys.installed()] = "/tmp is a shared (sticky) folder";
    EXPECT_TRUE(settle(sys.ops()));
    EXPECT_TRUE(sys.starts.empty());
    EXPECT_TRUE(sys.autostarts.empty());
    EXPECT_EQ(sys.removals, 1);  // an older version's entry named it
    ASSERT_EQ(sys.notices.size(), 1u);
    EXPECT_NE(sys.notices[0].find("/tmp is a shared (sticky) folder"), std::string::npos) << sys.notices[0];
    EXPECT_NE(sys.notices[0].find(sys.installed()), std::string::npos) << sys.notices[0];
  }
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
