// Files in the user's folders on real ones: what a read takes and refuses,
// a replacement that never follows a planted link and never leaves half a
// file, deleting a link itself, and the folder's names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "scratch.h"

namespace fs = std::filesystem;
using namespace selvary::desktop;

namespace {

// The file tests build real files, links and folders in a Scratch folder, call one function of
// platform/files.h and compare what it answers or leaves on disk. Setup and checks go through
// plain streams, std::filesystem and stat, so a mistake in the code under test cannot also hide in
// the check. JoinPath works on strings alone.
void writeText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// A file that cannot be opened reads as an empty string, so the checks compare with text that is
// not empty.
std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ReadSmallFile, TakesOnlyARegularFileWithinTheLimitAndNeverWaits) {
  Scratch tmp;
  const fs::path d = tmp.path();
  writeText(d / "text", "showing");
  writeText(d / "empty", "");
  fs::create_symlink(d / "text", d / "link");
  fs::create_symlink("/dev/zero", d / "zero");
  ASSERT_EQ(mkfifo((d / "fifo").c_str(), 0600), 0);  // no writer: an open that waits would never return
  fs::create_directory(d / "folder");
  // nullopt means refused, which differs from the empty string that an empty file must give. The
  // text is 7 bytes: a limit of 7 returns it whole, and a limit of 6 refuses it rather than
  // returning six bytes.
  struct Case {
    const char* what;
    fs::path path;
    std::size_t limit;
    std::optional<std::string> bytes;
  } cases[] = {
      {"regular file", d / "text", 100, "showing"},
      {"empty file", d / "empty", 100, ""},
      {"exactly the limit", d / "text", 7, "showing"},
      {"one byte over the limit", d / "text", 6, std::nullopt},
      {"link to a regular file", d / "link", 100, std::nullopt},
      {"link to /dev/zero", d / "zero", 100, std::nullopt},
      {"a device itself", "/dev/zero", 100, std::nullopt},
      {"FIFO", d / "fifo", 100, std::nullopt},
      {"folder", d / "folder", 100, std::nullopt},
      {"missing", d / "missing", 100, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(readSmallFile(c.path.string(), c.limit), c.bytes) << c.what;
}

TEST(ReplaceFile, ANewFileTakesTheNameWholeAndLinksAreNeverFollowed) {
  Scratch tmp;
  const fs::path d = tmp.path();
  const fs::path target = d / "showing.txt";
  const fs::path outside = d / "bashrc";
  writeText(outside, "the user's own");
  writeText(target, "old");
  struct stat before {};
  ASSERT_EQ(stat(target.c_str(), &before), 0);
  // Planted at the name the new file is made under first.
  fs::create_symlink(outside, d / "showing.txt.part");
  // With a umask of 022 a file created as 0666 would also end up 0644. Clearing the mask lets the
  // check below see the mode replaceFile itself chose. The mask belongs to the whole process, so
  // it is put back right after the call.
  mode_t mask = umask(0);
  std::string error;
  EXPECT_TRUE(replaceFile(target.string(), "new", error)) << error;
  umask(mask);
  struct stat after {};
  ASSERT_EQ(stat(target.c_str(), &after), 0);
  EXPECT_EQ(readText(target), "new");
  // A file created while the old one still exists cannot share its inode number, so a new number
  // tells a swap from a write in place.
  EXPECT_NE(after.st_ino, before.st_ino) << "the old file was written over, not replaced";
  EXPECT_EQ(after.st_mode & 07777, 0644u);
  EXPECT_EQ(readText(outside), "the user's own");
  EXPECT_FALSE(fs::exists(fs::symlink_status(d / "showing.txt.part")));

  // A link at the name itself is replaced, not written through.
  fs::remove(target);
  fs::create_symlink(outside, target);
  EXPECT_TRUE(replaceFile(target.string(), "newer", error)) << error;
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(readText(target), "newer");
  EXPECT_EQ(readText(outside), "the user's own");
}

TEST(ReplaceFile, AFailureLeavesTheOldFileAndNoPart) {
  Scratch tmp;
  const fs::path d = tmp.path();
  const fs::path target = d / "quote-1.jpg";
  writeText(target, "old");
  // Something at the .part name that cannot be removed as a file.
  fs::create_directories(d / "quote-1.jpg.part" / "in-the-way");
  std::string error;
  EXPECT_FALSE(replaceFile(target.string(), "new", error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(readText(target), "old");
  EXPECT_TRUE(fs::exists(d / "quote-1.jpg.part" / "in-the-way")) << "what was in the way is not ours to delete";

  // Into a folder that is not there: nothing is made.
  EXPECT_FALSE(replaceFile((d / "missing" / "x").string(), "new", error));
  EXPECT_FALSE(fs::exists(d / "missing"));
}

TEST(RemoveFile, RemovesALinkItselfAndNeverAFolder) {
  Scratch tmp;
  const fs::path d = tmp.path();
  writeText(d / "target", "keep");
  fs::create_symlink(d / "target", d / "link");
  fs::create_directory(d / "folder");
  EXPECT_TRUE(removeFile((d / "link").string()));
  EXPECT_FALSE(fs::exists(fs::symlink_status(d / "link")));
  EXPECT_EQ(readText(d / "target"), "keep");
  EXPECT_FALSE(removeFile((d / "link").string())) << "nothing was there";
  // The folder is empty, so rmdir or the C library's remove() would succeed on it; the refusal has
  // to come from its being a folder.
  EXPECT_FALSE(removeFile((d / "folder").string()));
  EXPECT_TRUE(fs::is_directory(d / "folder"));
}

TEST(FolderEntries, NamesEverythingButDotAndDotDot) {
  Scratch tmp;
  const fs::path d = tmp.path();
  writeText(d / "a", "");
  writeText(d / ".hidden", "");
  fs::create_directory(d / "sub");
  // The link's target does not exist, so a listing that followed links to check them would lose
  // this name.
  fs::create_symlink("missing", d / "dangling");
  std::vector<std::string> names = folderEntries(d.string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".hidden", "a", "dangling", "sub"}));
  // A missing folder and a plain file both give an empty list, so the list alone does not tell
  // them from an empty folder.
  EXPECT_TRUE(folderEntries((d / "missing").string()).empty());
  EXPECT_TRUE(folderEntries((d / "a").string()).empty());
}

TEST(JoinPath, OneSeparatorBetween) {
  // A run of trailing separators shrinks to one, "/" stays the root instead of giving "//b", and
  // an empty folder adds no separator, which would turn the relative "b" into "/b".
  struct Case {
    const char *folder, *name, *joined;
  } cases[] = {
      {"/a", "b", "/a/b"}, {"/a/", "b", "/a/b"}, {"/a//", "b", "/a/b"}, {"/", "b", "/b"}, {"", "b", "b"},
  };
  for (const Case& c : cases) EXPECT_EQ(joinPath(c.folder, c.name), c.joined) << c.folder;
}

}  // namespace
