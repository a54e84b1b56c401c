/*
 * Writes the pictures linked into the program as a hicolor theme tree under a data folder.
 * installIcons walks one table of sizes, and iconPath builds the file names for both it and
 * largestIcon, so the two agree on where a picture lies.
 */
#include "platform/linux/icons.h"

#include <glib/gstdio.h>

#include <string_view>

#include "platform/icons.h"
#include "platform/linux/write_if_changed.h"

// Declares the first byte and the end mark of one picture; the bytes are defined outside this
// code, under unmangled C names.
#define SELVARY_ICON(n) extern "C" const char selvary_icon_##n[], selvary_icon_##n##_end[];
SELVARY_ICON(16)
SELVARY_ICON(24)
SELVARY_ICON(32)
SELVARY_ICON(48)
SELVARY_ICON(64)
SELVARY_ICON(128)
SELVARY_ICON(256)
#undef SELVARY_ICON

namespace selvary {
namespace {

struct Icon {
  int size;
  const char* begin;
  const char* end;
};

const Icon kIcons[] = {
    {16, selvary_icon_16, selvary_icon_16_end},    {24, selvary_icon_24, selvary_icon_24_end},
    {32, selvary_icon_32, selvary_icon_32_end},    {48, selvary_icon_48, selvary_icon_48_end},
    {64, selvary_icon_64, selvary_icon_64_end},    {128, selvary_icon_128, selvary_icon_128_end},
    {256, selvary_icon_256, selvary_icon_256_end},
};

// The name the icons had before the program had its application ID.
constexpr const char* kOldIconName = "venrald-selvary";

std::string iconPath(const std::string& iconsDir, int size, const char* name = kIconName) {
  std::string n = std::to_string(size);
  return iconsDir + "/hicolor/" + n + "x" + n + "/apps/" + name + ".png";
}

}  // namespace

std::string installIcons(const std::string& dataDir) {
  std::string dir = dataDir + "/icons";
  for (const Icon& icon : kIcons) {
    // The length comes from the two marks, as PNG data holds zero bytes and cannot be measured as
    // a C string.
    writeIfChanged(iconPath(dir, icon.size),
                   std::string_view(icon.begin, static_cast<size_t>(icon.end - icon.begin)));
    // An earlier version's copies, which nothing names any more.
    g_remove(iconPath(dir, icon.size, kOldIconName).c_str());
  }
  return dir;
}

// 256 has to remain a size in kIcons, or this path names a file that installIcons never writes.
std::string largestIcon(const std::string& iconsDir) { return iconPath(iconsDir, 256); }

std::string desktop::placeIcons(const std::string& dataFolder) { return installIcons(dataFolder); }

}  // namespace selvary
