// Which setter a session gets, from its environment and its bus; and the
// quoting that carries a path into plasmashell's script.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "platform/linux/wallpaper/setters.h"

namespace {

using selvary::wallpaper::Family;

struct Case {
  const char* what;
  std::map<std::string, std::string> env;
  std::set<std::string> owned;
  Family expected;
};

TEST(ChooseDesktop, FromEnvironmentThenBus) {
  const Case cases[] = {
      {"Ubuntu's pair", {{"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}}, {}, Family::gnome},
      {"case does not matter", {{"XDG_CURRENT_DESKTOP", "xfce"}}, {}, Family::xfce},
      {"Cinnamon's X- name", {{"XDG_CURRENT_DESKTOP", "X-Cinnamon"}}, {}, Family::cinnamon},
      {"Budgie", {{"XDG_CURRENT_DESKTOP", "Budgie:GNOME"}}, {}, Family::gnome},
      {"first known entry wins", {{"XDG_CURRENT_DESKTOP", "Hyprland:KDE:GNOME"}}, {}, Family::kde},
      {"MATE", {{"XDG_CURRENT_DESKTOP", "MATE"}}, {}, Family::mate},
      {"LXQt", {{"XDG_CURRENT_DESKTOP", "LXQt"}}, {}, Family::lxqt},
      {"XDG before the session name",
       {{"XDG_CURRENT_DESKTOP", "KDE"}, {"DESKTOP_SESSION", "gnome"}}, {}, Family::kde},
      {"unknown XDG falls to the session", {{"XDG_CURRENT_DESKTOP", "Foo"}, {"DESKTOP_SESSION", "mate"}}, {},
       Family::mate},
      {"session with a suffix", {{"DESKTOP_SESSION", "plasmawayland"}}, {}, Family::kde},
      {"session as a path", {{"DESKTOP_SESSION", "/usr/share/xsessions/cinnamon"}}, {}, Family::cinnamon},
      {"KDE_FULL_SESSION", {{"KDE_FULL_SESSION", "true"}}, {}, Family::kde},
      {"Debian's sway session sets only SWAYSOCK", {{"SWAYSOCK", "/run/user/1000/sway-ipc.sock"}}, {},
       Family::sway},
      {"plasmashell on the bus", {}, {"org.kde.plasmashell"}, Family::kde},
      {"Xfce's session manager on the bus", {}, {"org.xfce.SessionManager"}, Family::xfce},
      {"the environment before the bus", {{"XDG_CURRENT_DESKTOP", "MATE"}}, {"org.kde.plasmashell"},
       Family::mate},
      {"empty values count as unset", {{"XDG_CURRENT_DESKTOP", ""}, {"SWAYSOCK", ""}}, {}, Family::other},
      {"nothing known", {{"XDG_CURRENT_DESKTOP", "Hyprland"}}, {"org.example.Other"}, Family::other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Family got = selvary::wallpaper::choose(
        [&](const char* name) -> const char* {
          auto it = c.env.find(name);
          return it == c.env.end() ? nullptr : it->second.c_str();
        },
        [&](const char* name) { return c.owned.contains(name); });
    EXPECT_EQ(got, c.expected);
  }
}

// The literal goes into JavaScript source: no character of the text may end
// it or change meaning, and nothing outside printable ASCII travels raw.
TEST(PlasmaScript, StringLiteralEscapes) {
  EXPECT_EQ(selvary::wallpaper::jsString("file:///home/o'brien/a b.jpg"), "\"file:///home/o'brien/a b.jpg\"");
  EXPECT_EQ(selvary::wallpaper::jsString("\"\\\n"), "\"\\\"\\\\\\u000a\"");
  EXPECT_EQ(selvary::wallpaper::jsString("Jos\u00e9\u2028\U0001F600"), "\"Jos\\u00e9\\u2028\\ud83d\\ude00\"");
}

// Text that is not UTF-8 (a path's bytes, cut anywhere): each stray byte
// becomes U+FFFD, and the reading stops at the text's end, even when the
// text ends inside a sequence.
TEST(PlasmaScript, StringLiteralOfInvalidUtf8) {
  struct Case {
    std::string text, literal;
  } cases[] = {
      {"\xe2\x82", "\"\\ufffd\\ufffd\""},
      {"\xf0\x9f\x98", "\"\\ufffd\\ufffd\\ufffd\""},
      {"a\xff" "b\xfe", "\"a\\ufffdb\\ufffd\""},
      {"\xc3(\xc3\xa9", "\"\\ufffd(\\u00e9\""},
      {"\xc0\xaf/", "\"\\ufffd\\ufffd/\""},
      {std::string("x\0y", 3), "\"x\\ufffdy\""},
  };
  for (const Case& c : cases) EXPECT_EQ(selvary::wallpaper::jsString(c.text), c.literal) << c.literal;
}

}  // namespace
