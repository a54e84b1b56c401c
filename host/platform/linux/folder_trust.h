// Whether a folder belongs to the user alone, by the POSIX rules of owner,
// group and mode: the rules on plain facts, so that tests can give any.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace selvary::desktop {

// What the decision needs to know of a folder (as stat gives it).
struct FolderFacts {
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0;
};

// The user the program runs as. A private group (one named after the user,
// their primary group, with no other members) may write to the user's folders
// without anyone else gaining anything: that is what a umask of 002 gives.
struct Person {
  uid_t uid = 0;
  bool hasPrivateGroup = false;
  gid_t privateGroup = 0;
};

// Whether `group` is `user`'s private group.
bool isPrivateGroup(const std::string& userName, gid_t userPrimaryGroup, const std::string& groupName,
                    gid_t group, const std::vector<std::string>& members);

// The rules of folderDistrust and pathDistrust (platform/data_folder.h), on
// plain facts. `rootMayOwn`: a folder above the user's own may belong to the
// system (root). `stickyIsShared`: a sticky folder is refused as a shared one
// (/tmp, whose entries vanish at boot and may then be made again by anyone).
// Empty when the folder may be trusted, otherwise why not, for the log.
std::string distrust(const FolderFacts& folder, const Person& who, bool rootMayOwn, bool stickyIsShared);

// The user this process runs as.
Person currentPerson();

}  // namespace selvary::desktop
