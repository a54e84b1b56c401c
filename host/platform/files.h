// Files in the user's folders: which file a path leads to, a copy and a
// replacement that only ever give the target's name to a whole file, reads
// that never follow a planted link nor wait on a pipe, and the folder's names.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvary::desktop {

// Which file a path leads to: the file itself, not its name.
struct FileId {
  unsigned long long device = 0, inode = 0;
  bool operator==(const FileId&) const = default;
};
// Copies a file byte for byte (executable) into "<to>.part", made afresh
// (never through a link that was there), synced, renamed over `to`, and the
// folder synced: only a complete, durable copy ever takes the name. A running
// target is left alone. Returns the file it put at `to`; nothing when it
// wrote nothing.
std::optional<FileId> copyFile(const std::string& from, const std::string& to);
// The regular file at path itself (a link there is not followed); nothing
// when there is none.
std::optional<FileId> fileAt(const std::string& path);
bool fileExists(const std::string& path);
// Whether both paths lead to one file, whatever links or spellings lie on
// the way; false when either cannot be reached.
bool sameFile(const std::string& a, const std::string& b);

// Replaces the file at path with one that holds data: written to
// "<path>.part" made afresh (a name that was there is removed, never
// followed), synced, renamed over path, and the folder synced, so a reader,
// a crash or a power cut finds the old file or the new one whole. On failure
// nothing at path changes, the .part file is gone and `error` says why.
bool replaceFile(const std::string& path, std::string_view data, std::string& error);
// The bytes of the regular file at path, read without following a link there
// and without waiting on a FIFO or device; nothing when it is not a regular
// file, cannot be read or holds more than `limit` bytes.
std::optional<std::string> readSmallFile(const std::string& path, std::size_t limit);
// Deletes the file (a link itself, never what it names); false when nothing
// was deleted.
bool removeFile(const std::string& path);
// The names in the folder (not "." and ".."); empty when it cannot be read.
std::vector<std::string> folderEntries(const std::string& folder);
// Joins a folder and a name with the platform's separator.
std::string joinPath(const std::string& folder, const std::string& name);

}  // namespace selvary::desktop
