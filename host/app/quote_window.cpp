#include "app/quote_window.h"

#include <vector>

#include "app/icons.h"
#include "app/page_host.h"

namespace selvary {
namespace {

// The window's buttons: the tray's command rows, in the tray's order.
std::vector<desktop::WindowButton> buttonsFor(const std::function<void(Command)>& command) {
  std::vector<desktop::WindowButton> out;
  for (const MenuRow& row : menuRows("")) {
    if (row.separator || !row.enabled || row.command == Command::none) continue;
    Command c = row.command;
    out.push_back({row.title, row.hover, [command, c] { command(c); }});
  }
  return out;
}

}  // namespace

QuoteText quoteTextOf(const std::string& json) {
  QuoteText out;
  out.quote = pickField(json, "text");
  if (!out.quote.empty()) {
    std::string title = pickField(json, "title");
    std::string when = pickField(json, "when");
    // Title and when are each optional: the title follows the name after a comma, when goes on a
    // second line.
    out.attribution = std::string("\u2014 ") + kTeacherName;
    if (!title.empty()) out.attribution += ", " + title;
    if (!when.empty()) out.attribution += "\n" + when;
  }
  return out;
}

QuoteWindow::QuoteWindow(QuoteWindowOps ops) : ops_(std::move(ops)) {}

void QuoteWindow::open(const std::string& startupId) {
  if (!window_) {
    window_ = std::make_unique<desktop::SmallWindow>(kWindowTitle, kIconName, buttonsFor(ops_.command),
                                                     [this] { refresh(); });
  }
  bool fresh = !window_->open();
  window_->present(startupId);
  if (fresh) {
    shownPicture_.clear();
    text_ = {};
  }
  refresh();
}

void QuoteWindow::refresh() {
  std::string picture = ops_.picture();
  bool newPicture = picture != shownPicture_;
  shownPicture_ = picture;
  // A new picture may be a new day's: its quote is asked for again.
  if ((newPicture || text_.quote.empty()) && !asking_) {
    asking_ = true;
    ops_.pick([this](const std::string& json) {
      asking_ = false;
      QuoteText t = quoteTextOf(json);
      if (!t.quote.empty()) text_ = t;
      window_->show({shownPicture_, text_.quote.empty() ? kQuoteLoadingText : text_.quote, text_.attribution});
    });
  }
  window_->show({picture, text_.quote.empty() ? kQuoteLoadingText : text_.quote, text_.attribution});
}

}  // namespace selvary
