#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace selvary::desktop {
namespace {

constexpr mode_t kProgramMode = 0755;
constexpr mode_t kFileMode = 0644;
constexpr const char* kPartSuffix = ".part";
// Bytes moved per read.
constexpr std::size_t kChunk = 1 << 16;

std::string folderOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes a rename in the folder durable; failures are ignored (the file itself
// is already whole).
void syncFolderOf(const std::string& path) {
  int fd = open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// errno of the failed write, ENOSPC for a write that took nothing; 0 when all went.
int writeAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return w < 0 ? errno : ENOSPC;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return 0;
}

bool copyAll(int in, int out) {
  char buf[kChunk];
  for (;;) {
    ssize_t n = read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (writeAll(out, buf, static_cast<std::size_t>(n)) != 0) return false;
  }
}

// A file made afresh at path: whatever had the name (a file cut short, or a
// link planted there) is removed first, and the exclusive create refuses a
// link that appears meanwhile.
int createAfresh(const std::string& path, mode_t mode) {
  unlink(path.c_str());
  return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

}  // namespace

std::optional<FileId> copyFile(const std::string& from, const std::string& to) {
  // A copy that runs (and so is in use) cannot be opened for writing ("Text
  // file busy"): it stays as it is, and starting it ends at the claim of the
  // application ID on the session bus.
  int probe = open(to.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (probe < 0 && errno == ETXTBSY) return std::nullopt;
  if (probe >= 0) close(probe);

  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return std::nullopt;
  // Written beside the target and renamed over it only when complete: a copy
  // cut short (a full disk) must never be left where it would be started.
  std::string part = to + kPartSuffix;
  int out = createAfresh(part, kProgramMode);
  bool ok = out >= 0;
  struct stat st {};
  if (ok) {
    // Synced before the rename: after a power cut the name leads to the whole
    // program or to the old one, never to an empty file.
    ok = fchmod(out, kProgramMode) == 0 && copyAll(in, out) && fsync(out) == 0 && fstat(out, &st) == 0;
    ok = close(out) == 0 && ok;
  }
  close(in);
  if (ok) ok = rename(part.c_str(), to.c_str()) == 0;
  if (!ok) {
    if (out >= 0) unlink(part.c_str());
    return std::nullopt;
  }
  syncFolderOf(to);
  return FileId{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

std::optional<FileId> fileAt(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileId{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

bool fileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (a.empty() || b.empty() || stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool replaceFile(const std::string& path, std::string_view data, std::string& error) {
  std::string part = path + kPartSuffix;
  int fd = createAfresh(part, kFileMode);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  int failed = writeAll(fd, data.data(), data.size());
  if (!failed && fsync(fd) != 0) failed = errno;
  if (close(fd) != 0 && !failed) failed = errno;
  if (!failed && rename(part.c_str(), path.c_str()) != 0) failed = errno;
  if (failed) {
    // A full disk leaves no empty or cut-short file behind.
    error = std::strerror(failed);
    unlink(part.c_str());
    return false;
  }
  syncFolderOf(path);
  return true;
}

std::optional<std::string> readSmallFile(const std::string& path, std::size_t limit) {
  // Looked at before it is opened, so that not even the open of a device
  // happens; the open then refuses a link put there meanwhile, does not wait
  // for a FIFO's writer, and fstat tells what was really opened.
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> out;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_size) <= limit) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buf[kChunk];
    for (;;) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      if (n == 0) {
        out = std::move(bytes);
        break;
      }
      // Grown past the limit since it was looked at.
      if (bytes.size() + static_cast<std::size_t>(n) > limit) break;
      bytes.append(buf, static_cast<std::size_t>(n));
    }
  }
  close(fd);
  return out;
}

bool removeFile(const std::string& path) { return unlink(path.c_str()) == 0; }

std::vector<std::string> folderEntries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  closedir(dir);
  return names;
}

std::string joinPath(const std::string& folder, const std::string& name) {
  std::string base = folder;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  if (base.empty()) return name;
  return base.back() == '/' ? base + name : base + "/" + name;
}

}  // namespace selvary::desktop
