#include "folder_rights.h"

namespace selvary::desktop {
namespace {

// Access rights as Windows numbers them for folders.
constexpr unsigned long kAddFile = 0x0002;          // FILE_WRITE_DATA
constexpr unsigned long kAddSubfolder = 0x0004;     // FILE_APPEND_DATA
constexpr unsigned long kDeleteChild = 0x0040;      // FILE_DELETE_CHILD
constexpr unsigned long kDelete = 0x00010000;       // DELETE
constexpr unsigned long kWriteDac = 0x00040000;     // WRITE_DAC
constexpr unsigned long kWriteOwner = 0x00080000;   // WRITE_OWNER
constexpr unsigned long kGenericAll = 0x10000000;   // GENERIC_ALL
constexpr unsigned long kGenericWrite = 0x40000000; // GENERIC_WRITE

// Taking the way away or handing it to someone else.
constexpr unsigned long kReplaceRights = kDeleteChild | kDelete | kWriteDac | kWriteOwner | kGenericAll;
// And putting something of one's own into the folder.
constexpr unsigned long kWriteRights = kReplaceRights | kAddFile | kAddSubfolder | kGenericWrite;

bool isSystem(const std::string& sid) { return sid == kSystemSid || sid == kAdministratorsSid; }

std::string who(const AccessEntry& e) { return e.name.empty() ? e.sid : e.name + " (" + e.sid + ")"; }

}  // namespace

std::string rightsDistrust(const FolderSecurity& folder, const std::string& userSid, Place place) {
  bool ownerOk = folder.owner == userSid;
  if (place != Place::dataFolder) ownerOk = ownerOk || isSystem(folder.owner) || folder.owner == kTrustedInstallerSid;
  if (!ownerOk) return "belongs to another user (" + folder.owner + ")";
  if (!folder.hasList) return "may be written by everyone (it has no access list)";
  unsigned long rights = place == Place::onTheWay ? kReplaceRights : kWriteRights;
  for (const AccessEntry& e : folder.entries) {
    // An entry of a kind not read here could grant anything.
    if (e.kind == AccessEntry::unknown) return "has an access entry of a kind Selvary does not read";
    if (e.kind != AccessEntry::allow || !(e.mask & rights)) continue;
    // CREATOR OWNER stands for whoever makes something inside, and OWNER
    // RIGHTS for the owner, who is trusted by now: neither is anyone else.
    if (e.sid == userSid || isSystem(e.sid) || e.sid == kCreatorOwnerSid || e.sid == kOwnerRightsSid) continue;
    if (place == Place::onTheWay && e.sid == kTrustedInstallerSid) continue;
    // What only the folder's contents inherit matters where the program
    // makes its files; up the way, the next folder's own list is read in
    // turn.
    if (e.inheritOnly && !(place == Place::dataFolder && e.inherited)) continue;
    return "may be written by " + who(e);
  }
  return "";
}

}  // namespace selvary::desktop
