#include "core/own_files.h"

#include <algorithm>
#include <string_view>

#include "platform/files.h"

namespace selvary {
namespace {

constexpr std::string_view kPicturePrefix = "quote-";
constexpr std::string_view kPictureSuffix = ".jpg";
// Between a set's time and a further picture's number.
constexpr char kSetSeparator = '-';
// What the platform's replaceFile writes beside a name before it takes it.
constexpr std::string_view kPartSuffix = ".part";
constexpr std::string_view kStateName = "showing.txt";
// Either platform's: a path named in the state file may have been written
// by the other spelling.
constexpr std::string_view kSeparators = "/\\";

bool digits(std::string_view d) { return !d.empty() && d.find_first_not_of("0123456789") == std::string_view::npos; }

bool endsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// "quote-" + digits, for a further picture of a set "-" + digits, + ".jpg".
bool isPictureName(std::string_view name) {
  if (name.size() <= kPicturePrefix.size() + kPictureSuffix.size()) return false;
  if (name.substr(0, kPicturePrefix.size()) != kPicturePrefix || !endsWith(name, kPictureSuffix)) return false;
  std::string_view middle = name.substr(kPicturePrefix.size(), name.size() - kPicturePrefix.size() - kPictureSuffix.size());
  std::size_t dash = middle.find(kSetSeparator);
  if (dash == std::string_view::npos) return digits(middle);
  return digits(middle.substr(0, dash)) && digits(middle.substr(dash + 1));
}

bool isOwnName(std::string_view name) {
  if (isPictureName(name)) return true;
  if (!endsWith(name, kPartSuffix)) return false;
  std::string_view whole = name.substr(0, name.size() - kPartSuffix.size());
  return isPictureName(whole) || whole == kStateName;
}

// The last element of a path, in either spelling.
std::string_view fileNameOf(std::string_view path) {
  std::size_t sep = path.find_last_of(kSeparators);
  return sep == std::string_view::npos ? path : path.substr(sep + 1);
}

}  // namespace

std::string pictureName(std::time_t time, std::size_t index) {
  std::string name = std::string(kPicturePrefix) + std::to_string(time);
  if (index > 0) name += kSetSeparator + std::to_string(index);
  return name + std::string(kPictureSuffix);
}

bool isOwnPicture(const std::string& path, const std::string& folder) {
  std::string_view name = fileNameOf(path);
  return isPictureName(name) && desktop::joinPath(folder, std::string(name)) == path;
}

std::vector<std::string> removeUnnamed(const std::string& folder, const std::vector<std::string>& named) {
  // By name, not by the whole path: the folder may be spelt another way now
  // (a link on the way) than when the state was written, and keeping one
  // picture too many is better than deleting the one on the desktop.
  std::vector<std::string_view> keep;
  for (const std::string& path : named) keep.push_back(fileNameOf(path));
  std::vector<std::string> removed;
  for (const std::string& name : desktop::folderEntries(folder)) {
    if (!isOwnName(name) || std::find(keep.begin(), keep.end(), name) != keep.end()) continue;
    if (desktop::removeFile(desktop::joinPath(folder, name))) removed.push_back(name);
  }
  return removed;
}

}  // namespace selvary
