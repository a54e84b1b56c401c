// The autostart entry: a session launcher must read back exactly the
// program's path, whatever characters it holds.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/linux/autostart_entry.h"
#include "glib_launch.h"

namespace selvary {
namespace {

TEST(AutostartEntry, PlainPathIsQuoted) {
  EXPECT_EQ(autostartEntry("/home/ana/.local/share/Venrald Selvary/selvary", ""),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Venrald Selvary\n"
            "Exec=\"/home/ana/.local/share/Venrald Selvary/selvary\"\n"
            "TryExec=/home/ana/.local/share/Venrald Selvary/selvary\n");
}

// GLib, as GNOME's session reads and starts the entry, runs exactly the
// planted program at every awkward path.
TEST(AutostartEntry, GlibLaunchesTheProgramAtEveryPath) {
  namespace L = glib_launch;
  std::string dir = L::tempDir();
  std::string marker = dir + "/ran";
  for (const char* name : L::kAwkwardNames) {
    std::string program = dir + "/" + name + "/" + name;
    SCOPED_TRACE(program);
    L::plantProgram(program, marker);
    std::string entry = autostartEntry(program, "");
    EXPECT_EQ(L::launch(dir, entry, marker), program + "||") << entry;
  }
  std::system(("rm -rf '" + dir + "'").c_str());
}

// Once the program is gone, GLib skips the entry; a path that cannot be
// written in the entry gives no TryExec rather than a broken one.
TEST(AutostartEntry, TryExecHidesTheEntryOnceTheProgramIsGone) {
  namespace L = glib_launch;
  std::string dir = L::tempDir();
  std::string marker = dir + "/ran";
  for (const char* name : {"100% %f", "two  spaces"}) {
    std::string program = dir + "/" + name;
    L::plantProgram(program, marker);
    std::string entry = autostartEntry(program, "");
    g_unlink(program.c_str());
    EXPECT_EQ(L::launch(dir, entry, marker), "<GLib refused the entry>") << entry;
  }
  std::string entry = autostartEntry(dir + "/\xff/selvary", dir + "/\xfe.png");
  EXPECT_EQ(entry.find("TryExec="), std::string::npos) << entry;
  EXPECT_EQ(entry.find("Icon="), std::string::npos) << entry;
  std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(AutostartEntry, TryExecAndIconKeepTheirPaths) {
  const std::string program = "/x/tab\there/back\\slash/selvary";
  std::string entry = autostartEntry(program, "/x/icons/a\\b.png");
  GKeyFile* kf = g_key_file_new();
  ASSERT_TRUE(g_key_file_load_from_data(kf, entry.data(), entry.size(), G_KEY_FILE_NONE, nullptr));
  gchar* icon = g_key_file_get_string(kf, "Desktop Entry", "Icon", nullptr);
  gchar* tryExec = g_key_file_get_string(kf, "Desktop Entry", "TryExec", nullptr);
  EXPECT_STREQ(icon, "/x/icons/a\\b.png");
  EXPECT_STREQ(tryExec, program.c_str());
  g_free(icon);
  g_free(tryExec);
  g_key_file_free(kf);
}

TEST(AutostartFile, WrittenAndRemovedUnderTheConfigFolder) {
  gchar* dir = g_dir_make_tmp("selvary-autostart-XXXXXX", nullptr);
  ASSERT_NE(dir, nullptr);
  g_setenv("XDG_CONFIG_HOME", dir, TRUE);
  std::string path = std::string(dir) + "/autostart/VenraldSelvary.desktop";
  EXPECT_EQ(autostartPath(), path);

  auto entry = [&] {
    gchar* text = nullptr;
    if (!g_file_get_contents(path.c_str(), &text, nullptr, nullptr)) return std::string("<missing>");
    std::string s = text;
    g_free(text);
    return s;
  };
  auto inode = [&] {
    GStatBuf st;
    return g_stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  writeAutostartEntry("/p/selvary", "");
  EXPECT_EQ(entry(), autostartEntry("/p/selvary", ""));
  // Every start confirms the entry: an unchanged one is not written again, a
  // stale one is replaced.
  auto first = inode();
  writeAutostartEntry("/p/selvary", "");
  EXPECT_EQ(inode(), first);
  writeAutostartEntry("/q/selvary", "/q/icon.png");
  EXPECT_EQ(entry(), autostartEntry("/q/selvary", "/q/icon.png"));
  EXPECT_NE(inode(), first);

  // Turned off in the session's settings: a later start leaves it off.
  struct Disabled {
    const char* line;
    bool stays;
  } disabled[] = {
      {"Hidden=true", true},
      {"X-GNOME-Autostart-enabled=false", true},
      {"Hidden=false", false},
      {"X-GNOME-Autostart-enabled=true", false},
  };
  for (const Disabled& d : disabled) {
    std::string off = autostartEntry("/q/selvary", "/q/icon.png") + d.line + "\n";
    ASSERT_TRUE(g_file_set_contents(path.c_str(), off.c_str(), -1, nullptr));
    writeAutostartEntry("/q/selvary", "/q/icon.png");
    EXPECT_EQ(entry() == off, d.stays) << d.line;
  }

  // After "Remove" the entry is gone, and the next start writes it again.
  removeAutostartEntry();
  EXPECT_FALSE(g_file_test(path.c_str(), G_FILE_TEST_EXISTS));
  removeAutostartEntry();  // a second remove finds nothing and is no failure
  writeAutostartEntry("/q/selvary", "");
  EXPECT_EQ(entry(), autostartEntry("/q/selvary", ""));
  removeAutostartEntry();

  g_rmdir((std::string(dir) + "/autostart").c_str());
  g_rmdir(dir);
  g_free(dir);
}

}  // namespace
}  // namespace selvary
