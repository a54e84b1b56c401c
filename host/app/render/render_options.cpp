/*
 * Turns the arguments of selvary-render into a RenderRequest, or into a text that says what is
 * wrong with them. parseRenderArgs first collects dates, sizes and the output path, then checks
 * which options go together and fills in defaults, and last expands the result into jobs. The
 * small parsers it calls accept a whole string or refuse it, and report only true or false, so the
 * wording of errors stays in one place. The file system is only asked whether folders exist;
 * nothing is created here.
 */
#include "app/render/render_options.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/calendar.h"

namespace selvary {
namespace {

bool allDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A whole number in [lo, hi]; false for anything else (signs, spaces, overflow).
bool parseBounded(const std::string& s, int lo, int hi, int& out) {
  // Nine digits are at most 999999999, which fits a long and an int everywhere we run, so strtol
  // cannot overflow. Leading zeros count towards the length.
  if (!allDigits(s) || s.size() > 9) return false;
  long v = std::strtol(s.c_str(), nullptr, 10);
  if (v < lo || v > hi) return false;
  out = static_cast<int>(v);
  return true;
}

bool endsWithJpeg(const std::string& path) {
  // Only the path is lowered, so each suffix must be given in lower case: "A.JPG" matches ".jpg".
  auto endsWith = [&path](std::string_view suffix) {
    if (path.size() < suffix.size()) return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
      char c = path[path.size() - suffix.size() + i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != suffix[i]) return false;
    }
    return true;
  };
  return endsWith(".jpg") || endsWith(".jpeg");
}

bool isFolder(const std::string& path) {
  // With an error code the check does not throw: a path that is missing or cannot be examined
  // counts as no folder.
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

constexpr double kMinScale = 0.5;
constexpr double kMaxScale = 4;

// A whole number with an optional minus sign, in [-limit, limit].
bool parsePlace(const std::string& s, int limit, int& out) {
  // After the minus only digits may follow, so "-" alone and "--5" are refused.
  bool negative = !s.empty() && s[0] == '-';
  if (!parseBounded(negative ? s.substr(1) : s, 0, limit, out)) return false;
  if (negative) out = -out;
  return true;
}

bool parseScale(const std::string& s, double& out) {
  // from_chars alone would also take "-1" or "1e1", so the characters are checked first. For
  // "1.2.3" it stops at the second point, and the comparison of end refuses the rest.
  if (s.empty() || s.size() > 8 || s.find_first_not_of("0123456789.") != std::string::npos) return false;
  // Not strtod: the C locale's decimal point may be a comma.
  auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), out);
  return error == std::errc() && end == s.data() + s.size() && out >= kMinScale && out <= kMaxScale;
}

// "WxH+X+Y[@SCALE]", X and Y each with an optional minus sign in place of the plus.
bool parseMonitor(const std::string& text, Monitor& m) {
  std::string rest = text;
  // In "1080x1920+1920-200@2" the scale 2 is cut off first, the first sign ends the size, and the
  // second sign parts X 1920 from Y -200. Without an "@" the monitor keeps its default scale.
  std::size_t at = rest.find('@');
  if (at != std::string::npos) {
    if (!parseScale(rest.substr(at + 1), m.scale)) return false;
    rest = rest.substr(0, at);
  }
  std::size_t first = rest.find_first_of("+-");
  if (first == std::string::npos || !parseSize(rest.substr(0, first), m.width, m.height)) return false;
  std::size_t second = rest.find_first_of("+-", first + 1);
  if (second == std::string::npos) return false;
  // The sign at from is part of the place: a minus is put back before the digits, a plus is
  // dropped. In "+-5+0" the minus counts as the second sign, which leaves X empty and refused.
  auto place = [&](std::size_t from, std::size_t to, int& v) {
    std::string s = rest.substr(from + 1, to == std::string::npos ? std::string::npos : to - from - 1);
    return parsePlace(rest[from] == '-' ? "-" + s : s, kMaxPreviewSide, v);
  };
  return place(first, second, m.x) && place(second, std::string::npos, m.y);
}

}  // namespace

