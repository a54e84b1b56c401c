// Sets each path given on the command line as the wallpaper, in turn, and
// prints one line per path: "1" or "0" (applied), the desktop, the reason,
// separated by tabs. With --support first, prints whether the session's
// desktop is supported and its name instead. With --set first, sets the
// pictures of several monitors at once, each NAME:X:Y:PATH, and
// "--spanned PATH" the picture of the whole layout; one line as above;
// "--linger SECONDS" then stays that long, as the program would (sway's
// reload watch lives in the process that set the pictures). Tests run it in a session of
// their own; GTK is started when there is a display, as the program has it.
#include <gtk/gtk.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/wallpaper.h"

int main(int argc, char** argv) {
  gtk_init_check(&argc, &argv);
  if (argc > 1 && std::strcmp(argv[1], "--support") == 0) {
    selvary::WallpaperSupport s = selvary::wallpaperSupport();
    std::printf("%d\t%s\n", s.supported ? 1 : 0, s.desktop.c_str());
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--set") == 0) {
    selvary::WallpaperSet set;
    int linger = 0;
    for (int i = 2; i < argc; ++i) {
      if (std::strcmp(argv[i], "--linger") == 0 && i + 1 < argc) {
        linger = std::atoi(argv[++i]);
        continue;
      }
      if (std::strcmp(argv[i], "--spanned") == 0 && i + 1 < argc) {
        set.spanned = argv[++i];
        continue;
      }
      std::string a = argv[i];
      std::size_t c1 = a.find(':'), c2 = a.find(':', c1 + 1), c3 = a.find(':', c2 + 1);
      if (c3 == std::string::npos) return 2;
      set.monitors.push_back({a.substr(0, c1), std::atoi(a.substr(c1 + 1, c2 - c1 - 1).c_str()),
                              std::atoi(a.substr(c2 + 1, c3 - c2 - 1).c_str()), a.substr(c3 + 1)});
    }
    selvary::WallpaperResult r = selvary::setWallpapers(set);
    std::printf("%d\t%s\t%s\n", r.applied ? 1 : 0, r.desktop.c_str(), r.reason.c_str());
    std::fflush(stdout);
    if (linger > 0) sleep(static_cast<unsigned>(linger));
    return 0;
  }
  for (int i = 1; i < argc; ++i) {
    selvary::WallpaperResult r = selvary::setWallpaper(argv[i]);
    std::printf("%d\t%s\t%s\n", r.applied ? 1 : 0, r.desktop.c_str(), r.reason.c_str());
  }
  return 0;
}
