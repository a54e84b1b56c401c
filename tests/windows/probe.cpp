// Asks Windows, from inside the test's Wine prefix, what a test cannot read
// from outside:
//   selvary-probe wallpaper       the desktop wallpaper's path (SPI_GETDESKWALLPAPER)
//   selvary-probe dialog TITLE    the texts of a dialog's controls (a message
//                                 box is one) and the screen centre of each button
// Prints UTF-8, one item a line; exit code 1 when there is no such dialog.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kTextMax = 4096;

std::string utf8(const wchar_t* text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return "";
  std::string out(static_cast<std::size_t>(n - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  return out;
}

void line(const std::string& s) {
  std::fwrite(s.data(), 1, s.size(), stdout);
  std::fputc('\n', stdout);
}

int wallpaper() {
  wchar_t path[MAX_PATH] = {};
  if (!SystemParametersInfoW(SPI_GETDESKWALLPAPER, MAX_PATH, path, 0)) return 1;
  line(utf8(path));
  return 0;
}

BOOL CALLBACK describe(HWND child, LPARAM) {
  wchar_t cls[64] = {}, text[kTextMax] = {};
  GetClassNameW(child, cls, 64);
  // WM_GETTEXT reaches controls of other processes, unlike GetWindowText.
  SendMessageW(child, WM_GETTEXT, kTextMax, reinterpret_cast<LPARAM>(text));
  if (lstrcmpiW(cls, L"Button") == 0) {
    RECT r{};
    GetWindowRect(child, &r);
    line("button\t" + utf8(text) + "\t" + std::to_string((r.left + r.right) / 2) + "\t" +
         std::to_string((r.top + r.bottom) / 2));
  } else if (text[0]) {
    line("text\t" + utf8(text));
  }
  return TRUE;
}

// The window class of dialogs, message boxes among them.
constexpr const wchar_t* kDialogClass = L"#32770";

int dialog(const wchar_t* title) {
  HWND w = FindWindowW(kDialogClass, title);
  if (!w) return 1;
  EnumChildWindows(w, describe, 0);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && lstrcmpW(argv[1], L"wallpaper") == 0) return wallpaper();
  if (argc == 3 && lstrcmpW(argv[1], L"dialog") == 0) return dialog(argv[2]);
  std::fputs("usage: selvary-probe wallpaper | dialog TITLE\n", stderr);
  return 2;
}
