// Whether a folder is the user's alone: the rules on plain facts, then on
// real folders.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/data_folder.h"
#include "platform/linux/folder_trust.h"

namespace selvary::desktop {
namespace {

// Made-up ids let the rules be checked without real accounts: distrust and isPrivateGroup are
// given nothing but values from the tables. The RealFolders tests then run folderDistrust, which
// judges one folder, and pathDistrust, which judges the folders leading to a path, on a folder
// made in /tmp. Apart from isPrivateGroup, these functions answer with the reason for distrust,
// and an empty string means trusted.
constexpr uid_t kAna = 1000, kBob = 1001;
constexpr gid_t kAnaGroup = 1000, kUsers = 100;

TEST(FolderTrust, Rules) {
  const Person ana{kAna, true, kAnaGroup};
  // Without a private group a group write bit is not excused: 0770 with group 1000 is refused
  // here, while 0775 with the same group passes for ana.
  const Person noPrivateGroup{kAna, false, 0};
  struct Case {
    const char* what;
    Person who;
    FolderFacts folder;
    // Both are false when the folder is the data folder itself and true for folders above the
    // user's. The 01700 rows show the second flag at work: only the owner can write, yet the
    // sticky bit is enough for a refusal once the flag is set.
    bool rootMayOwn, stickyIsShared;
    bool trusted;
  } cases[] = {
      {"own folder, 0700", ana, {kAna, kAnaGroup, S_IFDIR | 0700}, false, false, true},
      {"own folder, umask 022", ana, {kAna, kAnaGroup, S_IFDIR | 0755}, false, false, true},
      {"umask 002, the user's private group", ana, {kAna, kAnaGroup, S_IFDIR | 0775}, false, false, true},
      {"umask 002, a shared group", ana, {kAna, kUsers, S_IFDIR | 0775}, false, false, false},
      {"group the user has no private group of", noPrivateGroup, {kAna, kAnaGroup, S_IFDIR | 0770}, false, false,
       false},
      {"every user may write", ana, {kAna, kAnaGroup, S_IFDIR | 0757}, false, false, false},
      {"another user's", ana, {kBob, kAnaGroup, S_IFDIR | 0700}, false, false, false},
      {"root's, for the data folder", ana, {0, 0, S_IFDIR | 0755}, false, false, false},
      {"root's, above the user's folders", ana, {0, 0, S_IFDIR | 0755}, true, true, true},
      {"another user's, above the user's folders", ana, {kBob, kBob, S_IFDIR | 0755}, true, true, false},
      {"/tmp", ana, {0, 0, S_IFDIR | 01777}, true, true, false},
      {"sticky yet closed, on the way", ana, {kAna, kAnaGroup, S_IFDIR | 01700}, true, true, false},
      {"sticky yet closed, as the data folder", ana, {kAna, kAnaGroup, S_IFDIR | 01700}, false, false, true},
  };
  for (const Case& c : cases) {
    std::string why = distrust(c.folder, c.who, c.rootMayOwn, c.stickyIsShared);
    EXPECT_EQ(why.empty(), c.trusted) << c.what << ": " << why;
  }
}

TEST(FolderTrust, PrivateGroup) {
  // Name, number and members must all agree. The last row has the right name but group 1234
  // instead of the primary 1000.
  struct Case {
    const char* what;
    std::string groupName;
    gid_t group;
    std::vector<std::string> members;
    bool isPrivate;
  } cases[] = {
      {"named after the user, no members", "ana", kAnaGroup, {}, true},
      {"the user listed as its member", "ana", kAnaGroup, {"ana"}, true},
      {"another member", "ana", kAnaGroup, {"ana", "bob"}, false},
      {"another name", "users", kAnaGroup, {}, false},
      {"not the user's primary group", "ana", 1234, {}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isPrivateGroup("ana", kAnaGroup, c.groupName, c.group, c.members), c.isPrivate) << c.what;
  }
}

class RealFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    // In /tmp itself, whatever TMPDIR says: the shared folder is the point.
    char name[] = "/tmp/selvary-trust-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
  }
  // rmdir removes only an empty folder, so a test must leave nothing inside.
  void TearDown() override { rmdir(dir.c_str()); }
  std::string dir;
};

TEST_F(RealFolders, DataFolderBelongsToTheUserAndNobodyElseWrites) {
  ASSERT_EQ(chmod(dir.c_str(), 0700), 0);
  EXPECT_EQ(folderDistrust(dir), "");
  ASSERT_EQ(chmod(dir.c_str(), 0703), 0);
  EXPECT_NE(folderDistrust(dir), "");
  ASSERT_EQ(chmod(dir.c_str(), 0700), 0);
  EXPECT_NE(folderDistrust(dir + "/missing"), "");
  if (geteuid() == 0) {
    // Root may write anywhere, yet a folder of another user is theirs.
    ASSERT_EQ(chown(dir.c_str(), 65534, 65534), 0);
    EXPECT_NE(folderDistrust(dir).find("another user"), std::string::npos);
  }
}

TEST_F(RealFolders, AutostartPathIsJudgedAllTheWayUp) {
  // The temporary folder is private, but it sits in the shared /tmp.
  ASSERT_EQ(chmod(dir.c_str(), 0700), 0);
  // The last part of the path does not exist and its parent is private, yet the answer names /tmp,
  // so the walk has to go on past the first folder.
  EXPECT_EQ(pathDistrust(dir + "/selvary"), "/tmp may be written by every user");
  EXPECT_EQ(pathDistrust("/usr/bin/env"), "");
  // The text starts in /usr/bin but the dots lead to /tmp/selvary, so judging the leading names
  // alone would miss the shared folder.
  EXPECT_NE(pathDistrust("/usr/bin/../../tmp/selvary"), "");
  EXPECT_NE(pathDistrust("selvary"), "");
}

}  // namespace
}  // namespace selvary::desktop
