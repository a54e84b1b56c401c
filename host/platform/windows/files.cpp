#include "platform/files.h"

#include <windows.h>

#include <algorithm>

#include "error_text.h"
#include "wide.h"

namespace selvary::desktop {
namespace {

constexpr std::size_t kCopyChunk = 1 << 16;
constexpr const char* kPartSuffix = ".part";
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() { close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }
  bool close() {
    if (!ok()) return true;
    bool closed = CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE h_;
};

struct Facts {
  FileId id;
  DWORD attributes = 0;
};

std::optional<Facts> factsOf(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return std::nullopt;
  Facts f;
  f.id.device = info.dwVolumeSerialNumber;
  f.id.inode = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  f.attributes = info.dwFileAttributes;
  return f;
}

bool isPlainFile(DWORD attributes) {
  return !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

// The entry at the path itself: a reparse point there (a symbolic link, a
// junction) is opened as what it is, not followed. Only to look at.
HANDLE openEntry(const std::wstring& path) {
  return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                     FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Takes away whatever has the name, a link as a link (a directory link or a
// junction needs RemoveDirectoryW, which removes it and not its folder).
bool removeEntry(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return RemoveDirectoryW(path.c_str());
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return false;
  return DeleteFileW(path.c_str());
}

// A file that no one had at this name a moment ago: CREATE_NEW fails on any
// entry there, a dangling link included, so nothing is written through one.
HANDLE createPart(const std::wstring& part) {
  removeEntry(part);
  return CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

bool writeAll(HANDLE h, const char* p, std::size_t n) {
  while (n > 0) {
    DWORD chunk = n > kCopyChunk ? static_cast<DWORD>(kCopyChunk) : static_cast<DWORD>(n);
    DWORD written = 0;
    if (!WriteFile(h, p, chunk, &written, nullptr) || written == 0) return false;
    p += written;
    n -= written;
  }
  return true;
}

bool copyAll(HANDLE in, HANDLE out) {
  std::string buf(kCopyChunk, '\0');
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(in, buf.data(), static_cast<DWORD>(buf.size()), &n, nullptr)) return false;
    if (n == 0) return true;
    if (!writeAll(out, buf.data(), n)) return false;
  }
}

// The whole file takes the name in one step. Windows has no sync of a
// folder; MOVEFILE_WRITE_THROUGH returns only once the move is on disk.
bool moveOver(const std::wstring& part, const std::wstring& to) {
  return MoveFileExW(part.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

// Windows does not let a running program's file be opened for writing (nor
// replaced): a copy that runs stays as it is, and starting it ends at the
// single-instance guard.
bool inUse(const std::wstring& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                         nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
    return false;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

}  // namespace

std::optional<FileId> copyFile(const std::string& from, const std::string& to) {
  std::wstring target = toWide(to);
  if (inUse(target)) return std::nullopt;
  Handle in(CreateFileW(toWide(from).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                        FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!in.ok()) return std::nullopt;
  // Written beside the target and moved over it only when complete: a copy
  // cut short (a full disk) is never left where it would be started.
  std::wstring part = toWide(to + kPartSuffix);
  Handle out(createPart(part));
  if (!out.ok()) return std::nullopt;
  std::optional<Facts> facts;
  bool ok = copyAll(in.get(), out.get()) && FlushFileBuffers(out.get()) && (facts = factsOf(out.get()));
  ok = out.close() && ok;
  in.close();
  if (!ok || !moveOver(part, target)) {
    DeleteFileW(part.c_str());
    return std::nullopt;
  }
  return facts->id;
}

std::optional<FileId> fileAt(const std::string& path) {
  Handle h(openEntry(toWide(path)));
  if (!h.ok()) return std::nullopt;
  std::optional<Facts> f = factsOf(h.get());
  if (!f || !isPlainFile(f->attributes)) return std::nullopt;
  return f->id;
}

bool fileExists(const std::string& path) {
  DWORD attributes = GetFileAttributesW(toWide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool sameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  // Followed to where each leads: the question is which file a start runs.
  auto open = [](const std::string& p) {
    return CreateFileW(toWide(p).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  };
  Handle ha(open(a)), hb(open(b));
  if (!ha.ok() || !hb.ok()) return false;
  std::optional<Facts> fa = factsOf(ha.get()), fb = factsOf(hb.get());
  return fa && fb && fa->id == fb->id;
}

bool replaceFile(const std::string& path, std::string_view data, std::string& error) {
  std::wstring target = toWide(path);
  std::wstring part = toWide(path + kPartSuffix);
  Handle out(createPart(part));
  if (!out.ok()) {
    error = "cannot create " + path + kPartSuffix + ": " + errorText(GetLastError());
    return false;
  }
  bool ok = writeAll(out.get(), data.data(), data.size()) && FlushFileBuffers(out.get());
  DWORD code = ok ? 0 : GetLastError();
  if (!out.close() && ok) {
    ok = false;
    code = GetLastError();
  }
  if (ok && !moveOver(part, target)) {
    ok = false;
    code = GetLastError();
    error = "cannot replace " + path + ": " + errorText(code);
  } else if (!ok) {
    error = "cannot write " + path + kPartSuffix + ": " + errorText(code);
  }
  if (!ok) DeleteFileW(part.c_str());
  return ok;
}

std::optional<std::string> readSmallFile(const std::string& path, std::size_t limit) {
  // Opened as the entry itself and checked to be a plain file on a disk
  // before anything is read: a link, a folder, a pipe or a device is not the
  // program's file, and a pipe could hold the reader.
  Handle h(CreateFileW(toWide(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!h.ok() || GetFileType(h.get()) != FILE_TYPE_DISK) return std::nullopt;
  std::optional<Facts> f = factsOf(h.get());
  if (!f || !isPlainFile(f->attributes)) return std::nullopt;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(h.get(), &size) || static_cast<unsigned long long>(size.QuadPart) > limit) return std::nullopt;
  // Read to the limit and one byte past it: a file that grew meanwhile is
  // still refused.
  std::string data(limit + 1, '\0');
  std::size_t have = 0;
  for (;;) {
    DWORD want = static_cast<DWORD>(std::min<std::size_t>(data.size() - have, kCopyChunk));
    DWORD n = 0;
    if (want == 0) break;
    if (!ReadFile(h.get(), data.data() + have, want, &n, nullptr)) return std::nullopt;
    if (n == 0) break;
    have += n;
  }
  if (have > limit) return std::nullopt;
  data.resize(have);
  return data;
}

bool removeFile(const std::string& path) { return removeEntry(toWide(path)); }

std::vector<std::string> folderEntries(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileExW(toWide(joinPath(folder, "*")).c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                              nullptr, 0);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(toUtf8(name));
  } while (FindNextFileW(h, &found));
  FindClose(h);
  return names;
}

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  char last = folder.back();
  return last == '\\' || last == '/' ? folder + name : folder + "\\" + name;
}

}  // namespace selvary::desktop
