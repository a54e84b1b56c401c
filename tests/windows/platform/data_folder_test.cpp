/*
 * Checks which base folder the program picks for its data, how folders are made, and which folders
 * are refused, all against real folders on the disk. Each test works under its own fresh folder,
 * brings one folder into a given state with Windows calls or Unix commands, then asks
 * folderDistrust or pathDistrust about it. The answer is text: empty when nothing stands against
 * the folder, otherwise a reason, of which the tests match only a fragment.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <aclapi.h>

#include "platform/data_folder.h"
#include "support.h"
#include "wide.h"

// Wine's security on its Unix-backed drives comes from the Unix owner and
// mode bits (the owner, SYSTEM, and Everyone for the "other" bits; group bits
// are not shown), and a list set through Windows is turned back into mode
// bits. So what is checked here is what Wine can show: the owner, write for
// everyone, links, and the kinds of entry; the finer lists real Windows
// keeps are judged in folder_rights_test.cpp.
namespace selvary::desktop {
namespace {

bool isFolder(const std::string& path) {
  // A missing path gives INVALID_FILE_ATTRIBUTES, which has every bit set, the directory bit too;
  // without the first comparison below it would pass for a folder.
  DWORD a = GetFileAttributesW(toWide(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Takes Unix paths, so callers pass Windows ones through test::unixPath first. A failed ASSERT
// leaves only this helper, and the calling test goes on.
void unix(const std::vector<std::string>& argv) { ASSERT_EQ(test::runUnix(argv), 0); }

// Replaces the folder's list instead of adding to it: SetEntriesInAclW gets no old list, so the
// new one holds this single entry. FILE_ADD_FILE alone must be enough for folderDistrust to
// object.
void grantEveryoneWrite(const std::string& folder) {
  EXPLICIT_ACCESSW access{};
  access.grfAccessPermissions = FILE_ADD_FILE;
  access.grfAccessMode = GRANT_ACCESS;
  access.grfInheritance = NO_INHERITANCE;
  access.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
  // The field is a pointer to non-const text, hence the cast.
  access.Trustee.ptstrName = const_cast<wchar_t*>(L"EVERYONE");
  PACL list = nullptr;
  ASSERT_EQ(SetEntriesInAclW(1, &access, nullptr, &list), DWORD(ERROR_SUCCESS));
  ASSERT_EQ(SetNamedSecurityInfoW(toWide(folder).data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                  list, nullptr),
            DWORD(ERROR_SUCCESS));
  // SetEntriesInAclW allocates the list, and the caller has to give it back with LocalFree.
  LocalFree(list);
}

TEST(DataFolder, TheBaseIsLocalAppDataAndTheShellsFolderWhenItIsEmptyOrRelative) {
  // The variable belongs to the whole process, so it is put back at the end for the tests that run
  // after this one.
  std::string saved = test::variable("LOCALAPPDATA");
  SetEnvironmentVariableW(L"LOCALAPPDATA", L"D:\\Profiles\\ann\\Local");
  EXPECT_EQ(dataBase(), "D:\\Profiles\\ann\\Local");
  SetEnvironmentVariableW(L"LOCALAPPDATA", L"\\\\server\\share\\ann");
  EXPECT_EQ(dataBase(), "\\\\server\\share\\ann");
  // "C:relative" names a drive but is still relative, to the current folder on that drive, so
  // looking for a colon is not enough to tell an absolute path.
  for (const wchar_t* unusable : {L"", L"relative\\folder", L"C:relative"}) {
    SetEnvironmentVariableW(L"LOCALAPPDATA", unusable);
    std::string base = dataBase();
    // Characters 1 and 2 of a path such as "C:\Users" are ":\", which shows an absolute path
    // without fixing the drive letter.
    EXPECT_EQ(base.substr(1, 2), ":\\") << base;
    // "AppData\Local" is 7 + 1 + 5 = 13 characters long.
    EXPECT_EQ(base.substr(base.size() - 13), "AppData\\Local") << base;
  }
  // A null value removes the variable, a different case from the empty one in the loop.
  SetEnvironmentVariableW(L"LOCALAPPDATA", nullptr);
  EXPECT_EQ(dataBase().substr(1, 2), ":\\");
  SetEnvironmentVariableW(L"LOCALAPPDATA", toWide(saved).c_str());
}

TEST(DataFolder, MakeFoldersMakesEachMissingLevel) {
  std::string dir = test::freshFolder("make");
  makeFolders(dir + "\\a\\b c\\Venrald Selvary");
  EXPECT_TRUE(isFolder(dir + "\\a\\b c\\Venrald Selvary"));
  // Forward slashes and a trailing separator have to work as well.
  makeFolders(dir + "/d/e/");
  EXPECT_TRUE(isFolder(dir + "\\d\\e"));
  makeFolders(dir + "\\a\\b c\\Venrald Selvary");  // there already: nothing changes
  EXPECT_TRUE(isFolder(dir + "\\a\\b c\\Venrald Selvary"));
  EXPECT_EQ(folderDistrust(dir + "\\a\\b c\\Venrald Selvary"), "");
}

// Each row's make function prepares the path it is handed, and the loop then compares the verdict
// with the row's fragment.
TEST(FolderTrust, AFolderIsTrustedOnlyWhenItIsAFolderOfTheUsersAlone) {
  std::string dir = test::freshFolder("trust");
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* distrust;
  };
  const Case cases[] = {
      {"a folder made by the program", [](const std::string& p) { makeFolders(p); }, ""},
      {"everyone granted writing by Windows", [](const std::string& p) { makeFolders(p); grantEveryoneWrite(p); },
       "may be written by"},
      {"everyone may write by its mode",
       [](const std::string& p) {
         makeFolders(p);
         unix({"/usr/bin/chmod", "o+w", test::unixPath(p)});
       },
       "may be written by"},
      {"another user's",
       [](const std::string& p) {
         makeFolders(p);
         unix({"/usr/bin/chown", "nobody", test::unixPath(p)});
       },
       "belongs to another user"},
      {"a file", [](const std::string& p) { test::spit(p, "x"); }, "is not a folder"},
      {"nothing", [](const std::string&) {}, "cannot be read"},
      {"a link to the user's own folder",
       [dir](const std::string& p) {
         makeFolders(dir + "\\real");
         unix({"/usr/bin/ln", "-s", test::unixPath(dir + "\\real"), test::unixPath(p)});
       },
       "is a link"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Every row gets a name not used before, case1 to case7, so the row that makes nothing really
    // asks about a missing path.
    std::string path = dir + "\\case" + std::to_string(++n);
    c.make(path);
    std::string why = folderDistrust(path);
    // An empty fragment is found in any text, so the rows that expect no reason need an exact
    // comparison.
    if (*c.distrust == '\0') {
      EXPECT_EQ(why, "") << c.what;
    } else {
      EXPECT_NE(why.find(c.distrust), std::string::npos) << c.what << ": " << why;
      // rfind with position 0 matches only at the start: the reason must open with the folder it
      // is about.
      EXPECT_EQ(why.rfind(path, 0), 0u) << c.what << ": " << why;
    }
  }
}

TEST(FolderTrust, AProgramIsNamedForAutostartOnlyWhenNoFolderOnTheWayIsOpenToOthers) {
  std::string dir = test::freshFolder("way");
  makeFolders(dir + "\\mine\\Venrald Selvary");
  // Selvary.exe is never created here, so the verdict comes from the folders on the way and needs
  // no file at the end.
  EXPECT_EQ(pathDistrust(dir + "\\mine\\Venrald Selvary\\Selvary.exe"), "");

  makeFolders(dir + "\\open\\Venrald Selvary");
  unix({"/usr/bin/chmod", "o+w", test::unixPath(dir + "\\open\\Venrald Selvary")});
  EXPECT_NE(pathDistrust(dir + "\\open\\Venrald Selvary\\Selvary.exe").find("may be written by"), std::string::npos);

  // A shared folder higher up (as /tmp is): others may delete what is in it.
  makeFolders(dir + "\\shared\\Venrald Selvary");
  unix({"/usr/bin/chmod", "1777", test::unixPath(dir + "\\shared")});
  std::string why = pathDistrust(dir + "\\shared\\Venrald Selvary\\Selvary.exe");
  // The space after "shared" matters: it shows that the reason names the shared folder itself and
  // not the one below it, whose path starts the same way.
  EXPECT_EQ(why.rfind(dir + "\\shared ", 0), 0u) << why;

  makeFolders(dir + "\\theirs\\Venrald Selvary");
  // Only the parent changes hands; the program's own folder still belongs to the user, so the
  // check must look further up.
  unix({"/usr/bin/chown", "nobody", test::unixPath(dir + "\\theirs")});
  EXPECT_NE(pathDistrust(dir + "\\theirs\\Venrald Selvary\\Selvary.exe").find("belongs to another user"),
            std::string::npos);

  EXPECT_NE(pathDistrust("Venrald Selvary\\Selvary.exe").find("not an absolute path"), std::string::npos);
  EXPECT_NE(pathDistrust("Selvary.exe").find("not an absolute path"), std::string::npos);
}

}  // namespace
}  // namespace selvary::desktop
