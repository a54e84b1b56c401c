// Where the calendar page lies on a wallpaper the page drew, so the window
// can show the page itself rather than the whole screen-sized picture.
#pragma once

namespace selvary {

struct PixelRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

struct PixelSize {
  int width = 0;
  int height = 0;
};

// The page's trim on a wallpaper of width x height, placed as the page's
// composition places it (its share of the shorter side, its top margin).
PixelRect pageRectOf(int width, int height);

// The smallest landscape wallpaper (16:9) whose page is `pageWidth` wide:
// the size to ask the page host for when only the page will be shown.
PixelSize wallpaperSizeFor(int pageWidth);

}  // namespace selvary
