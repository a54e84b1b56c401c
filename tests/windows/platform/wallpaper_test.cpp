/*
 * Sets pictures through setWallpaper and setWallpapers, then asks Windows which path is current
 * and reads the registry values behind it, so the call's own answer is not the only evidence. The
 * tests share the current user's one desktop setting, so each compares with a path it chose
 * itself. The files written here hold the text "jpeg": paths and values are compared, not pixels.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/wallpaper.h"
#include "registry_read.h"
#include "support.h"
#include "wide.h"

namespace selvary {
namespace {

constexpr const wchar_t* kDesktop = L"Control Panel\\Desktop";

std::wstring showing() {
  wchar_t current[MAX_PATH + 1] = {};
  // The buffer starts zeroed and has one element more than the count passed, so the text ends in a
  // null; if the call fails, the result is empty.
  SystemParametersInfoW(SPI_GETDESKWALLPAPER, MAX_PATH, current, 0);
  return current;
}

void setUserString(const wchar_t* name, const wchar_t* data) {
  HKEY key;
  // ASSERT_EQ leaves only this helper, which must return void for that; the calling test runs on
  // with the failure recorded.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kDesktop, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
  // The size is in bytes and includes the terminating null: "0" gives (1 + 1) * 2 = 4.
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data), DWORD((wcslen(data) + 1) * 2));
  RegCloseKey(key);
}

TEST(Wallpaper, ThePictureFillsTheScreenWhateverTheUserHadAndIsReadBackAsApplied) {
  // The user had chosen a centred, tiled picture.
  setUserString(L"WallpaperStyle", L"0");
  setUserString(L"TileWallpaper", L"1");
  std::string dir = test::freshFolder("wallpaper");
  std::string first = dir + "\\quote-1796083200.jpg", second = dir + "\\quote-1796169600.jpg";
  test::spit(first, "jpeg");
  test::spit(second, "jpeg");

  WallpaperResult r = setWallpaper(first);
  EXPECT_TRUE(r.applied) << r.reason;
  EXPECT_EQ(r.desktop, "Windows");
  EXPECT_EQ(showing(), desktop::toWide(first));
  auto style = test::readUserValue(kDesktop, L"WallpaperStyle");
  auto tile = test::readUserValue(kDesktop, L"TileWallpaper");
  // Both values differ from the 0 and 1 set at the start, so leftovers cannot pass.
  ASSERT_TRUE(style && tile);
  EXPECT_EQ(style->type, DWORD(REG_SZ));
  EXPECT_EQ(style->data, L"10");
  EXPECT_EQ(tile->type, DWORD(REG_SZ));
  EXPECT_EQ(tile->data, L"0");
  // Written to the profile, as a later session reads it.
  auto kept = test::readUserValue(kDesktop, L"Wallpaper");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->data, desktop::toWide(first));

  EXPECT_TRUE(setWallpaper(second).applied);
  EXPECT_EQ(showing(), desktop::toWide(second));
  // The same path again is applied again.
  EXPECT_TRUE(setWallpaper(second).applied);
  // Repeating a path leaves showing() the same whether or not the call acted; going back to the
  // first makes a change visible.
  EXPECT_TRUE(setWallpaper(first).applied);
  EXPECT_EQ(showing(), desktop::toWide(first));
}

// Windows keeps the wallpaper's path in a buffer of MAX_PATH characters: a
// longer one is not the picture it shows, and the read-back says so.
TEST(Wallpaper, APictureWindowsDidNotTakeIsToldAsNotApplied) {
  std::string deep = test::freshFolder("long");
  // Each pass adds 26 characters, so the path ends past MAX_PATH (260). CreateDirectoryW makes
  // only the last folder of a path, hence one level at a time.
  while (deep.size() < 300) {
    deep += "\\a-rather-long-folder-name";
    CreateDirectoryW(desktop::toWide(deep).c_str(), nullptr);
  }
  std::string picture = deep + "\\quote-1796083200.jpg";
  test::spit(picture, "jpeg");
  WallpaperResult r = setWallpaper(picture);
  EXPECT_FALSE(r.applied);
  EXPECT_EQ(r.reason, "Windows did not take the picture");
  EXPECT_NE(showing(), desktop::toWide(picture));
}

TEST(Wallpaper, OnePictureForTheOneMonitorWindowsIsGivenHere) {
  std::string dir = test::freshFolder("wallpapers");
  WallpaperSet set;
  set.monitors = {{"", 0, 0, dir + "\\primary.jpg"}, {"", 1920, 0, dir + "\\other.jpg"}};
  set.spanned = dir + "\\spanned.jpg";
  EXPECT_TRUE(setWallpapers(set).applied);
  // Two monitors and a spanned picture are offered; the entry at 0,0, also the first, is shown.
  EXPECT_EQ(showing(), desktop::toWide(dir + "\\primary.jpg"));
  EXPECT_FALSE(setWallpapers({}).applied);
  EXPECT_FALSE(wallpaperNeedsUiThread());
  EXPECT_FALSE(wallpaperTakesSpanned());
  EXPECT_TRUE(wallpaperSupport().supported);
}

}  // namespace
}  // namespace selvary
