/*
 * Works out which desktop family a session belongs to, and gives each family the name shown in
 * messages. Evidence is tried in a fixed order: the entries of XDG_CURRENT_DESKTOP, then
 * DESKTOP_SESSION, then KDE_FULL_SESSION and SWAYSOCK, and last the owners of names on the session
 * bus. The first match ends the search, so a later source counts only when the earlier ones named
 * nothing known. Environment and bus are reached through the two functions passed in, and no state
 * is kept between calls.
 */
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "setters.h"

namespace selvary::wallpaper {
namespace {

struct Name {
  std::string_view name;
  Family family;
};

// Entries of XDG_CURRENT_DESKTOP, lower case.
constexpr Name kCurrentDesktops[] = {
    {"gnome", Family::gnome},      {"ubuntu", Family::gnome}, {"budgie", Family::gnome},
    {"pantheon", Family::gnome},   {"unity", Family::gnome},  {"gnome-classic", Family::gnome},
    {"gnome-flashback", Family::gnome},
    {"x-cinnamon", Family::cinnamon}, {"cinnamon", Family::cinnamon},
    {"mate", Family::mate},        {"xfce", Family::xfce},    {"kde", Family::kde},
    {"lxqt", Family::lxqt},        {"sway", Family::sway},
};

// DESKTOP_SESSION values: the session file's name, often with a suffix
// ("plasmawayland", "budgie-desktop", "gnome-xorg"), so matched by prefix.
constexpr Name kSessions[] = {
    {"gnome", Family::gnome},  {"ubuntu", Family::gnome}, {"budgie", Family::gnome}, {"pantheon", Family::gnome},
    {"unity", Family::gnome},  {"cinnamon", Family::cinnamon}, {"mate", Family::mate}, {"xfce", Family::xfce},
    {"plasma", Family::kde},   {"kde", Family::kde},      {"lxqt", Family::lxqt},    {"sway", Family::sway},
};

// Names that a running desktop's own processes own on the session bus.
constexpr std::pair<const char*, Family> kBusNames[] = {
    {"org.kde.plasmashell", Family::kde},  {"org.cinnamon", Family::cinnamon},
    {"org.xfce.SessionManager", Family::xfce}, {"org.lxqt.session", Family::lxqt},
    {"org.gnome.Shell", Family::gnome},
};

// The lambda takes unsigned char because std::tolower is undefined for negative values other than
// EOF, which a plain char holding a non-ASCII byte can be.
std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// An empty variable counts as unset, so choose() moves on to the next source.
bool set(const char* value) { return value && *value; }

}  // namespace

std::string displayName(Family family) {
  switch (family) {
    case Family::gnome: return "GNOME";
    case Family::cinnamon: return "Cinnamon";
    case Family::mate: return "MATE";
    case Family::xfce: return "Xfce";
    case Family::kde: return "KDE Plasma";
    case Family::lxqt: return "LXQt";
    case Family::sway: return "sway";
    case Family::other: break;
  }
  return "this desktop";
}

Family choose(const std::function<const char*(const char*)>& getenv,
              const std::function<bool(const char*)>& busNameOwned) {
  if (const char* current = getenv("XDG_CURRENT_DESKTOP"); set(current)) {
    std::string_view list = current;
    // The first entry that names a known desktop wins ("ubuntu:GNOME").
    while (!list.empty()) {
      std::size_t colon = list.find(':');
      std::string entry = lower(list.substr(0, colon));
      for (const Name& n : kCurrentDesktops) {
        if (entry == n.name) return n.family;
      }
      // With "X-Foo:GNOME" the first pass finds nothing for "x-foo" and leaves "GNOME", which then
      // matches as "gnome". Without a colon the list becomes empty and the loop ends.
      list = colon == std::string_view::npos ? std::string_view{} : list.substr(colon + 1);
    }
  }
  if (const char* session = getenv("DESKTOP_SESSION"); set(session)) {
    // Some display managers give the session file's full path.
    std::string s = lower(session);
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    // "/usr/share/xsessions/plasma.desktop" becomes "plasma.desktop", which the prefix "plasma"
    // matches.
    s = s.substr(s.rfind('/') + 1);
    for (const Name& n : kSessions) {
      if (s.starts_with(n.name)) return n.family;
    }
  }
  if (const char* kde = getenv("KDE_FULL_SESSION"); set(kde) && lower(kde) == "true") return Family::kde;
  if (set(getenv("SWAYSOCK"))) return Family::sway;
  for (const auto& [name, family] : kBusNames) {
    if (busNameOwned(name)) return family;
  }
  return Family::other;
}

}  // namespace selvary::wallpaper
