// The monitors as the desktop lays them out, and what the pictures for them
// are: which page sizes to draw, the render key that names the day and the
// layout, the one picture that spans the whole layout for desktops that keep a
// single picture for every monitor, and the state file's text. Plain values,
// no desktop.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selvary {

// One monitor. x and y place it in the desktop's layout, in the layout's own
// units (device pixels on X11, logical pixels on Wayland); width and height
// are its device pixels, turned as it is turned; scale is device pixels per
// layout unit. widthMm and heightMm are its physical size as the desktop
// reports it (0: not known), which may be for the panel unturned and may be
// nonsense (core/physical_size.h judges it).
struct Monitor {
  std::string name;  // the output's connector ("HDMI-1"); may be empty
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  double scale = 1;
  int rotation = 0;  // quarter turns, 0 to 3
  int widthMm = 0;
  int heightMm = 0;
  bool operator==(const Monitor&) const = default;
};

using Layout = std::vector<Monitor>;

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

// Each page size the layout needs, once, in the order the monitors come
// (the first monitor's first). Monitors without pixels are left out.
std::vector<Size> pageSizes(const Layout& layout);

// The render key: the day and the layout. With one monitor it is exactly
// renderKey(date, width, height); with more, every monitor's size, place,
// scale (when not 1) and name, so a monitor plugged in, unplugged, moved,
// turned or rescaled makes a new key.
std::string layoutKey(std::string_view date, const Layout& layout);

// Each page size's JPEG bytes.
using PagePictures = std::vector<std::pair<Size, std::string>>;

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Rect&) const = default;
};

// The spanned picture: the layout's bounding box drawn at `factor` picture
// pixels per layout unit, and where each monitor's page goes in it (one
// rectangle per monitor, in the layout's order). The desktop stretches the
// picture over the bounding box and shows each monitor its own part.
struct Spanned {
  int width = 0;
  int height = 0;
  double factor = 1;
  std::vector<Rect> places;
};

// The largest side of a spanned picture: what desktops' GPU textures take.
inline constexpr int kMaxSpannedSide = 16384;

// The factor is the highest monitor scale, so the page is as sharp as the
// sharpest monitor shows it, lowered only when the picture would exceed
// kMaxSpannedSide. Each monitor's rectangle has its page's proportions (to a
// pixel), so the whole page shows on it. nullopt for an empty layout.
std::optional<Spanned> spannedGeometry(const Layout& layout);

// Whether the layout needs a spanned picture at all: more than one monitor.
bool needsSpanned(const Layout& layout);

// showing.txt: the key, then one picture per line. The first picture is the
// one a single-monitor layout shows, so a one-monitor state reads as it
// always did.
struct Showing {
  std::string key;
  std::vector<std::string> files;
  // When the desktop did not take `files`: the earlier pictures it still
  // shows, which stay on disk (none, when it shows none of the program's).
  // Nothing when it shows `files`. Written after the pictures' lines as lines
  // "shown <path>" (a lone "shown" for none), which older versions take for
  // no picture of theirs and leave alone.
  std::optional<std::vector<std::string>> shown;
};
std::string showingText(const Showing& showing);
// nullopt when there is not even a key line.
std::optional<Showing> readShowing(std::string_view text);

}  // namespace selvary
