// The small window shown when the user opens Selvary: a day's date, the
// picture of its calendar page, its quote as text (selectable, read by
// screen readers), buttons to page through days, hear and copy the quote,
// and the program's commands. Made when asked for and destroyed when closed;
// closing it does not end the program.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/layout.h"

namespace selvary::desktop {

struct WindowButton {
  std::string label;
  std::string tooltip;  // also the button's accessible description
  std::function<void()> onClick;
};

// A part of a picture, in its pixels.
struct PictureCrop {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

struct WindowButtons {
  WindowButton previous;
  WindowButton today;
  WindowButton next;
  WindowButton hear;
  // Shows the day's listen code in place of the page, and the page again: a
  // button that stays pressed while the code shows. Escape presses it too.
  WindowButton scan;
  WindowButton copy;
  // The program's own commands, shown below in this order.
  std::vector<WindowButton> commands;
  // The part of a picture of width x height that the window shows.
  std::function<PictureCrop(int width, int height)> cropOf;
};

struct WindowContent {
  std::string heading;
  // The picture: a file, or JPEG bytes; neither (or an unreadable one): none.
  std::string pictureFile;
  std::string pictureJpeg;
  // What the picture is, for screen readers.
  std::string pictureName;
  std::string quote;
  std::string attribution;
  // What Copy puts on the clipboard.
  std::string copyText;
  bool canGoBack = false;
  bool canGoForward = false;
  bool isToday = true;
  bool canHear = false;
  // The listen code in place of the page: a PNG shown at one picture pixel a
  // device pixel (none while it is on its way), what it is for screen
  // readers, and the caption under it.
  bool canScan = false;
  bool showsCode = false;
  std::string codePng;
  std::string codeName;
  std::string codeCaption;
};

// Where the listen code goes: the side of the square it may fill in place of
// the page, and the monitor the window is on, both in device pixels.
struct CodeSpace {
  int room = 0;
  Monitor monitor;
};

class SmallWindow {
 public:
  // UI thread, like every member. `refresh` runs once a second while the
  // window is open, so the owner can update it.
  SmallWindow(std::string title, std::string iconName, WindowButtons buttons, std::function<void()> refresh);
  ~SmallWindow();
  SmallWindow(const SmallWindow&) = delete;
  SmallWindow& operator=(const SmallWindow&) = delete;

  // Makes the window when it is not open, then brings it to the front. A
  // launcher's startup id (X11) or activation token (Wayland) lets the
  // desktop give it the focus and ends the launch feedback; may be empty.
  void present(const std::string& startupId = "");
  bool open() const;
  // Shows new content; nothing happens when the window is closed.
  void show(const WindowContent& content);
  // The width in device pixels at which the picture is shown.
  int pictureWidth() const;
  // Where the listen code goes now; nothing known while the window is closed.
  CodeSpace codeSpace() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace selvary::desktop
