#include "platform/tray.h"

#include <windows.h>
#include <shellapi.h>

#include <atomic>

#include "hidden_window.h"
#include "resources.h"
#include "wide.h"

namespace selvary::desktop {
namespace {

constexpr const wchar_t* kWindowClass = L"SelvaryTray";
constexpr UINT kIconId = 1;
constexpr UINT kCallbackMessage = WM_APP + 1;
// Menu command ids: the row's place plus this, so 0 stays "nothing chosen".
constexpr UINT kFirstCommand = 1;
// The shell's broadcast when its taskbar (and with it every tray icon) is
// made anew, as after a crash of Explorer.
constexpr const wchar_t* kTaskbarCreated = L"TaskbarCreated";

}  // namespace

struct Tray::Impl {
  HWND window = nullptr;
  HMENU menu = nullptr;
  HICON icon = nullptr;
  bool ownIcon = false;
  std::wstring tooltip;
  std::vector<int> commandRows;  // the row id of each command, by command id - kFirstCommand
  std::function<void(int)> onClick;
  UINT taskbarCreated = 0;
  std::atomic<bool> added{false};
  std::atomic<bool> quitting{false};

  NOTIFYICONDATAW data() const {
    NOTIFYICONDATAW d{};
    d.cbSize = sizeof d;
    d.hWnd = window;
    d.uID = kIconId;
    return d;
  }

  // The version-4 protocol: the events come as NIN_SELECT (left button),
  // WM_CONTEXTMENU (right button, or the menu key) and NIN_KEYSELECT, each
  // once, on release, with the icon's place.
  void add() {
    NOTIFYICONDATAW d = data();
    d.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
    d.uCallbackMessage = kCallbackMessage;
    d.hIcon = icon;
    lstrcpynW(d.szTip, tooltip.c_str(), ARRAYSIZE(d.szTip));
    bool ok = Shell_NotifyIconW(NIM_ADD, &d);
    d.uVersion = NOTIFYICON_VERSION_4;
    if (ok) Shell_NotifyIconW(NIM_SETVERSION, &d);
    added = ok;
  }

  void remove() {
    NOTIFYICONDATAW d = data();
    Shell_NotifyIconW(NIM_DELETE, &d);
    added = false;
  }

  void showMenu(int x, int y) {
    // The menu closes when the user clicks elsewhere only if its owner is
    // the foreground window, and the message after it lets the menu go
    // for good (the documented habit for notification-area menus).
    SetForegroundWindow(window);
    UINT align = GetSystemMetrics(SM_MENUDROPALIGNMENT) ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
    UINT chosen = TrackPopupMenu(menu, align | TPM_BOTTOMALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, x, y,
                                 0, window, nullptr);
    PostMessageW(window, WM_NULL, 0, 0);
    if (chosen < kFirstCommand || chosen - kFirstCommand >= commandRows.size()) return;
    int id = commandRows[chosen - kFirstCommand];
    if (id >= 0 && onClick) onClick(id);
  }
};

namespace {

LRESULT CALLBACK procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* impl = reinterpret_cast<Tray::Impl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (impl && msg == kCallbackMessage) {
    UINT event = LOWORD(lParam);
    if (event == NIN_SELECT || event == NIN_KEYSELECT || event == WM_CONTEXTMENU) {
      // The icon's place on screen, also when the keyboard chose it.
      impl->showMenu(static_cast<short>(LOWORD(wParam)), static_cast<short>(HIWORD(wParam)));
    }
    return 0;
  }
  if (impl && msg == impl->taskbarCreated && msg != 0) {
    if (!impl->quitting) impl->add();
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HMENU buildMenu(const std::vector<TrayRow>& rows, std::vector<int>& commandRows) {
  HMENU menu = CreatePopupMenu();
  for (const TrayRow& row : rows) {
    if (row.separator) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    // Windows menus show no hover texts; the title is the whole row.
    UINT command = kFirstCommand + static_cast<UINT>(commandRows.size());
    commandRows.push_back(row.enabled ? row.id : -1);
    AppendMenuW(menu, MF_STRING | (row.enabled ? MF_ENABLED : MF_GRAYED), command, toWide(row.title).c_str());
  }
  return menu;
}

}  // namespace

// The icon is the program's own resource: no place of icons is needed.
std::unique_ptr<Tray> Tray::create(const std::string&, const std::string& tooltip,
                                   const std::vector<TrayRow>& rows, std::function<void(int id)> onClick) {
  auto impl = std::make_unique<Impl>();
  impl->onClick = std::move(onClick);
  impl->tooltip = toWide(tooltip);
  impl->taskbarCreated = RegisterWindowMessageW(kTaskbarCreated);
  // The image of the notification area's size from the icon's seven.
  impl->icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(SELVARY_TRAY_ICON), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                             LR_DEFAULTCOLOR));
  impl->ownIcon = impl->icon != nullptr;
  if (!impl->icon) impl->icon = LoadIconW(nullptr, IDI_APPLICATION);
  impl->menu = buildMenu(rows, impl->commandRows);
  // Top-level, though hidden: "TaskbarCreated" is broadcast to top-level
  // windows only, and a popup menu wants a window that can be brought to
  // the foreground.
  impl->window = makeHiddenWindow(kWindowClass, procedure, Reach::broadcasts);
  SetWindowLongPtrW(impl->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(impl.get()));
  impl->add();
  return std::unique_ptr<Tray>(new Tray(std::move(impl)));
}

Tray::Tray(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Tray::~Tray() {
  if (!impl_->quitting.exchange(true)) impl_->remove();
  SetWindowLongPtrW(impl_->window, GWLP_USERDATA, 0);
  DestroyWindow(impl_->window);
  DestroyMenu(impl_->menu);
  if (impl_->ownIcon) DestroyIcon(impl_->icon);
}

bool Tray::shown() const { return impl_->added; }

// The icon goes at once, from the calling thread: the program may end right
// after, and an icon left behind stays in the tray until the pointer passes
// over it. The window follows on its own thread.
void Tray::quit() {
  if (impl_->quitting.exchange(true)) return;
  impl_->remove();
  PostMessageW(impl_->window, WM_CLOSE, 0, 0);
}

}  // namespace selvary::desktop
