// Desktop entries launched the way a GNOME session launches them: GLib's own
// desktop-entry reader and launcher. The program is a script planted at the
// path under test that records how it was run, so a marker proves that GLib
// ran exactly that file.
#pragma once

#include <gio/gdesktopappinfo.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace selvary::glib_launch {

// Folder names a launcher has tripped on; the program is planted under each,
// named the same. Every character that means something to the entry's own
// escapes, the Exec quoting, field codes, env, the shell or UTF-8.
inline const char* const kAwkwardNames[] = {
    "two  spaces and tab\there",
    "o\"brien's \"quotes\"",
    "back\\slash\\\\double",
    "$HOME ${HOME} $(touch marker) `id`",
    "100% %f %U",
    "50%% off %%",
    "a=b",
    "Jos\u00e9 \u00fcn\u00ef \u65e5\u672c",
    "not utf8 \xff\xfe\xc3",
    "line\nbreak",
    "ends in a line break\n",
};

constexpr auto kWait = std::chrono::seconds(10);

// A fresh private folder.
inline std::string tempDir() {
  gchar* d = g_dir_make_tmp("selvary-launch-XXXXXX", nullptr);
  std::string out = d ? d : "";
  g_free(d);
  return out;
}

inline std::string slurp(const std::string& path) {
  gchar* text = nullptr;
  gsize size = 0;
  if (!g_file_get_contents(path.c_str(), &text, &size, nullptr)) return {};
  std::string out(text, size);
  g_free(text);
  return out;
}

// Plants an executable script at program (making its folder) that writes
// "<the path it was run as>|<its arguments>|<SELVARY_FROM_MENU>" to marker.
inline void plantProgram(const std::string& program, const std::string& marker) {
  gchar* folder = g_path_get_dirname(program.c_str());
  ASSERT_EQ(g_mkdir_with_parents(folder, 0700), 0) << folder;
  g_free(folder);
  std::string script = "#!/bin/sh\nprintf '%s|%s|%s' \"$0\" \"$*\" \"${SELVARY_FROM_MENU-}\" > '" + marker +
                       ".part' && mv '" + marker + ".part' '" + marker + "'\n";
  ASSERT_TRUE(g_file_set_contents(program.c_str(), script.data(), static_cast<gssize>(script.size()), nullptr));
  ASSERT_EQ(g_chmod(program.c_str(), 0700), 0);
}

// Writes entry to a file, loads it with GLib and launches it (its main
// action, or the named one); what the marker then says, or why nothing ran.
inline std::string launch(const std::string& dir, const std::string& entry, const std::string& marker,
                          const char* action = nullptr) {
  std::string file = dir + "/entry.desktop";
  if (!g_file_set_contents(file.c_str(), entry.data(), static_cast<gssize>(entry.size()), nullptr))
    return "<entry not written>";
  g_unlink(marker.c_str());
  // No session bus: GLib would announce the launch there, or start one.
  std::string bus = g_getenv("DBUS_SESSION_BUS_ADDRESS") ? g_getenv("DBUS_SESSION_BUS_ADDRESS") : "";
  g_setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", TRUE);
  GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(file.c_str());
  std::string result;
  if (!info) {
    result = "<GLib refused the entry>";
  } else {
    GError* error = nullptr;
    if (action) {
      g_desktop_app_info_launch_action(info, action, nullptr);
    } else if (!g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error)) {
      result = std::string("<not launched: ") + error->message + ">";
      g_error_free(error);
    }
    g_object_unref(info);
  }
  if (bus.empty()) {
    g_unsetenv("DBUS_SESSION_BUS_ADDRESS");
  } else {
    g_setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), TRUE);
  }
  if (!result.empty()) return result;
  auto end = std::chrono::steady_clock::now() + kWait;
  while (!g_file_test(marker.c_str(), G_FILE_TEST_EXISTS) && std::chrono::steady_clock::now() < end) {
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(10000);
  }
  std::string said = slurp(marker);
  return said.empty() ? "<the program did not run>" : said;
}

}  // namespace selvary::glib_launch
