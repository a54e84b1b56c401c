// The small window shown when the user opens Selvary: today's picture scaled
// down, the quote as text (selectable, read by screen readers) and a row of
// buttons. Made when asked for and destroyed when closed; closing it does not
// end the program.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace selvary::desktop {

struct WindowButton {
  std::string label;
  std::string tooltip;
  std::function<void()> onClick;
};

struct WindowContent {
  std::string picture;  // path of the picture; empty or unreadable: none shown
  std::string quote;
  std::string attribution;
};

class SmallWindow {
 public:
  // UI thread, like every member. `refresh` runs once a second while the
  // window is open, so the owner can update it.
  SmallWindow(std::string title, std::string iconName, std::vector<WindowButton> buttons,
              std::function<void()> refresh);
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

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace selvary::desktop
