// Where the data folder lies: the data base from LOCALAPPDATA or the XDG
// rules, and home() made from it, on real folders.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/refresh.h"
#include "platform/linux/xdg_dirs.h"
#include "scratch.h"

namespace fs = std::filesystem;
using namespace selvary;

namespace {

// Fixture that gives each test a known starting state: the four base variables unset and a umask
// of 0. Both belong to the whole process, so TearDown puts them back for whatever test runs next.
class HomeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"LOCALAPPDATA", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "HOME"}) {
      const char* v = std::getenv(name);
      // Copied into a string because the pointer from getenv may not outlive the unsetenv below;
      // nullopt keeps "was unset" apart from "was empty".
      saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
      unsetenv(name);
    }
    // With no mask, a folder made with the usual 0777 would show as 0777, so the 0700 checks pass
    // only if the code sets the mode itself.
    oldMask_ = umask(0);
  }
  void TearDown() override {
    umask(oldMask_);
    for (auto& [name, v] : saved_) {
      if (v) setenv(name.c_str(), v->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }
  Scratch tmp;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  mode_t oldMask_ = 0;
};

TEST_F(HomeTest, PicksTheDataLocationAndCreatesTheFolder) {
  struct Case {
    const char* what;
    const char* local;
    const char* xdg;
    const char* home;
    const char* expected;  // relative to the temporary directory
  };
  // Values starting with "=" are set as written (relative); the others are
  // made absolute under the temporary directory.
  const Case cases[] = {
      {"LOCALAPPDATA first", "local", "xdg", "user", "local/Venrald Selvary"},
      {"trailing slash", "local/", nullptr, "user", "local/Venrald Selvary"},
      {"XDG_DATA_HOME", nullptr, "xdg/deep", "user", "xdg/deep/Venrald Selvary"},
      {"empty XDG_DATA_HOME", nullptr, "", "user", "user/.local/share/Venrald Selvary"},
      {"relative XDG_DATA_HOME", nullptr, "=xdg", "user", "user/.local/share/Venrald Selvary"},
      {"empty LOCALAPPDATA", "", "xdg", "user", "xdg/Venrald Selvary"},
      {"relative LOCALAPPDATA", "=local", nullptr, "user", "user/.local/share/Venrald Selvary"},
      {"default", nullptr, nullptr, "user", "user/.local/share/Venrald Selvary"},
  };
  // The cases share one temporary directory, so later ones meet folders that earlier ones made:
  // "user/.local/share" is expected four times.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Null unsets the variable, "=xdg" sets the relative "xdg", and "xdg" becomes an absolute path
    // under the temporary directory. An empty string is passed as it is, since joining it to the
    // directory would give a non-empty path.
    auto set = [&](const char* name, const char* v) {
      if (!v) unsetenv(name);
      else if (*v == '=') setenv(name, v + 1, 1);
      else setenv(name, *v ? (tmp.path() / v).c_str() : "", 1);
    };
    set("LOCALAPPDATA", c.local);
    set("XDG_DATA_HOME", c.xdg);
    set("HOME", c.home);
    fs::path expected = tmp.path() / c.expected;
    EXPECT_EQ(home(), expected.string());
    ASSERT_TRUE(fs::is_directory(expected));
    // The user's alone, whatever the umask.
    EXPECT_EQ(fs::status(expected).permissions(), fs::perms(0700));
    // The parent is checked too, as it may also have been missing: for "xdg/deep" that is "deep".
    EXPECT_EQ(fs::status(expected.parent_path()).permissions(), fs::perms(0700));
  }
  // Relative to the working folder, so the test must start where no "xdg" or "local" exists.
  EXPECT_FALSE(fs::exists("xdg")) << "a folder was made relative to the working folder";
  EXPECT_FALSE(fs::exists("local"));
}

TEST_F(HomeTest, RelativeBasesAreIgnored) {
  // A relative HOME would put the data under the working folder and give the
  // autostart entry a path that means nothing at login.
  const passwd* pw = getpwuid(getuid());
  ASSERT_NE(pw, nullptr);
  // Copied, as a later getpwuid call may overwrite the entry.
  std::string user = pw->pw_dir;
  struct Case {
    const char* what;
    const char* home;
    const char* xdg;
    std::string data, config;
  } cases[] = {
      {"relative HOME", "user", nullptr, user + "/.local/share", user + "/.config"},
      {"relative HOME and XDG bases", "user", "xdg", user + "/.local/share", user + "/.config"},
      {"absolute HOME, relative XDG bases", "/home/ana", "xdg", "/home/ana/.local/share", "/home/ana/.config"},
      {"absolute XDG bases", "user", "/x", "/x", "/x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setenv("HOME", c.home, 1);
    // One value drives both variables, so "/x" is expected for data and config alike.
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
      if (c.xdg) setenv(name, c.xdg, 1);
      else unsetenv(name);
    }
    EXPECT_EQ(dataHome(), c.data);
    EXPECT_EQ(configHome(), c.config);
  }
}

TEST_F(HomeTest, ReturnsThePathEvenWhenTheFolderCannotBeMade) {
  // A regular file as the base makes creating a folder beneath it fail even for root, which
  // permission bits would not.
  std::ofstream(tmp.path() / "file").close();
  setenv("LOCALAPPDATA", (tmp.path() / "file").c_str(), 1);
  EXPECT_EQ(home(), (tmp.path() / "file" / "Venrald Selvary").string());
}

}  // namespace
