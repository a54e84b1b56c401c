// Files as the installation sees them: which file a path leads to, and a
// copy that only ever takes the target's name whole.
#pragma once

#include <optional>
#include <string>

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

}  // namespace selvary::desktop
