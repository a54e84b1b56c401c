/*
 * Works out from a list of monitors the page sizes, the render key and the spanned picture's
 * rectangles, and turns the state text to and from a Showing. hasPixels decides throughout which
 * monitors count, so sizes, key and geometry agree on the same set. The functions keep no state
 * between calls. showingText and readShowing are a pair: a change to the line format in one needs
 * the same change in the other.
 */
#include "core/layout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "core/page_wire.h"

namespace selvary {
namespace {

constexpr std::string_view kLineBreak = "\n";
// Opens a state line that names a picture the desktop shows instead of the set.
constexpr std::string_view kShownMark = "shown";
// Between monitors in a key, and before a monitor's scale and name.
constexpr char kMonitorSeparator = ',';
constexpr char kScaleMark = '*';
constexpr char kNameMark = '=';

// A scale above 0 matters beyond the count: spannedGeometry divides by it.
bool hasPixels(const Monitor& m) { return m.width > 0 && m.height > 0 && m.scale > 0; }

// A name as it may stand in the key: the key is one line of the state file,
// and the separators keep their meaning.
std::string keyName(std::string_view name) {
  std::string out;
  for (unsigned char c : name) {
    // Bytes from 0x80 up are kept, so a UTF-8 name stays whole; "DP,1" becomes "DP1".
    if (c < 0x20 || c == 0x7F || c == kMonitorSeparator || c == '|') continue;
    out += static_cast<char>(c);
  }
  return out;
}

std::string trimSpace(std::string_view s) {
  constexpr std::string_view space = " \t\n\v\f\r";
  std::size_t b = s.find_first_not_of(space);
  if (b == std::string_view::npos) return "";
  std::size_t e = s.find_last_not_of(space);
  return std::string(s.substr(b, e - b + 1));
}

}  // namespace

std::vector<Size> pageSizes(const Layout& layout) {
  std::vector<Size> out;
  for (const Monitor& m : layout) {
    if (!hasPixels(m)) continue;
    Size s{m.width, m.height};
    // Two monitors of 1920x1080 need one page between them; the search keeps the order of first
    // appearance.
    if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
  }
  return out;
}

bool needsSpanned(const Layout& layout) {
  return std::count_if(layout.begin(), layout.end(), hasPixels) > 1;
}

std::string layoutKey(std::string_view date, const Layout& layout) {
  std::vector<const Monitor*> shown;
  for (const Monitor& m : layout) {
    if (hasPixels(m)) shown.push_back(&m);
  }
  if (shown.size() <= 1) {
    // With no usable monitor the defaults stand in, and the key ends in "0x0".
    Monitor none;
    const Monitor& m = shown.empty() ? none : *shown[0];
    return renderKey(date, m.width, m.height);
  }
  // Two monitors may give, after the date and bar, "1920x1080+0+0=HDMI-1,3840x2160+1920+0*2=DP-1".
  std::string key = std::string(date) + "|";
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const Monitor& m = *shown[i];
    if (i > 0) key += kMonitorSeparator;
    key += std::to_string(m.width) + "x" + std::to_string(m.height) + "+" + std::to_string(m.x) + "+" +
           std::to_string(m.y);
    if (m.scale != 1) {
      char scale[32];
      std::snprintf(scale, sizeof scale, "%c%g", kScaleMark, m.scale);
      key += scale;
    }
    std::string name = keyName(m.name);
    if (!name.empty()) key += kNameMark + name;
  }
  return key;
}

std::optional<Spanned> spannedGeometry(const Layout& layout) {
  double left = 0, top = 0, right = 0, bottom = 0, factor = 0;
  bool any = false;
  for (const Monitor& m : layout) {
    if (!hasPixels(m)) continue;
    // The place is already in layout units and only the size is in device pixels: 3840 pixels at
    // scale 2 cover 1920 units.
    double r = m.x + m.width / m.scale;
    double b = m.y + m.height / m.scale;
    // The first counted monitor sets the box outright; taking the minimum with the starting 0
    // would stretch the box to the origin when every monitor lies to the right of it.
    left = any ? std::min(left, double(m.x)) : m.x;
    top = any ? std::min(top, double(m.y)) : m.y;
    right = any ? std::max(right, r) : r;
    bottom = any ? std::max(bottom, b) : b;
    factor = std::max(factor, m.scale);
    any = true;
  }
  if (!any) return std::nullopt;
  double longest = std::max(right - left, bottom - top) * factor;
  // A box 10000 units long at factor 2 would be 20000 pixels, so the factor drops to 2 * 16384 /
  // 20000 = 1.6384 and the side to 16384.
  if (longest > kMaxSpannedSide) factor *= kMaxSpannedSide / longest;
  Spanned s;
  s.factor = factor;
  s.width = std::max(1, static_cast<int>(std::lround((right - left) * factor)));
  s.height = std::max(1, static_cast<int>(std::lround((bottom - top) * factor)));
  for (const Monitor& m : layout) {
    if (!hasPixels(m)) {
      // An empty rectangle keeps places in step with layout, so the same index means the same
      // monitor in both.
      s.places.push_back({});
      continue;
    }
    // Edges rounded, not sizes: monitors that touch in the layout touch in
    // the picture, with no seam of ground between them.
    int x0 = static_cast<int>(std::lround((m.x - left) * factor));
    int y0 = static_cast<int>(std::lround((m.y - top) * factor));
    int x1 = static_cast<int>(std::lround((m.x + m.width / m.scale - left) * factor));
    int y1 = static_cast<int>(std::lround((m.y + m.height / m.scale - top) * factor));
    s.places.push_back({x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)});
  }
  return s;
}

std::string showingText(const Showing& showing) {
  std::string text = showing.key;
  for (const std::string& f : showing.files) text += std::string(kLineBreak) + f;
  if (showing.shown) {
    // A lone mark keeps "shows none of them" apart from "shows files": without it, an empty list
    // would read back as no list.
    if (showing.shown->empty()) text += std::string(kLineBreak) + std::string(kShownMark);
    for (const std::string& f : *showing.shown) text += std::string(kLineBreak) + std::string(kShownMark) + " " + f;
  }
  return text;
}

std::optional<Showing> readShowing(std::string_view text) {
  std::size_t lf = text.find(kLineBreak);
  // A key counts only when a line break ends it.
  if (lf == std::string_view::npos) return std::nullopt;
  Showing s;
  s.key = std::string(text.substr(0, lf));
  std::string_view rest = text.substr(lf + 1);
  while (!rest.empty()) {
    std::size_t end = rest.find(kLineBreak);
    // Trimming drops the '\r' of a CRLF line, and also means that a mark followed by white space
    // below always has a path after it.
    std::string line = trimSpace(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (line.empty()) continue;
    std::string_view l = line;
    if (l == kShownMark) {
      // Created only once, so a later lone mark does not wipe paths already read.
      if (!s.shown) s.shown.emplace();
    } else if (l.size() > kShownMark.size() && l.substr(0, kShownMark.size()) == kShownMark &&
               std::isspace(static_cast<unsigned char>(l[kShownMark.size()]))) {
      if (!s.shown) s.shown.emplace();
      s.shown->push_back(trimSpace(l.substr(kShownMark.size())));
    } else {
      s.files.push_back(line);
    }
  }
  return s;
}

}  // namespace selvary
