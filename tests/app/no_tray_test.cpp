// Reaching Selvary without a tray: the notice goes out once per login session
// and only when no tray took the icon; the window reads the quote from the
// page's daily pick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/quote_window.h"
#include "app/ui/tray_notice.h"

namespace selvary {
namespace {

struct NoticeFakes {
  bool trayShown = false;
  bool sentBefore = false;
  bool serviceAnswers = true;
  std::vector<std::string> log;
  std::function<void()> button;

  NoticeOps ops() {
    NoticeOps o;
    o.trayShown = [this] { return trayShown; };
    o.sentBefore = [this] { return sentBefore; };
    o.noteSent = [this] { log.push_back("noted"); };
    o.notify = [this](const std::string& summary, const std::string& body, const std::string& label,
                      std::function<void()> onButton) {
      log.push_back("notify " + summary + " | " + body + " | " + label);
      button = std::move(onButton);
      return serviceAnswers;
    };
    o.currentDesktop = [] { return std::string("ubuntu:GNOME"); };
    o.openWindow = [this] { log.push_back("window"); };
    return o;
  }
};

TEST(NoTrayNotice, SentOnceWhenNoTrayTookTheIcon) {
  const std::string sent = std::string("notify ") + kNoticeSummary + " | " + noticeBody("GNOME") + " | " + kNoticeButton;
  struct Case {
    bool trayShown, sentBefore, serviceAnswers;
    NoticeOutcome outcome;
    std::vector<std::string> log;
  } cases[] = {
      {false, false, true, NoticeOutcome::sent, {sent, "noted"}},
      {true, false, true, NoticeOutcome::notNeeded, {}},  // a tray shows the icon
      {false, true, true, NoticeOutcome::notNeeded, {}},  // told earlier in this session
      // Nobody showed it: not noted, so it is asked again later.
      {false, false, false, NoticeOutcome::noService, {sent}},
  };
  for (const Case& c : cases) {
    NoticeFakes f;
    f.trayShown = c.trayShown;
    f.sentBefore = c.sentBefore;
    f.serviceAnswers = c.serviceAnswers;
    EXPECT_EQ(noticeIfNoTray(f.ops()), c.outcome);
    EXPECT_EQ(f.log, c.log);
  }
  NoticeFakes f;
  noticeIfNoTray(f.ops());
  ASSERT_TRUE(f.button);
  f.button();
  EXPECT_EQ(f.log.back(), "window");
}

TEST(NoTrayNotice, NamesTheExtensionOnlyOnGnome) {
  for (const char* desktop : {"GNOME", "ubuntu:GNOME", "GNOME-Flashback:GNOME", "Budgie:GNOME"}) {
    EXPECT_EQ(noticeBody(desktop), std::string(kNoticeBody) + kNoticeGnomeHint) << desktop;
  }
  for (const char* desktop : {"", "KDE", "XFCE", "X-Cinnamon", "GNOME-Classic-ish", "MATE"}) {
    EXPECT_EQ(noticeBody(desktop), kNoticeBody) << desktop;
  }
}

TEST(NoTrayNotice, MarkerLivesInTheRuntimeFolderPerSession) {
  EXPECT_EQ(noticeMarkerPath("/run/user/1000", "3"), "/run/user/1000/org.venrald.Selvary.notice-3");
  EXPECT_EQ(noticeMarkerPath("/run/user/1000", ""), "/run/user/1000/org.venrald.Selvary.notice");
  EXPECT_EQ(noticeMarkerPath("/run/user/1000", "../../etc"), "/run/user/1000/org.venrald.Selvary.notice");
  EXPECT_EQ(noticeMarkerPath("", "3"), "");  // no runtime folder: no marker, a notice each start
}

TEST(QuoteWindow, QuoteAndAttributionFromThePick) {
  struct Case {
    std::string json;
    std::string quote;
    std::string attribution;
  } cases[] = {
      {R"({"md":"12-16","link":"https://a.example/x#t=5","text":"Be \"still\" \u2014 and know.",)"
       R"("title":"On Rivers \u00b7 BG 2.13","when":"5 Mar 1972 \u00b7 Pune"})",
       "Be \"still\" \u2014 and know.", "\u2014 Venrald, On Rivers \u00b7 BG 2.13\n5 Mar 1972 \u00b7 Pune"},
      {R"({"text":"Only text","title":"","when":""})", "Only text", "\u2014 Venrald"},
      // An older page without the text fields, a failed evaluation, garbage.
      {R"({"md":"12-16","link":"https://a.example/x"})", "", ""},
      {"null", "", ""},
      {"", "", ""},
      {R"({"text":42})", "", ""},
      {"[\"text\"]", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    QuoteText t = quoteTextOf(c.json);
    EXPECT_EQ(t.quote, c.quote);
    EXPECT_EQ(t.attribution, c.attribution);
  }
}

}  // namespace
}  // namespace selvary
