// The program's own files in the data folder: the pictures' names, and the
// clean-up that removes those nothing names any more (pictures and files cut
// short that an end in the middle of writing left behind).
#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace selvary {

// The file name of the index-th picture of a set made at `time`: the first
// one as a single picture has always been named ("quote-<time>.jpg"), the
// others after it ("quote-<time>-<index>.jpg").
std::string pictureName(std::time_t time, std::size_t index);

// True for a path of a picture the cycle itself writes, directly inside
// `folder`. Paths come from a file anyone running as the user can edit, so
// nothing else may be deleted or shown as the program's picture.
bool isOwnPicture(const std::string& path, const std::string& folder);

// Removes from `folder` every picture of the program's own name, and every
// such picture's or the state file's ".part" file, that no path in `named`
// ends with (a link itself, never what it leads to; nothing in sub-folders,
// nothing of another name). Returns the names it removed.
std::vector<std::string> removeUnnamed(const std::string& folder, const std::vector<std::string>& named);

}  // namespace selvary
