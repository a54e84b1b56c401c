/*
 * Finds out whether others could change a folder, or the folders leading to a file, and answers in
 * words: an empty string is no objection, anything else is the reason. currentPerson gathers the
 * user's identity and look the stat facts; distrust applies the rules to both without asking the
 * system. folderDistrust judges one folder, while pathDistrust climbs to "/" twice, along the path
 * as written and as resolved.
 */
#include "platform/linux/folder_trust.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/data_folder.h"

namespace selvary::desktop {
namespace {

constexpr uid_t kRoot = 0;

struct Facts {
  bool found = false;
  bool folder = false;
  FolderFacts facts;
  int error = 0;
};

// stat follows links, so the facts describe the folder a link leads to. errno is kept at once,
// before another call can change it.
Facts look(const std::string& path) {
  Facts f;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    f.error = errno;
    return f;
  }
  f.found = true;
  f.folder = S_ISDIR(st.st_mode);
  f.facts = {st.st_uid, st.st_gid, st.st_mode};
  return f;
}

std::string judge(const std::string& path, const Person& who, bool rootMayOwn, bool stickyIsShared) {
  Facts f = look(path);
  if (!f.found) return path + " cannot be read (" + std::strerror(f.error) + ")";
  if (!f.folder) return path + " is not a folder";
  std::string why = distrust(f.facts, who, rootMayOwn, stickyIsShared);
  return why.empty() ? why : path + " " + why;
}

// The folder that holds `path` ("/" for "/x"); empty for "/" itself.
std::string parentOf(const std::string& path) {
  if (path.size() <= 1) return "";
  std::size_t slash = path.find_last_of('/', path.size() - 1);
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The folder and each one above it, up to "/".
std::string judgeChain(std::string folder, const Person& who) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // "/home/u/x" is judged first, then "/home/u", "/home" and "/"; the empty parent of "/" ends the
  // loop.
  for (; !folder.empty(); folder = parentOf(folder)) {
    if (std::string why = judge(folder, who, true, true); !why.empty()) return why;
  }
  return "";
}

}  // namespace

bool isPrivateGroup(const std::string& userName, gid_t userPrimaryGroup, const std::string& groupName,
                    gid_t group, const std::vector<std::string>& members) {
  // An empty name must not match an unnamed group. An empty member list passes, since a user's
  // primary group is set in the passwd entry and need not list them.
  if (userName.empty() || group != userPrimaryGroup || groupName != userName) return false;
  for (const std::string& m : members) {
    if (m != userName) return false;
  }
  return true;
}

std::string distrust(const FolderFacts& folder, const Person& who, bool rootMayOwn, bool stickyIsShared) {
  if (folder.owner != who.uid && !(rootMayOwn && folder.owner == kRoot)) {
    return "belongs to another user (uid " + std::to_string(folder.owner) + ")";
  }
  // The order picks the reason: a root-owned folder of mode 1777 stops here, so the sticky test
  // below decides only for modes such as 1755. Mode 0775 passes the next test only with the
  // private group.
  if (folder.mode & S_IWOTH) return "may be written by every user";
  if ((folder.mode & S_IWGRP) && !(who.hasPrivateGroup && folder.group == who.privateGroup)) {
    return "may be written by the users of group " + std::to_string(folder.group);
  }
  if (stickyIsShared && (folder.mode & S_ISVTX)) return "is a shared (sticky) folder";
  return "";
}

Person currentPerson() {
  Person who;
  who.uid = geteuid();
  // getpwuid and getgrgid may return static storage, so the name and group are copied before the
  // next lookup. If either lookup fails, hasPrivateGroup stays false and a group-writable folder
  // is refused.
  const passwd* pw = getpwuid(who.uid);
  if (!pw || !pw->pw_name) return who;
  std::string name = pw->pw_name;
  gid_t primary = pw->pw_gid;
  const group* gr = getgrgid(primary);
  if (!gr || !gr->gr_name) return who;
  std::vector<std::string> members;
  for (char** m = gr->gr_mem; m && *m; ++m) members.emplace_back(*m);
  who.hasPrivateGroup = isPrivateGroup(name, primary, gr->gr_name, gr->gr_gid, members);
  who.privateGroup = primary;
  return who;
}

// Stricter on ownership than the chain: root's folder is refused unless the user is root. The
// sticky bit is not held against it.
std::string folderDistrust(const std::string& path) { return judge(path, currentPerson(), false, false); }

std::string pathDistrust(const std::string& file) {
  Person who = currentPerson();
  std::string folder = parentOf(file);
  if (folder.empty() || file.front() != '/') return file + " is not an absolute path";
  // As spelt (a link on the way is only as safe as the folder holding it) and
  // as resolved (where the link leads).
  if (std::string why = judgeChain(folder, who); !why.empty()) return why;
  char real[PATH_MAX];
  if (!realpath(folder.c_str(), real)) return folder + " cannot be resolved (" + std::strerror(errno) + ")";
  return judgeChain(real, who);
}

}  // namespace selvary::desktop