bool validDate(const std::string& date) {
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return false;
  int y, m, d;
  // The length and the dashes are already checked, so these pieces have fixed widths and a day
  // must be written "05", not "5". Days up to 31 pass here; validCivil judges the date as a whole.
  if (!parseBounded(date.substr(0, 4), 1, 9999, y) || !parseBounded(date.substr(5, 2), 1, 12, m) ||
      !parseBounded(date.substr(8, 2), 1, 31, d)) {
    return false;
  }
  return validCivil({y, m, d});
}

bool parseSize(const std::string& text, int& width, int& height) {
  size_t x = text.find('x');
  if (x == std::string::npos) return false;
  // The width may already be written when the height is refused, so callers use both only on true.
  return parseBounded(text.substr(0, x), 1, kMaxPreviewSide, width) &&
         parseBounded(text.substr(x + 1), 1, kMaxPreviewSide, height);
}

bool parseMillimetres(const std::string& text, PhysicalSize& size) {
  auto side = [](const std::string& s, double& v) {
    if (s.empty() || s.size() > 12 || s.find_first_not_of("0123456789.") != std::string::npos) return false;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
    return error == std::errc() && end == s.data() + s.size() && v > 0 && v <= kMaxPhysicalMm;
  };
  size_t x = text.find('x');
  return x != std::string::npos && side(text.substr(0, x), size.widthMm) && side(text.substr(x + 1), size.heightMm);
}

bool parseLayout(const std::string& text, Layout& layout) {
  layout.clear();
  std::size_t from = 0;
  while (true) {
    std::size_t comma = text.find(',', from);
    Monitor m;
    // Empty text or a trailing comma gives an empty piece, which parseMonitor refuses, so true
    // means at least one monitor. On false the layout may hold the monitors read so far.
    if (!parseMonitor(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from), m))
      return false;
    m.name = std::to_string(layout.size() + 1);
    layout.push_back(m);
    if (comma == std::string::npos) return true;
    from = comma + 1;
  }
}

std::string addDays(const std::string& date, int days) {
  std::optional<CivilDay> day = parseIsoDate(date);
  if (!day) return date;
  // Counting in days carries over the ends of months and years: 2026-12-31 plus 1 is 2027-01-01.
  return isoDate(civilFromDays(daysFromCivil(*day) + days));
}

