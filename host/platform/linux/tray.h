// The tray icon and its menu (StatusNotifierItem through libayatana-appindicator).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/tray_menu.h"

namespace selvary::desktop {

class Tray {
 public:
  // On the UI thread. `iconThemePath` holds hicolor/NxN/apps/<iconName>.png.
  // Each click of an enabled row is handed to onClick on the UI thread.
  static std::unique_ptr<Tray> create(const std::string& iconThemePath, const std::string& iconName,
                                      const std::vector<MenuRow>& rows, std::function<void(Command)> onClick);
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
