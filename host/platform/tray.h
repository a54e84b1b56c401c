// The tray icon and its menu.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace selvary::desktop {

// One row of the tray menu, top to bottom. A click of an enabled row with an
// id of 0 or more is reported with that id.
struct TrayRow {
  bool separator = false;
  std::string title;
  std::string hover;  // empty: none
  bool enabled = true;
  int id = -1;
};

class Tray {
 public:
  // On the UI thread. `iconPlace` is where placeIcons put the icon (empty
  // where the platform takes it from the program itself). Each click of an
  // enabled row is handed to onClick on the UI thread.
  static std::unique_ptr<Tray> create(const std::string& iconPlace, const std::string& tooltip,
                                      const std::vector<TrayRow>& rows, std::function<void(int id)> onClick);
  ~Tray();
  // Takes the icon away. Any thread; only the first request has an effect.
  void quit();
  // Whether a tray host (a StatusNotifierItem watcher) has taken the icon.
  // UI thread.
  bool shown() const;

  struct Impl;

 private:
  explicit Tray(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace selvary::desktop
