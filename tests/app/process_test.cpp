// Copying the program into place: only a complete copy ever takes the
// installed name, nothing is written through a link found there, and a copy
// that runs is left alone.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/process.h"
#include "platform/files.h"

namespace selvary::desktop {
namespace {

// Runs copyFile, fileAt, sameFile and startDetached on real files in a temporary folder that the
// fixture makes afresh for each test. Names passed to put and get begin with a slash and are
// appended to that folder, while the functions under test get full paths. The tests plant links,
// leftovers and unreadable sources first, then check content, mode and file identity afterwards,
// since a copy can have the right bytes and still be the wrong file.
class CopyFile : public ::testing::Test {
 protected:
  void SetUp() override {
    gchar* d = g_dir_make_tmp("selvary-copy-XXXXXX", nullptr);
    ASSERT_NE(d, nullptr);
    dir = d;
    g_free(d);
  }
  void TearDown() override {
    // Names a test did not create simply fail to be removed. /sub/file comes before /sub, and the
    // folder itself goes last, because a folder can only be removed once empty.
    for (const char* n : {"/src", "/dst", "/dst.part", "/sub/file", "/sub", "/link", "/hard", "/linkdir", "/run.sh",
                          "/env.txt", "/outside"}) {
      g_remove((dir + n).c_str());
    }
    g_rmdir(dir.c_str());
  }
  void put(const std::string& name, const std::string& text) {
    // A failed ASSERT leaves put alone; the calling test goes on and is still marked as failed.
    ASSERT_TRUE(g_file_set_contents((dir + name).c_str(), text.data(), text.size(), nullptr));
  }
  std::string get(const std::string& name) {
    gchar* t = nullptr;
    gsize n = 0;
    // A marker instead of an empty string keeps a missing file apart from an empty one.
    if (!g_file_get_contents((dir + name).c_str(), &t, &n, nullptr)) return "<missing>";
    std::string s(t, n);
    g_free(t);
    return s;
  }
  std::string dir;
};

TEST_F(CopyFile, CopiesWholeAndStartable) {
  std::string big(300000, 'x');  // several read and write rounds
  big[123456] = 'y';
  put("/src", big);
  put("/dst", "older copy");
  std::optional<FileId> written = copyFile(dir + "/src", dir + "/dst");
  EXPECT_EQ(get("/dst"), big);
  struct stat st;
  ASSERT_EQ(stat((dir + "/dst").c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR);
  EXPECT_EQ(get("/dst.part"), "<missing>");
  // Checked before the comparison because two empty optionals compare equal, which would let a
  // failed copy pass if fileAt found nothing either.
  ASSERT_TRUE(written);
  EXPECT_EQ(written, fileAt(dir + "/dst"));
}

TEST_F(CopyFile, LeftOverPartIsReplacedNeverWrittenThrough) {
  put("/src", "program");
  put("/outside", "keep");
  ASSERT_EQ(chmod((dir + "/outside").c_str(), 0644), 0);
  struct Case {
    const char* what;
    bool link;
  } cases[] = {{"a link planted at the .part name", true}, {"a copy cut short", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the first round's result, so the second cannot pass on a copy made earlier.
    g_remove((dir + "/dst").c_str());
    if (c.link) {
      // The relative target resolves in the link's own folder, so writing through the link would
      // change /outside.
      ASSERT_EQ(symlink("outside", (dir + "/dst.part").c_str()), 0);
    } else {
      put("/dst.part", "half a prog");
      ASSERT_EQ(chmod((dir + "/dst.part").c_str(), 0600), 0);
    }
    std::optional<FileId> written = copyFile(dir + "/src", dir + "/dst");
    EXPECT_TRUE(written);
    EXPECT_EQ(get("/dst"), "program");
    EXPECT_EQ(get("/dst.part"), "<missing>");
    struct stat st;
    // lstat does not follow links, so a planted link moved onto /dst would show up here as a link.
    ASSERT_EQ(lstat((dir + "/dst").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_EQ(get("/outside"), "keep");
    // The mode is checked as well as the text: a chmod to 0755 through the link would leave the
    // text intact.
    ASSERT_EQ(stat((dir + "/outside").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
  }
}

TEST_F(CopyFile, FileAtNamesTheFileNotWhereALinkLeads) {
  put("/src", "a");
  put("/dst", "a");
  ASSERT_EQ(symlink((dir + "/src").c_str(), (dir + "/link").c_str()), 0);
  ASSERT_TRUE(fileAt(dir + "/src"));
  // Both files hold the same byte, so only their identity can tell them apart.
  EXPECT_NE(fileAt(dir + "/src"), fileAt(dir + "/dst"));
  EXPECT_FALSE(fileAt(dir + "/link"));
  EXPECT_FALSE(fileAt(dir));
  EXPECT_FALSE(fileAt(dir + "/missing"));
}

TEST_F(CopyFile, FailedReadLeavesTheOldCopyWhole) {
  // A folder opens for reading but every read fails.
  ASSERT_EQ(g_mkdir((dir + "/sub").c_str(), 0755), 0);
  put("/dst", "older copy");
  EXPECT_FALSE(copyFile(dir + "/sub", dir + "/dst"));
  EXPECT_EQ(get("/dst"), "older copy");
  EXPECT_EQ(get("/dst.part"), "<missing>");
  // Without an older copy, a failed one must leave no file at the target name.
  EXPECT_FALSE(copyFile(dir + "/sub", dir + "/new"));
  EXPECT_FALSE(fileExists(dir + "/new"));
}

TEST_F(CopyFile, RunningTargetIsLeftAlone) {
  // This very test program is running: it is a busy target.
  std::string self = executablePath();
  ASSERT_FALSE(self.empty());
  struct stat before, after;
  ASSERT_EQ(stat(self.c_str(), &before), 0);
  put("/src", "replacement");
  EXPECT_FALSE(copyFile(dir + "/src", self));
  ASSERT_EQ(stat(self.c_str(), &after), 0);
  // A new inode would mean the file was replaced by a rename, a new size that it was rewritten in
  // place.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_size, before.st_size);
  EXPECT_FALSE(fileExists(self + ".part"));
}

TEST_F(CopyFile, SameFileComparesTheFilesNotTheirPaths) {
  put("/src", "a");
  put("/dst", "a");
  ASSERT_EQ(g_mkdir((dir + "/sub").c_str(), 0755), 0);
  put("/sub/file", "b");
  ASSERT_EQ(symlink((dir + "/src").c_str(), (dir + "/link").c_str()), 0);
  ASSERT_EQ(link((dir + "/src").c_str(), (dir + "/hard").c_str()), 0);
  ASSERT_EQ(symlink((dir + "/sub").c_str(), (dir + "/linkdir").c_str()), 0);
  // The kernel follows linkdir before applying "..", so linkdir/../sub/./file leads back to
  // /sub/file. A missing path does not even match itself, as there is no file to compare.
  struct Case {
    std::string a, b;
    bool same;
  } cases[] = {
      {dir + "/src", dir + "/src", true},
      {dir + "/src", dir + "/link", true},
      {dir + "/src", dir + "/hard", true},
      {dir + "/sub/file", dir + "/linkdir/file", true},
      {dir + "/sub/file", dir + "/linkdir/../sub/./file", true},
      {dir + "/src", dir + "/dst", false},  // equal bytes, another file
      {dir + "/src", dir + "/missing", false},
      {dir + "/missing", dir + "/missing", false},
      {"", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(sameFile(c.a, c.b), c.same) << c.a << " ~ " << c.b;
}

TEST_F(CopyFile, StartReportsAProgramThatCannotRunAndPassesTheMark) {
  // Started: the mark reaches its environment.
  put("/run.sh", "#!/bin/sh\nprintf '%s' \"$SELVARY_TEST_MARK\" > \"$0\".out\n");
  ASSERT_EQ(chmod((dir + "/run.sh").c_str(), 0755), 0);
  EXPECT_TRUE(startDetached(dir + "/run.sh", "SELVARY_TEST_MARK", "1"));
  // The program runs on its own, so its output is polled for up to 200 × 10 ms, about two seconds.
  // The shell creates the file before printf fills it, hence the wait for the text and not just
  // for the file.
  for (int i = 0; i < 200 && get("/run.sh.out") != "1"; ++i) g_usleep(10000);
  EXPECT_EQ(get("/run.sh.out"), "1");
  // TearDown does not list this name, and the folder must be empty to be removed.
  g_remove((dir + "/run.sh.out").c_str());
  // Not executable (as on a folder mounted noexec), or missing: false.
  ASSERT_EQ(chmod((dir + "/run.sh").c_str(), 0644), 0);
  EXPECT_FALSE(startDetached(dir + "/run.sh"));
  EXPECT_FALSE(startDetached(dir + "/missing"));
}

}  // namespace
}  // namespace selvary::desktop
