// Sets each path given on the command line as the wallpaper, in turn, and
// prints one line per path: "1" or "0" (applied), the desktop, the reason,
// separated by tabs. With --support first, prints whether the session's
// desktop is supported and its name instead. Tests run it in a session of
// their own; GTK is started when there is a display, as the program has it.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>

#include "platform/platform.h"

int main(int argc, char** argv) {
  gtk_init_check(&argc, &argv);
  if (argc > 1 && std::strcmp(argv[1], "--support") == 0) {
    selvary::WallpaperSupport s = selvary::wallpaperSupport();
    std::printf("%d\t%s\n", s.supported ? 1 : 0, s.desktop.c_str());
    return 0;
  }
  for (int i = 1; i < argc; ++i) {
    selvary::WallpaperResult r = selvary::setWallpaper(argv[i]);
    std::printf("%d\t%s\t%s\n", r.applied ? 1 : 0, r.desktop.c_str(), r.reason.c_str());
  }
  return 0;
}
