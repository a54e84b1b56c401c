// The applications-menu entry: valid for desktop-file-validate, its actions
// run the program with the tray's commands, and a launcher reads back the
// program's path whatever characters it holds; icons under an earlier name go.
#include <gio/gdesktopappinfo.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/ui/tray_menu.h"
#include "platform/linux/icons.h"
#include "platform/linux/menu_entry.h"
#include "glib_launch.h"
#include "../missing.h"

namespace selvary {
namespace {

std::string tempDir() {
  gchar* d = g_dir_make_tmp("selvary-menu-XXXXXX", nullptr);
  std::string out = d;
  g_free(d);
  return out;
}

// argv of an Exec value as a launcher runs it: split by the quoting rules,
// then "%%", the only field code used, read as "%".
std::vector<std::string> argvOf(const std::string& exec) {
  gint argc = 0;
  gchar** argv = nullptr;
  EXPECT_TRUE(g_shell_parse_argv(exec.c_str(), &argc, &argv, nullptr)) << exec;
  std::vector<std::string> out;
  for (gint i = 0; i < argc; ++i) {
    std::string arg;
    for (const char* p = argv[i]; *p; ++p) {
      if (p[0] == '%' && p[1] == '%') ++p;
      arg += *p;
    }
    out.push_back(arg);
  }
  g_strfreev(argv);
  return out;
}

std::string readKey(GKeyFile* kf, const char* group, const char* key) {
  gchar* v = g_key_file_get_string(kf, group, key, nullptr);
  std::string out = v ? v : "";
  g_free(v);
  return out;
}

TEST(MenuEntry, PassesDesktopFileValidate) {
  if (std::system("command -v desktop-file-validate >/dev/null") != 0) SKIP_UNLESS_CI("no desktop-file-validate");
  std::string dir = tempDir();
  for (const char* program : {"/home/ana/.local/share/Venrald Selvary/selvary", "/opt/50% off/$HOME/\"q\"/selvary"}) {
    std::string path = dir + "/org.venrald.Selvary.desktop";
    std::string entry = menuEntry(program, launcherActions());
    ASSERT_TRUE(g_file_set_contents(path.c_str(), entry.data(), entry.size(), nullptr));
    std::string cmd = "desktop-file-validate '" + path + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    EXPECT_EQ(pclose(p), 0) << out << entry;
    EXPECT_EQ(out, "") << entry;  // not even a hint
    g_unlink(path.c_str());
  }
  g_rmdir(dir.c_str());
}

// The keys a launcher reads: name, icon, the main action marked as coming
// from the menu, and the three tray commands as actions.
void expectMenuEntry(const std::string& entry, const std::string& program) {
  GKeyFile* kf = g_key_file_new();
  ASSERT_TRUE(g_key_file_load_from_data(kf, entry.data(), entry.size(), G_KEY_FILE_NONE, nullptr));
  GDesktopAppInfo* info = g_desktop_app_info_new_from_keyfile(kf);
  ASSERT_NE(info, nullptr);
  EXPECT_STREQ(g_app_info_get_name(G_APP_INFO(info)), "Selvary");
  EXPECT_EQ(readKey(kf, "Desktop Entry", "Icon"), "org.venrald.Selvary");
  EXPECT_EQ(readKey(kf, "Desktop Entry", "Categories"), "Utility;");
  EXPECT_EQ(readKey(kf, "Desktop Entry", "Comment"), "A teacher's quote on your desktop every day");
  EXPECT_EQ(readKey(kf, "Desktop Entry", "StartupNotify"), "true");
  // Read as the shell reads it: one window, so no "New Window" row.
  EXPECT_TRUE(g_desktop_app_info_has_key(info, "X-GNOME-SingleWindow"));
  EXPECT_TRUE(g_desktop_app_info_get_boolean(info, "X-GNOME-SingleWindow"));

  // The main action: a start marked as coming from the menu.
  EXPECT_EQ(argvOf(g_app_info_get_commandline(G_APP_INFO(info))),
            (std::vector<std::string>{"env", "SELVARY_FROM_MENU=1", program}));

  struct Want {
    const char* id;
    const char* name;
    const char* option;
  } want[] = {
      {"listen", "Hear today\u2019s quote", "--listen"},
      {"show-again", "Show today\u2019s quote again", "--show-again"},
      {"stop", "Stop Selvary (until you next log in)", "--stop"},
  };
  const gchar* const* actions = g_desktop_app_info_list_actions(info);
  ASSERT_EQ(g_strv_length(const_cast<gchar**>(actions)), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(want[i].id);
    EXPECT_STREQ(actions[i], want[i].id);
    gchar* name = g_desktop_app_info_get_action_name(info, want[i].id);
    EXPECT_STREQ(name, want[i].name);
    g_free(name);
    std::string group = std::string("Desktop Action ") + want[i].id;
    EXPECT_EQ(argvOf(readKey(kf, group.c_str(), "Exec")), (std::vector<std::string>{program, want[i].option}));
  }
  g_object_unref(info);
  g_key_file_free(kf);
}

TEST(MenuEntry, ActionsRunTheProgramWithTheTrayCommands) {
  expectMenuEntry(menuEntry("/opt/off/$HOME/\"q\"/selvary", launcherActions()), "/opt/off/$HOME/\"q\"/selvary");
}

// Launched through GLib as a desktop's menu does: the main action marked as
// coming from the menu and each command's action run exactly the planted
// program, at every awkward path.
TEST(MenuEntry, GlibLaunchesEveryActionAtEveryPath) {
  namespace L = glib_launch;
  std::string dir = L::tempDir();
  std::string marker = dir + "/ran";
  for (const char* name : L::kAwkwardNames) {
    std::string program = dir + "/" + name + "/" + name;
    SCOPED_TRACE(program);
    L::plantProgram(program, marker);
    std::string entry = menuEntry(program, launcherActions());
    EXPECT_EQ(L::launch(dir, entry, marker), program + "||1") << entry;
    for (const char* action : {"listen", "show-again", "stop"}) {
      EXPECT_EQ(L::launch(dir, entry, marker, action), program + "|--" + action + "|") << entry;
    }
  }
  std::system(("rm -rf '" + dir + "'").c_str());
}

// The package's own entry (installed in /usr/share/applications) offers the
// same commands, and an open from the menu shows the window there too.
TEST(MenuEntry, PackagedEntryMatchesTheOneTheProgramWrites) {
  gchar* text = nullptr;
  gsize size = 0;
  ASSERT_TRUE(g_file_get_contents(SELVARY_PACKAGED_ENTRY, &text, &size, nullptr));
  std::string entry(text, size);
  g_free(text);
  // TryExec hides the entry where no selvary is on the PATH, as here.
  const std::string tryExec = "TryExec=selvary\n";
  size_t at = entry.find(tryExec);
  ASSERT_NE(at, std::string::npos);
  expectMenuEntry(entry.erase(at, tryExec.size()), "selvary");
}

TEST(MenuEntry, WrittenUnderXdgDataHomeWithItsIconAndRemoved) {
  std::string dir = tempDir();
  g_setenv("XDG_DATA_HOME", dir.c_str(), TRUE);
  writeMenuEntry("/usr/local/bin/selvary", launcherActions());
  EXPECT_EQ(menuEntryPath(), dir + "/applications/org.venrald.Selvary.desktop");
  EXPECT_TRUE(g_file_test(menuEntryPath().c_str(), G_FILE_TEST_IS_REGULAR));
  for (const char* size : {"16x16", "48x48", "256x256"}) {
    std::string icon = dir + "/icons/hicolor/" + size + "/apps/org.venrald.Selvary.png";
    EXPECT_TRUE(g_file_test(icon.c_str(), G_FILE_TEST_IS_REGULAR)) << icon;
  }
  removeMenuEntry();
  EXPECT_FALSE(g_file_test(menuEntryPath().c_str(), G_FILE_TEST_EXISTS));
  g_unsetenv("XDG_DATA_HOME");
  std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(MenuEntry, IconsUnderTheOldNameAreReplaced) {
  std::string dir = tempDir();
  std::string apps = dir + "/icons/hicolor/48x48/apps";
  ASSERT_EQ(g_mkdir_with_parents(apps.c_str(), 0700), 0);
  std::string old = apps + "/venrald-selvary.png";
  ASSERT_TRUE(g_file_set_contents(old.c_str(), "png", 3, nullptr));
  EXPECT_EQ(installIcons(dir), dir + "/icons");
  EXPECT_FALSE(g_file_test(old.c_str(), G_FILE_TEST_EXISTS));
  EXPECT_TRUE(g_file_test((apps + "/org.venrald.Selvary.png").c_str(), G_FILE_TEST_IS_REGULAR));
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
}  // namespace selvary
