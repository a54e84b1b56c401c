#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "platform/screen.h"
#include "support.h"

namespace selvary::desktop {
namespace {

TEST(Screen, ThePrimaryScreenIsTheXServersScreenInDevicePixels) {
  if (test::variable("DISPLAY").empty()) GTEST_SKIP() << "needs an X server (the harness runs Xvfb)";
  // The X server's own answer, "WIDTH HEIGHT".
  std::string geometry;
  ASSERT_EQ(test::runUnix({"/usr/bin/xdotool", "getdisplaygeometry"}, &geometry), 0);
  std::string expected = geometry.substr(0, geometry.find_first_of("\r\n"));
  expected[expected.find(' ')] = 'x';
  int width = 0, height = 0;
  watchScreen();
  screenSize(width, height);
  EXPECT_EQ(std::to_string(width) + "x" + std::to_string(height), expected);
  Layout layout = monitors();
  ASSERT_EQ(layout.size(), 1u);
  EXPECT_EQ(layout[0].width, width);
  EXPECT_EQ(layout[0].height, height);
  EXPECT_EQ(layout[0].scale, 1);
}

// The monitors' device keys as the display driver made them (Wine makes
// them at the session's start, each with "Device Parameters").
std::vector<std::wstring> monitorParameterKeys() {
  const std::wstring root = L"SYSTEM\\CurrentControlSet\\Enum\\DISPLAY";
  std::vector<std::wstring> keys;
  HKEY display;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, root.c_str(), 0, KEY_READ, &display) != ERROR_SUCCESS) return keys;
  // Each model's instances, "DISPLAY\\<model>\\<instance>".
  auto subkeys = [](HKEY key) {
    std::vector<std::wstring> names;
    wchar_t name[256];
    DWORD length = 256;
    for (DWORD i = 0; RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
         ++i, length = 256)
      names.emplace_back(name, length);
    return names;
  };
  for (const std::wstring& model : subkeys(display)) {
    HKEY device;
    if (RegOpenKeyExW(display, model.c_str(), 0, KEY_READ, &device) != ERROR_SUCCESS) continue;
    for (const std::wstring& instance : subkeys(device))
      keys.push_back(root + L"\\" + model + L"\\" + instance + L"\\Device Parameters");
    RegCloseKey(device);
  }
  RegCloseKey(display);
  return keys;
}

// A 13.3-inch panel's EDID block: its preferred timing says 294 x 165 mm
// (its basic block, 29 x 17 cm).
std::vector<unsigned char> laptopEdid() {
  std::vector<unsigned char> b(128, 0);
  const unsigned char header[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  std::copy(std::begin(header), std::end(header), b.begin());
  b[18] = 1;
  b[19] = 4;
  b[21] = 29;
  b[22] = 17;
  b[54] = 0x3A;
  b[55] = 0x3A;
  b[66] = 294 & 0xFF;
  b[67] = 165;
  b[68] = (294 >> 8) << 4;
  unsigned sum = 0;
  for (int i = 0; i < 127; ++i) sum += b[i];
  b[127] = static_cast<unsigned char>((256 - sum % 256) % 256);
  return b;
}

// What the monitor's own EDID block says, as its driver keeps it in the
// registry: planted here, standing in for a laptop's panel (Wine's display
// driver finds no EDID on Xvfb).
TEST(Screen, ThePrimaryMonitorsPanelSizeComesFromItsEdid) {
  if (test::variable("DISPLAY").empty()) GTEST_SKIP() << "needs an X server (the harness runs Xvfb)";
  watchScreen();
  std::vector<std::wstring> keys = monitorParameterKeys();
  ASSERT_FALSE(keys.empty()) << "the display driver made no monitor device";
  Layout before = monitors();
  ASSERT_EQ(before.size(), 1u);
  EXPECT_EQ(before[0].widthMm, 0) << "no EDID yet: no size";
  std::vector<unsigned char> block = laptopEdid();
  for (const std::wstring& key : keys)
    ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"EDID", REG_BINARY, block.data(),
                              static_cast<DWORD>(block.size())),
              ERROR_SUCCESS);
  Layout with = monitors();
  // A damaged block (its checksum off) gives no size.
  block[66] ^= 1;
  for (const std::wstring& key : keys)
    RegSetKeyValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"EDID", REG_BINARY, block.data(), static_cast<DWORD>(block.size()));
  Layout damaged = monitors();
  for (const std::wstring& key : keys) RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"EDID");
  ASSERT_EQ(with.size(), 1u);
  EXPECT_EQ(with[0].widthMm, 294);
  EXPECT_EQ(with[0].heightMm, 165);
  EXPECT_EQ(with[0].width, before[0].width);
  ASSERT_EQ(damaged.size(), 1u);
  EXPECT_EQ(damaged[0].widthMm, 0);
  EXPECT_EQ(monitors()[0].widthMm, 0);
}

}  // namespace
}  // namespace selvary::desktop