std::variant<RenderRequest, std::string> parseRenderArgs(const std::vector<std::string>& args,
                                                         const std::string& today) {
  RenderRequest req;
  std::vector<std::string> dates;
  std::vector<std::pair<int, int>> sizes;
  std::string out;
  bool outGiven = false;
  int days = 1;
  std::optional<PhysicalSize> physical;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i past the value, so the loop does not read it as an option. Whatever comes next is
    // taken: "--date --days" fails as a bad date.
    auto value = [&](std::string& v) -> bool {
      if (i + 1 >= args.size()) return false;
      v = args[++i];
      return true;
    };
    std::string v;
    if (a == "-h" || a == "--help") {
      req.help = true;
    } else if (a == "--timings") {
      req.timings = true;
    } else if (a == "--date") {
      if (!value(v)) return "--date needs a value";
      if (!validDate(v)) return "not a date (YYYY-MM-DD): " + v;
      dates.push_back(v);
    } else if (a == "--days") {
      if (!value(v)) return "--days needs a value";
      if (!parseBounded(v, 1, 366, days)) return "not a number of days from 1 to 366: " + v;
    } else if (a == "--size") {
      if (!value(v)) return "--size needs a value";
      int w, h;
      if (!parseSize(v, w, h)) {
        return "not a size (WIDTHxHEIGHT, each 1 to " + std::to_string(kMaxPreviewSide) + "): " + v;
      }
      sizes.emplace_back(w, h);
    } else if (a == "--monitors") {
      if (!value(v)) return "--monitors needs a value";
      if (!parseLayout(v, req.monitors)) {
        return "not a layout (WxH+X+Y[@SCALE] for each monitor, separated by commas): " + v;
      }
    } else if (a == "--mm") {
      if (!value(v)) return "--mm needs a value";
      PhysicalSize mm;
      if (!parseMillimetres(v, mm)) return "not a physical size (WIDTHxHEIGHT in millimetres): " + v;
      physical = mm;
    } else if (a == "-o" || a == "--out") {
      if (!value(v)) return a + " needs a value";
      if (v.empty()) return "empty output path";
      out = v;
      outGiven = true;
    } else {
      return "unknown argument: " + a;
    }
  }
  // Help skips the checks below, but a bad argument anywhere on the line has already returned its
  // error.
  if (req.help) return req;
  if (!req.monitors.empty()) {
    if (!sizes.empty()) return "--monitors and --size do not go together: the layout gives the sizes";
    for (const Size& s : pageSizes(req.monitors)) sizes.emplace_back(s.width, s.height);
  }
  if (dates.empty()) dates.push_back(today);
  // Must follow the layout's sizes above, or the default would be added as one more page.
  if (sizes.empty()) sizes.emplace_back(kDefaultPreviewWidth, kDefaultPreviewHeight);
  if (physical && !req.monitors.empty()) return "--mm and --monitors do not go together: --mm is one screen's size";
  // The size as the program would take it from the monitor, or not at all.
  std::vector<std::optional<PhysicalSize>> physicals;
  // physicals gets one entry for each size, in the same order, because the job loop reads both
  // with one index.
  for (auto [w, h] : sizes) {
    if (!physical) {
      physicals.push_back(std::nullopt);
      continue;
    }
    physicals.push_back(plausibleSize(w, h, physical->widthMm, physical->heightMm));
    if (!physicals.back()) {
      return "--mm does not fit a screen of " + std::to_string(w) + "x" + std::to_string(h) +
             ": its pixels would not be square, or no monitor is that size";
    }
  }
  // From here out is never empty, which out.back() below relies on.
  if (!outGiven) out = ".";

  std::vector<std::string> allDates;
  // The days count from each date given: two dates with --days 3 make six entries.
  for (const std::string& d : dates) {
    for (int k = 0; k < days; ++k) allDates.push_back(addDays(d, k));
  }
  const size_t count = allDates.size() * sizes.size();
  // An existing folder named "x.jpg" is still treated as a folder.
  const bool toFile = endsWithJpeg(out) && !isFolder(out);
  if (toFile && !req.monitors.empty()) return "--monitors writes several files; give a folder";
  if (toFile) {
    if (count != 1) return "a single output file takes exactly one date and one size; give a folder instead";
    std::string parent = std::filesystem::path(out).parent_path().string();
    // A bare "preview.jpg" has no parent path and goes to the current folder.
    if (parent.empty()) parent = ".";
    if (!isFolder(parent)) return "no such output folder: " + parent;
  } else if (!isFolder(out)) {
    return "no such output folder: " + out;
  }
  for (const std::string& d : allDates) {
    for (size_t i = 0; i < sizes.size(); ++i) {
      auto [w, h] = sizes[i];
      RenderJob job{d, w, h, out, physicals[i]};
      if (!toFile) {
        // With out as "shots" or "shots/" the name is "shots/selvary-2026-12-16-1920x1080.jpg".
        job.file = out + (out.back() == '/' ? "" : "/") + "selvary-" + d + "-" + std::to_string(w) + "x" +
                   std::to_string(h) + ".jpg";
      }
      req.jobs.push_back(job);
    }
    // A layout with a single output file was refused above, so out is a folder here.
    if (needsSpanned(req.monitors)) {
      auto g = spannedGeometry(req.monitors);
      req.spanned.push_back({d, out + (out.back() == '/' ? "" : "/") + "selvary-" + d + "-spanned-" +
                                    std::to_string(g->width) + "x" + std::to_string(g->height) + ".jpg"});
    }
  }
  return req;
}

}  // namespace selvary
