// Files as the installation sees them: which file a path leads to, and a
// copy that only ever takes the target's name whole.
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

// Puts data at path whole: "<path>.part" made afresh (a name there removed,
// never followed), synced, renamed over path. On failure nothing at path
// changes, the .part is gone, and error says why.
bool replaceFile(const std::string& path, std::string_view data, std::string& error);
// The regular file at path (not through a link there), read without
// blocking; nothing when it is anything else or longer than limit bytes.
std::optional<std::string> readSmallFile(const std::string& path, std::size_t limit);
// Removes the entry itself, never what it points to.
bool removeFile(const std::string& path);
// The names in a folder, not "." and "..".
std::vector<std::string> folderEntries(const std::string& folder);
// The folder and the name with the platform's separator between them.
std::string joinPath(const std::string& folder, const std::string& name);

}  // namespace selvary::desktop
