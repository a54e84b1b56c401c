// Who may change a folder, judged from its owner and its access list: plain
// values, read from Windows by folder_trust.cpp.
#pragma once

#include <string>
#include <vector>

namespace selvary::desktop {

// Well-known accounts, as SID strings.
inline constexpr const char* kSystemSid = "S-1-5-18";
inline constexpr const char* kAdministratorsSid = "S-1-5-32-544";
inline constexpr const char* kTrustedInstallerSid = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
inline constexpr const char* kCreatorOwnerSid = "S-1-3-0";
inline constexpr const char* kOwnerRightsSid = "S-1-3-4";

struct AccessEntry {
  enum Kind { allow, deny, unknown } kind = allow;
  unsigned long mask = 0;
  bool inheritOnly = false;  // applies to what is made inside, not to the folder
  bool inherited = false;    // handed down to files or folders made inside
  std::string sid;
  std::string name;          // the account's name where it has one, for the reason
};

struct FolderSecurity {
  std::string owner;
  bool hasList = true;  // no list at all (a NULL DACL) lets everyone in
  std::vector<AccessEntry> entries;
};

enum class Place {
  // The data folder: the program writes its files here and they take on its
  // inheritable entries, so no one else may add, change or remove anything.
  dataFolder,
  // The folder holding a program named for autostart: no one else may put a
  // file beside it either (a library it would load from there).
  programFolder,
  // A folder further up: others may add their own entries (every user may
  // make folders in C:\), but not remove, rename or re-permit the way.
  onTheWay,
};

// Why the folder may not be trusted, without its path ("belongs to ...",
// "may be written by ..."); empty when it may.
std::string rightsDistrust(const FolderSecurity& folder, const std::string& userSid, Place place);

}  // namespace selvary::desktop
