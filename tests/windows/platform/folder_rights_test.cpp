/*
 * Judges made-up folder descriptions with rightsDistrust, without touching a disk. Small builders
 * put together an owner and a list of entries, and each row of one table changes a single thing
 * about the usual folder or the place it stands in. The place matters as much as the rights: the
 * same entry can be refused on the data folder and accepted on a folder further up the way.
 */
#include <gtest/gtest.h>

#include "folder_rights.h"

namespace selvary::desktop {
namespace {

// Wine gives every file a list made from its Unix mode bits (SYSTEM, the
// owner, Everyone), so the kinds of entry real Windows folders carry are
// shown here as values: inherit-only entries, CREATOR OWNER, a missing list.
constexpr const char* kUser = "S-1-5-21-1-2-3-1001";
// Differs from kUser only in the last digit, so identifiers must be compared whole.
constexpr const char* kOther = "S-1-5-21-1-2-3-1002";
constexpr const char* kEveryone = "S-1-1-0";
constexpr const char* kAuthenticatedUsers = "S-1-5-11";
constexpr unsigned long kFull = 0x1F01FF;
// Shares no bit with the add-file, add-subfolder, delete-child or change-permissions masks below,
// so the row that lets everyone read must pass. kFull contains all four of them.
constexpr unsigned long kReadExecute = 0x1200A9;
constexpr unsigned long kAddSubfolder = 0x0004;
constexpr unsigned long kAddFile = 0x0002;
constexpr unsigned long kDeleteChild = 0x0040;
constexpr unsigned long kWriteDac = 0x00040000;
// The two generic masks have no bit in common with kFull or the specific rights (0x10000000
// against 0x1F01FF), so a check for the specific bits alone would miss them.
constexpr unsigned long kGenericAll = 0x10000000;
constexpr unsigned long kGenericWrite = 0x40000000;

// By default the entry applies to the folder itself and came from its parent. With inheritOnly set
// it does not apply to the folder, only to what is made inside.
AccessEntry allow(const char* sid, unsigned long mask, bool inheritOnly = false, bool inherited = true) {
  AccessEntry e;
  e.kind = AccessEntry::allow;
  e.sid = sid;
  e.mask = mask;
  e.inheritOnly = inheritOnly;
  e.inherited = inherited;
  return e;
}

// Changing the owner leaves the list alone: kUser keeps full rights, so a row with another owner
// tests ownership and nothing else. The second value says that a list exists; without one Windows
// lets everyone do everything, unlike an empty list, which allows nobody.
FolderSecurity usual(const char* owner = kUser) {
  return {owner, true, {allow(kSystemSid, kFull), allow(kAdministratorsSid, kFull), allow(kUser, kFull)}};
}

// Works on its own copy, so calls can be nested to add several entries.
FolderSecurity with(FolderSecurity s, AccessEntry e) {
  s.entries.push_back(e);
  return s;
}

struct Case {
  const char* what;
  FolderSecurity security;
  Place place;
  const char* distrust;  // a part of the reason; empty: trusted
};

TEST(FolderRights, EachFolderIsJudgedByItsOwnerAndWhoElseMayChangeIt) {
  // Built as a grant and then turned round: a check that read the mask without the kind would take
  // it for full rights for everyone.
  AccessEntry deny = allow(kEveryone, kFull);
  deny.kind = AccessEntry::deny;
  // Stands for an entry whose meaning could not be worked out. It must count against the folder
  // instead of being passed over.
  AccessEntry unknown;
  unknown.kind = AccessEntry::unknown;
  const Case cases[] = {
      {"the user's own folder", usual(), Place::dataFolder, ""},
      {"read by everyone", with(usual(), allow(kEveryone, kReadExecute)), Place::dataFolder, ""},
      {"owned by another user", usual(kOther), Place::dataFolder, "belongs to another user (S-1-5-21-1-2-3-1002)"},
      {"owned by SYSTEM: not the data folder", usual(kSystemSid), Place::dataFolder, "belongs to another user"},
      {"owned by SYSTEM up the way", usual(kSystemSid), Place::onTheWay, ""},
      {"owned by TrustedInstaller up the way", usual(kTrustedInstallerSid), Place::onTheWay, ""},
      {"owned by another user up the way", usual(kOther), Place::onTheWay, "belongs to another user"},
      {"no list at all", {kUser, false, {}}, Place::dataFolder, "may be written by everyone"},
      {"no list at all up the way", {kUser, false, {}}, Place::onTheWay, "may be written by everyone"},
      {"another user may add files", with(usual(), allow(kOther, kAddFile)), Place::dataFolder,
       "may be written by S-1-5-21-1-2-3-1002"},
      {"everyone may add folders", with(usual(), allow(kEveryone, kAddSubfolder)), Place::dataFolder,
       "may be written by S-1-1-0"},
      {"generic write", with(usual(), allow(kOther, kGenericWrite)), Place::dataFolder, "may be written"},
      {"generic all", with(usual(), allow(kOther, kGenericAll)), Place::onTheWay, "may be written"},
      {"another user may re-permit it", with(usual(), allow(kOther, kWriteDac)), Place::onTheWay, "may be written"},
      // What the files made inside inherit is theirs to write.
      {"inherit-only write for everyone", with(usual(), allow(kEveryone, kGenericWrite, true, true)),
       Place::dataFolder, "may be written by S-1-1-0"},
      {"inherit-only write up the way", with(usual(), allow(kEveryone, kGenericWrite, true, true)), Place::onTheWay, ""},
      {"CREATOR OWNER", with(usual(), allow(kCreatorOwnerSid, kGenericAll, true, true)), Place::dataFolder, ""},
      {"OWNER RIGHTS", with(usual(), allow(kOwnerRightsSid, kFull)), Place::dataFolder, ""},
      {"a denial takes rights away", with(usual(), deny), Place::dataFolder, ""},
      {"an entry not read", with(usual(), unknown), Place::dataFolder, "does not read"},
      // C:\ lets every signed-in user make folders of their own, no more.
      {"C:\\ as Windows ships it",
       with(with(usual(kTrustedInstallerSid), allow(kAuthenticatedUsers, kAddSubfolder, false, false)),
            allow(kAuthenticatedUsers, 0x1301BF, true, true)),
       Place::onTheWay, ""},
      {"others may add beside the program", with(usual(), allow(kAuthenticatedUsers, kAddFile, false, false)),
       Place::programFolder, "may be written"},
      {"others may delete what is inside up the way", with(usual(), allow(kOther, kDeleteChild)), Place::onTheWay,
       "may be written"},
  };
  for (const Case& c : cases) {
    // The user is always kUser, so a row varies only the folder's security and its place.
    std::string why = rightsDistrust(c.security, kUser, c.place);
    // The fragment is matched anywhere in the reason, but an empty one would match every reason,
    // so those rows ask for exactly no reason.
    if (*c.distrust == '\0') EXPECT_EQ(why, "") << c.what;
    else EXPECT_NE(why.find(c.distrust), std::string::npos) << c.what << ": " << why;
  }
}

}  // namespace
}  // namespace selvary::desktop
