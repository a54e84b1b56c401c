// Command line of the preview tool, selvary-render.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/layout.h"
#include "core/physical_size.h"

namespace selvary {

// Largest width or height a preview may have.
inline constexpr int kMaxPreviewSide = 16384;
inline constexpr int kDefaultPreviewWidth = 1920;
inline constexpr int kDefaultPreviewHeight = 1080;

struct RenderJob {
  std::string date;  // YYYY-MM-DD
  int width = 0;
  int height = 0;
  std::string file;  // where the JPEG goes
  std::optional<PhysicalSize> physical;  // with --mm: the screen's size
};

// The picture of a whole layout of monitors for one date, made from that
// date's pages.
struct SpannedJob {
  std::string date;
  std::string file;
};

struct RenderRequest {
  std::vector<RenderJob> jobs;  // every date with every size, dates first
  Layout monitors;              // with --monitors: the layout, one page per distinct size
  std::vector<SpannedJob> spanned;
  bool timings = false;         // print a JSON report on standard output
  bool help = false;
};

inline constexpr const char* kRenderUsage =
    "usage: selvary-render [--date YYYY-MM-DD]... [--days N] [--size WxH]... [--monitors LAYOUT]\n"
    "                      [--mm WxH] [-o|--out FILE.jpg|FOLDER] [--timings]\n"
    "Renders the wallpaper of each date (default: today in India Standard Time) at each size\n"
    "(default: 1920x1080) through the program's own page host, and writes JPEG files.\n"
    "  --days N     also the N-1 days after each date\n"
    "  -o, --out    a .jpg file (one date and size only) or an existing folder (default: .),\n"
    "               where files are named selvary-DATE-WxH.jpg\n"
    "  --monitors   monitors side by side, WxH+X+Y[@SCALE] each, separated by commas\n"
    "               (1920x1080+0+0,1080x1920+1920+0): a page for each monitor size and the\n"
    "               picture spanning the layout, selvary-DATE-spanned-WxH.jpg, into a folder;\n"
    "               X and Y in the layout's units, SCALE device pixels per unit (default 1)\n"
    "  --mm WxH     the screen's physical size in millimetres (294.4x165.6), as a monitor\n"
    "               reports it: on fine pixels the listen code may take larger modules\n"
    "  --timings    print a JSON array: per render the file, link, milliseconds and the page's steps\n";

// Whether `date` is a real calendar day written YYYY-MM-DD.
bool validDate(const std::string& date);
// "WxH" with both sides from 1 to kMaxPreviewSide; false otherwise.
bool parseSize(const std::string& text, int& width, int& height);
// "WxH+X+Y[@SCALE]" joined by commas, each side from 1 to kMaxPreviewSide,
// places from -kMaxPreviewSide to kMaxPreviewSide, scale from 0.5 to 4; the
// monitors are named "1", "2", ... in the order given. False otherwise.
bool parseLayout(const std::string& text, Layout& layout);
// "WxH" in millimetres, each a positive number with an optional fraction
// ("294.4x165.6"), at most kMaxPhysicalMm; false otherwise.
inline constexpr double kMaxPhysicalMm = 10'000;
bool parseMillimetres(const std::string& text, PhysicalSize& size);
// The day `days` after (or, negative, before) `date` (a valid date), YYYY-MM-DD.
std::string addDays(const std::string& date, int days);

// The request, or the text of what is wrong with the command line (a missing
// output folder included).
std::variant<RenderRequest, std::string> parseRenderArgs(const std::vector<std::string>& args,
                                                         const std::string& today);


}  // namespace selvary
