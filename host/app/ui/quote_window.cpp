#include "app/ui/quote_window.h"

#include <vector>

#include "app/ui/days.h"
#include "platform/app_id.h"
#include "app/render/page_host.h"
#include "app/render/page_rect.h"
#include "app/render/render_options.h"
#include "app/ui/scan_code.h"
#include "app/ui/tray_menu.h"

namespace selvary {
namespace {

constexpr const char* kPreviousLabel = "Previous day";
constexpr const char* kPreviousTip = "Shows the quote of the day before (Left arrow)";
constexpr const char* kTodayLabel = "Today";
constexpr const char* kTodayTip = "Goes back to today\u2019s quote";
constexpr const char* kNextLabel = "Next day";
constexpr const char* kNextTip = "Shows the quote of the day after (Right arrow)";
constexpr const char* kHearLabel = "Hear this quote";
constexpr const char* kHearTip = "Plays the talk from the moment this quote is said";
constexpr const char* kCopyLabel = "Copy";
constexpr const char* kCopyTip = "Copies the quote and its attribution as text";
constexpr const char* kTodayPictureName = "Today\u2019s wallpaper: open it in your image viewer";
constexpr const char* kPastPictureName = "The calendar page of ";
// Tooltips for the commands whose tray rows have no hover text.
constexpr const char* kStopTip = "Ends Selvary until you next log in; the wallpaper stays";
constexpr const char* kRemoveTip = "Selvary no longer starts when you log in; the wallpaper stays";

// The program's commands under the day's buttons: the tray's command rows in
// the tray's order, except listen, which the window's Hear button does for
// the day shown.
std::vector<desktop::WindowButton> commandButtons(const std::function<void(Command)>& command) {
  std::vector<desktop::WindowButton> out;
  for (const MenuRow& row : menuRows("")) {
    if (row.separator || !row.enabled || row.command == Command::none || row.command == Command::listen) continue;
    std::string tip = row.hover;
    if (tip.empty()) tip = row.command == Command::stop ? kStopTip : kRemoveTip;
    Command c = row.command;
    out.push_back({row.title, tip, [command, c] { command(c); }});
  }
  return out;
}

desktop::PictureCrop pageCrop(int width, int height) {
  PixelRect r = pageRectOf(width, height);
  return {r.x, r.y, r.w, r.h};
}

}  // namespace

QuoteWindow::QuoteWindow(QuoteWindowOps ops) : ops_(std::move(ops)) {}

std::string QuoteWindow::shownDate() const { return shown_.empty() ? ops_.today() : shown_; }

void QuoteWindow::open(const std::string& startupId) {
  if (!window_) {
    desktop::WindowButtons b;
    b.previous = {kPreviousLabel, kPreviousTip, [this] { go(addDays(shownDate(), -1)); }};
    b.today = {kTodayLabel, kTodayTip, [this] { go(ops_.today()); }};
    b.next = {kNextLabel, kNextTip, [this] { go(addDays(shownDate(), 1)); }};
    b.hear = {kHearLabel, kHearTip, [this] {
                std::string date = shownDate();
                if (pickDate_ == date) hearLink(dayView(date, ops_.today(), pickJson_).link, ops_.openLink);
              }};
    b.scan = {kScanLabel, kScanTip, [this] {
                scanning_ = !scanning_;
                update();
              }};
    b.copy = {kCopyLabel, kCopyTip, nullptr};
    b.commands = commandButtons(ops_.command);
    b.cropOf = pageCrop;
    window_ = std::make_unique<desktop::SmallWindow>(kWindowTitle, kAppId, std::move(b), [this] { update(); });
  }
  // A window opened afresh starts on today's page.
  if (!window_->open()) {
    shown_.clear();
    scanning_ = false;
  }
  window_->present(startupId);
  update();
}

void QuoteWindow::go(const std::string& date) {
  std::string today = ops_.today();
  if (checkDay(date, today) != DayCheck::ok) return;
  shown_ = date == today ? "" : date;
  update();
}

void QuoteWindow::update() {
  if (!window_ || !window_->open()) return;
  const std::string today = ops_.today();
  const std::string date = shownDate();

  if (pickDate_ != date && !picking_) {
    picking_ = true;
    ops_.pick(date, [this, date](const std::string& json) {
      picking_ = false;
      // An empty answer (the page is loading) is asked again on the next tick.
      if (json.empty()) return;
      pickDate_ = date;
      pickJson_ = json;
      update();
    });
  }
  DayView v = dayView(date, today, pickDate_ == date ? pickJson_ : "");

  desktop::WindowContent c;
  c.heading = v.heading;
  c.quote = v.quote;
  c.attribution = v.attribution;
  c.copyText = v.copyText;
  c.canGoBack = v.canGoBack;
  c.canGoForward = v.canGoForward;
  c.isToday = v.isToday;
  c.canHear = v.canHear;
  showCode(date, v, c);
  if (v.isToday) {
    c.pictureFile = ops_.picture();
    c.pictureName = kTodayPictureName;
  } else {
    c.pictureName = kPastPictureName + dayHeading(date);
    if (drawnDate_ == date) {
      c.pictureJpeg = drawnJpeg_;
    } else if (drawingDate_ != date) {
      // A day paged past before its picture came is replaced in the page
      // host's queue by this one; its answer then finds another date here.
      drawingDate_ = date;
      PixelSize size = wallpaperSizeFor(window_->pictureWidth());
      ops_.render(date, size.width, size.height, [this, date](const std::string& jpeg) {
        if (drawingDate_ == date) drawingDate_.clear();
        // A failed drawing is asked again on the next refresh.
        if (jpeg.empty()) return;
        drawnDate_ = date;
        drawnJpeg_ = jpeg;
        update();
      });
    }
  }
  window_->show(c);
}

// A day whose pick is known and has no link has no code; one whose pick is
// still on its way may well have one, and the page is asked at once.
void QuoteWindow::showCode(const std::string& date, const DayView& view, desktop::WindowContent& c) {
  bool known = pickDate_ == date;
  c.canScan = !known || view.canHear;
  c.showsCode = scanning_ && c.canScan;
  if (!c.showsCode) return;
  c.codeName = listenCodeName(dayHeading(date));
  c.codeCaption = kScanCaption;
  // The room and the least module follow the window to another monitor.
  desktop::CodeSpace space = window_->codeSpace();
  std::string script = listenCodeScript(date, leastModule(space.monitor), space.room);
  if (codeScript_ == script) {
    c.codePng = codePng_;
    return;
  }
  if (asking_) return;
  asking_ = true;
  ops_.ask(script, [this, script](const std::string& json) {
    asking_ = false;
    // No answer yet (the page or its portrait is loading): asked again on the next tick.
    std::optional<std::string> png = listenCodePng(json);
    if (!png) return;
    codeScript_ = script;
    codePng_ = std::move(*png);
    update();
  });
}

void QuoteWindow::hearDay(const std::string& date) {
  if (checkDay(date, ops_.today()) != DayCheck::ok) return;
  ops_.pick(date, [this](const std::string& json) { hearLink(linkOfPick(json), ops_.openLink); });
}

}  // namespace selvary
