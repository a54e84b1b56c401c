/*
 * Connects the window's pick, render and ask to the page host, turning a missing host or a failed
 * result into an empty text.
 */
#include "app/ui/window_page.h"

#include <optional>
#include <string>

namespace selvary {

void useWindowPage(QuoteWindowOps& ops, const std::unique_ptr<PageHost>& page) {
  // Points at the caller's unique_ptr, not at the host inside, so each call finds the host present
  // at that moment, even one created after this ran.
  const std::unique_ptr<PageHost>* host = &page;
  ops.pick = [host](const std::string& date, std::function<void(const std::string&)> answer) {
    if (!*host) return answer("");
    (*host)->pick(date, [answer](const std::optional<std::string>& json) { answer(json.value_or("")); });
  };
  ops.render = [host](const std::string& date, int width, int height, std::function<void(const std::string&)> answer) {
    if (!*host) return answer("");
    (*host)->render(
        width, height, date, [answer](const RenderResult& r) { answer(r.ok() ? r.jpeg : ""); }, Turn::givesWay);
  };
  ops.ask = [host](const std::string& script, std::function<void(const std::string&)> answer) {
    if (!*host) return answer("");
    (*host)->ask(script, [answer](const PageAnswer& a) { answer(a.ok() ? a.json : ""); });
  };
}

}  // namespace selvary
