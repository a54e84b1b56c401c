// A program installed by the system runs from where it was installed; one
// the user saved somewhere installs itself into the data folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/install_kind.h"
#include "app/install/settle.h"

namespace selvary {
namespace {

TEST(InstallKind, SystemPlaces) {
  struct Case {
    std::string path;
    bool system;
  } cases[] = {
      {"/usr/bin/selvary", true},
      {"/usr/local/bin/selvary", true},
      {"/opt/selvary/bin/selvary", true},
      {"/usr//bin/./selvary", true},
      {"/home/ana/Downloads/selvary", false},
      {"/home/ana/.local/share/Venrald Selvary/selvary", false},
      {"/home/ana/.local/bin/selvary", false},  // a user's own prefix: the user keeps it up to date
      {"/tmp/usr/bin/selvary", false},
      {"/usr/../home/ana/selvary", false},  // cleaned before the test
      {"/usrlocal/selvary", false},         // a prefix is a whole folder name
      {"/USR/bin/selvary", false},          // Linux paths are case-sensitive
      {"/usr", false},
      {"usr/bin/selvary", false},  // relative: no place is known
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(desktop::isSystemInstall(c.path), c.system) << c.path;
}

TEST(InstallKind, SettleFromASystemPlaceNeitherCopiesNorRelaunches) {
  const std::string program = "/usr/bin/selvary";
  std::vector<std::string> copies, starts, autostarts;
  SettleOps ops;
  ops.executable = [&] { return program; };
  ops.home = [] { return std::string("/home/ana/.local/share/Venrald Selvary"); };
  ops.copy = [&](const std::string& from, const std::string&) {
    copies.push_back(from);
    return std::optional<desktop::FileId>();
  };
  // The system's folders are the system's business: the data folder's state
  // and the user's judgement of paths do not apply.
  ops.folderDistrust = [](const std::string&) { return std::string("belongs to another user"); };
  ops.pathDistrust = [](const std::string&) { return std::string("unsafe"); };
  ops.exists = [](const std::string&) { return true; };  // even with an old copy in the data folder
  ops.start = [&](const std::string& p) {
    starts.push_back(p);
    return true;
  };
  ops.sameFile = [](const std::string& a, const std::string& b) { return a == b; };
  ops.takeRelaunchGuard = [] { return false; };
  ops.registerAutostart = [&](const std::string& p) { autostarts.push_back(p); };

  EXPECT_TRUE(settle(ops));
  EXPECT_TRUE(copies.empty());
  EXPECT_TRUE(starts.empty());
  // Login starts the installed program, so an upgrade takes effect at the next login.
  EXPECT_EQ(autostarts, std::vector<std::string>{program});
}

}  // namespace
}  // namespace selvary
