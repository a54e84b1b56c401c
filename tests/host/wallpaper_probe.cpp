// Sets each path given on the command line as the wallpaper, in turn. The
// wallpaper test runs this in a child process with the environment of a case.
#include "platform/platform.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) selvary::setWallpaper(argv[i]);
  return 0;
}
