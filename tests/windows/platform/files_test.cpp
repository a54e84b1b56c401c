/*
 * Exercises the file helpers on real files: copying, replacing, reading, removing, listing and
 * comparing. Writes go through a neighbour named like the target plus ".part", so the tests plant
 * links at that name beforehand and look for leftovers afterwards. One test needs a program that
 * is really running, and for that it starts a copy of this test program in the "hold" child mode.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "platform/files.h"
#include "platform/process.h"
#include "support.h"
#include "wide.h"

namespace selvary::desktop {
namespace {

using test::freshFolder;
using test::slurp;
using test::spit;

// A second name for a file: what another program could leave at a name the
// program is about to write. Wine makes hard links as Windows does.
void plantHardLink(const std::string& target, const std::string& at) {
  // Both names now lead to the same data, so a write through one would show in the other.
  ASSERT_TRUE(CreateHardLinkW(toWide(at).c_str(), toWide(target).c_str(), nullptr));
}

// A symbolic link as Windows makes one; false where the platform made none
// (Wine 8's CreateSymbolicLinkW reports success and makes nothing, and a
// Unix link made beside it is not a reparse point to Windows programs).
bool plantSymbolicLink(const std::string& target, const std::string& at, bool folder) {
  DWORD flags = (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
  CreateSymbolicLinkW(toWide(at).c_str(), toWide(target).c_str(), flags);
  // The call's own result proves nothing here, so the name is looked at instead.
  // GetFileAttributesW describes the link itself and not its target, which is why the reparse bit
  // can be seen.
  DWORD attributes = GetFileAttributesW(toWide(at).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

constexpr const char* kNoLinks = "this platform makes no symbolic links (Wine 8); real Windows runs this";

const test::ChildMode holdOpen("hold", [] {
  // Runs until the test lets it go: a program whose file is in use.
  HANDLE go = OpenEventW(SYNCHRONIZE, FALSE, test::variable("SELVARY_TEST_EVENT") == "" ? L"" :
                         toWide(test::variable("SELVARY_TEST_EVENT")).c_str());
  // Exit code 2 tells a missing event apart from a normal release, which gives 0.
  if (!go) return 2;
  // The limit of two minutes ends the child even if the test dies before it sets the event.
  WaitForSingleObject(go, 120000);
  return 0;
});

TEST(Files, CopyFileMakesAWholeCopyUnderTheNameAndNoPartIsLeft) {
  std::string dir = freshFolder("copy");
  std::string from = dir + "\\from.bin", to = dir + "\\to.exe";
  std::string data(300000, '\0');
  // Multiplying by 7 runs through all 256 byte values before repeating (i = 37 gives 259, stored
  // as 3), so zero bytes and line ends are in the data and a copy made as text would differ.
  for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7);
  spit(from, data);
  // The target exists already, so the copy must replace it.
  spit(to, "an old copy");
  std::optional<FileId> id = copyFile(from, to);
  ASSERT_TRUE(id);
  EXPECT_EQ(slurp(to), data);
  // The id handed back must be that of the file under its final name.
  EXPECT_EQ(fileAt(to), id);
  EXPECT_FALSE(fileExists(to + ".part"));
  EXPECT_FALSE(copyFile(dir + "\\missing", dir + "\\other.exe"));
  // A failed copy must not leave an empty target behind.
  EXPECT_FALSE(fileExists(dir + "\\other.exe"));
}

TEST(Files, AnotherNameAtThePartNameIsTakenAwayNotWrittenThrough) {
  std::string dir = freshFolder("plant");
  std::string victim = dir + "\\victim.txt", from = dir + "\\from.bin", to = dir + "\\to.exe";
  spit(victim, "keep me");
  spit(from, "program");
  // Opening the .part name and writing into it would overwrite victim.txt; the planted name has to
  // go before the new data is written.
  plantHardLink(victim, to + ".part");
  ASSERT_TRUE(copyFile(from, to));
  EXPECT_EQ(slurp(victim), "keep me");
  EXPECT_EQ(slurp(to), "program");

  plantHardLink(victim, dir + "\\state.txt.part");
  std::string error;
  ASSERT_TRUE(replaceFile(dir + "\\state.txt", "state", error)) << error;
  EXPECT_EQ(slurp(victim), "keep me");
  EXPECT_EQ(slurp(dir + "\\state.txt"), "state");
}

TEST(Files, ASymbolicLinkIsNeitherFollowedNorWrittenThrough) {
  std::string dir = freshFolder("symlink");
  std::string victim = dir + "\\victim.txt";
  spit(victim, "keep me");
  // Only the first link may skip the test. Once it has worked the platform makes links, so later
  // ones are asserted.
  if (!plantSymbolicLink(victim, dir + "\\link", false)) GTEST_SKIP() << kNoLinks;
  EXPECT_FALSE(fileAt(dir + "\\link"));
  EXPECT_EQ(readSmallFile(dir + "\\link", 100), std::nullopt);
  ASSERT_TRUE(plantSymbolicLink(victim, dir + "\\to.exe.part", false));
  spit(dir + "\\from.bin", "program");
  ASSERT_TRUE(copyFile(dir + "\\from.bin", dir + "\\to.exe"));
  EXPECT_EQ(slurp(victim), "keep me");
  EXPECT_TRUE(removeFile(dir + "\\link"));
  EXPECT_EQ(slurp(victim), "keep me");
  std::string folder = dir + "\\folder";
  CreateDirectoryW(toWide(folder).c_str(), nullptr);
  spit(folder + "\\inside", "inside");
  ASSERT_TRUE(plantSymbolicLink(folder, dir + "\\folderlink", true));
  // Removing a link to a folder takes the link alone; the file inside the real folder must still
  // be there.
  EXPECT_TRUE(removeFile(dir + "\\folderlink"));
  EXPECT_EQ(slurp(folder + "\\inside"), "inside");
}

TEST(Files, ARunningProgramIsLeftAsItIs) {
  std::string dir = freshFolder("running");
  std::string running = dir + "\\Selvary.exe", from = dir + "\\new.exe";
  ASSERT_TRUE(copyFile(executablePath(), running));
  spit(from, "a newer program");
  std::string name = "SelvaryTestHold" + std::to_string(GetCurrentProcessId());
  // Created before the child starts, so the child can open it by name. It is a manual-reset event
  // and its handle stays open until the child has ended, so a child that is slow to start still
  // finds it set. The process id in the name keeps parallel runs apart.
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, toWide(name).c_str());
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // The child inherits these variables, and they are how the copy learns to hold and on which
  // event.
  SetEnvironmentVariableW(L"SELVARY_TEST_CHILD", L"hold");
  SetEnvironmentVariableW(L"SELVARY_TEST_EVENT", toWide(name).c_str());
  // CreateProcessW may write into the command line, so it gets a changeable string and not a
  // literal.
  std::wstring line = L"\"" + toWide(running) + L"\"";
  ASSERT_TRUE(CreateProcessW(toWide(running).c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  // Cleared at once, or programs started later from this process would inherit the hold mode.
  SetEnvironmentVariableW(L"SELVARY_TEST_CHILD", nullptr);
  CloseHandle(pi.hThread);
  std::string before = slurp(running);

  // Windows does not let the file of a running program be overwritten, so the copy must fail,
  // change nothing and clear away its .part.
  EXPECT_FALSE(copyFile(from, running));
  EXPECT_EQ(slurp(running), before);
  EXPECT_FALSE(fileExists(running + ".part"));

  SetEvent(go);
  EXPECT_EQ(test::waitExit(pi.hProcess), 0);
  CloseHandle(go);
  // Once it has ended the copy goes in.
  EXPECT_TRUE(copyFile(from, running));
  EXPECT_EQ(slurp(running), "a newer program");
}

TEST(Files, ReplaceFileLeavesThePathAsItWasWhenItCannotWrite) {
  std::string dir = freshFolder("replace");
  std::string path = dir + "\\showing.txt", error;
  ASSERT_TRUE(replaceFile(path, "first", error)) << error;
  ASSERT_TRUE(replaceFile(path, "second", error)) << error;
  EXPECT_EQ(slurp(path), "second");
  EXPECT_FALSE(fileExists(path + ".part"));

  // No folder to write in: nothing is made, and the reason names the file.
  error.clear();
  EXPECT_FALSE(replaceFile(dir + "\\none\\showing.txt", "x", error));
  EXPECT_NE(error.find("showing.txt.part"), std::string::npos) << error;

  // A folder holds the name: it stays, and the .part goes again.
  std::string folder = dir + "\\taken";
  CreateDirectoryW(toWide(folder).c_str(), nullptr);
  spit(folder + "\\inside", "inside");
  // Emptied so that the text checked next can only come from this call.
  error.clear();
  EXPECT_FALSE(replaceFile(folder, "x", error));
  EXPECT_NE(error.find("cannot replace"), std::string::npos) << error;
  EXPECT_EQ(slurp(folder + "\\inside"), "inside");
  EXPECT_FALSE(fileExists(folder + ".part"));
}

// The limit is inclusive: five bytes pass with a limit of 5, while a limit of 4 gives nothing at
// all, not the first four bytes.
TEST(Files, ReadSmallFileTakesOnlyAPlainFileWithinTheLimit) {
  std::string dir = freshFolder("read");
  spit(dir + "\\five", "12345");
  EXPECT_EQ(readSmallFile(dir + "\\five", 5), "12345");
  EXPECT_EQ(readSmallFile(dir + "\\five", 100), "12345");
  EXPECT_EQ(readSmallFile(dir + "\\five", 4), std::nullopt);
  spit(dir + "\\empty", "");
  // An empty file yields an empty string, which callers can tell from the nullopt of a failure.
  EXPECT_EQ(readSmallFile(dir + "\\empty", 4), "");
  EXPECT_EQ(readSmallFile(dir, 100), std::nullopt);
  EXPECT_EQ(readSmallFile(dir + "\\missing", 100), std::nullopt);

  // A pipe with nobody writing would hold a reader for ever.
  std::wstring pipe = L"\\\\.\\pipe\\selvary-test-" + std::to_wstring(GetCurrentProcessId());
  // The pipe exists but nothing is ever written to it, so a read that waited for data would hang
  // this test.
  HANDLE server = CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  EXPECT_EQ(readSmallFile(toUtf8(pipe), 100), std::nullopt);
  CloseHandle(server);
}

TEST(Files, RemoveFileTakesTheNameAwayAndNotTheFileBehindIt) {
  std::string dir = freshFolder("remove");
  spit(dir + "\\victim", "keep me");
  plantHardLink(dir + "\\victim", dir + "\\other");
  EXPECT_TRUE(removeFile(dir + "\\other"));
  EXPECT_FALSE(fileExists(dir + "\\other"));
  EXPECT_EQ(slurp(dir + "\\victim"), "keep me");

  std::string folder = dir + "\\folder";
  CreateDirectoryW(toWide(folder).c_str(), nullptr);
  // Folders are refused, even an empty one like this.
  EXPECT_FALSE(removeFile(folder));
  EXPECT_NE(GetFileAttributesW(toWide(folder).c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(removeFile(dir + "\\missing"));
}

TEST(Files, FolderEntriesNamesWhatIsThereInUtf8) {
  std::string dir = freshFolder("entries");
  spit(dir + "\\quote-1796083200.jpg", "");
  spit(dir + "\\G\xc3\xa4n \xc2\xb7 x.txt", "");
  CreateDirectoryW(toWide(dir + "\\webview").c_str(), nullptr);
  std::vector<std::string> names = folderEntries(dir);
  // The order of a folder listing is not promised, so the names are sorted by byte: "G" comes
  // before "q" and "w". The exact comparison also shows that "." and ".." are left out.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"G\xc3\xa4n \xc2\xb7 x.txt", "quote-1796083200.jpg", "webview"}));
  EXPECT_TRUE(folderEntries(dir + "\\missing").empty());
}

TEST(Files, PathsLeadToTheSameFileWhateverTheirSpelling) {
  std::string dir = freshFolder("same");
  spit(dir + "\\Selvary.exe", "x");
  // Same content as Selvary.exe, so the comparison must go by the file's identity and not by its
  // bytes.
  spit(dir + "\\other.exe", "x");
  std::string upper = dir + "\\SELVARY.EXE";
  std::string slashes = dir + "/./Selvary.exe";
  EXPECT_TRUE(sameFile(dir + "\\Selvary.exe", upper));
  EXPECT_TRUE(sameFile(dir + "\\Selvary.exe", slashes));
  EXPECT_FALSE(sameFile(dir + "\\Selvary.exe", dir + "\\other.exe"));
  EXPECT_FALSE(sameFile(dir + "\\Selvary.exe", dir + "\\missing.exe"));
  // Equal strings are not enough: two empty paths lead to no file, so they are not the same one.
  EXPECT_FALSE(sameFile("", ""));
  EXPECT_TRUE(fileAt(upper));
  EXPECT_FALSE(fileAt(dir));
  EXPECT_TRUE(fileExists(upper));
  EXPECT_FALSE(fileExists(dir));
  EXPECT_EQ(joinPath("C:\\a", "b"), "C:\\a\\b");
  // A root already ends in a separator and must not get a second.
  EXPECT_EQ(joinPath("C:\\", "b"), "C:\\b");
  EXPECT_EQ(joinPath("", "b"), "b");
}

}  // namespace
}  // namespace selvary::desktop
