// Notifications against a notification service on a private session bus: the
// fake service records what reached it, and answers actions when asked to.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "platform/notify.h"
#include "platform/ui_thread.h"

namespace fs = std::filesystem;

namespace {

// Spins the UI thread's loop until done() or about ten seconds.
bool spinUntil(const std::function<bool()>& done) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done() && std::chrono::steady_clock::now() < end) g_main_context_iteration(nullptr, FALSE), g_usleep(1000);
  return done();
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), {}};
}

class NotifyTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    selvary::desktop::markUiThread();
    bus = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(bus);
  }
  // Stopped, not taken down: the shared connection stays referenced by the
  // signal watches until the process ends.
  static void TearDownTestSuite() { g_test_dbus_stop(bus); }

  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "selvary-notify-XXXXXX").string();
    tmp = mkdtemp(tmpl.data());
    record = tmp / "calls.jsonl";
  }
  void TearDown() override {
    if (service) {
      g_subprocess_force_exit(service);
      g_subprocess_wait(service, nullptr, nullptr);
      g_object_unref(service);
    }
    fs::remove_all(tmp);
  }

  void startService(bool invoke, bool markup = false) {
    service = g_subprocess_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE, nullptr, FAKE_NOTIFICATIONS, record.c_str(),
                               invoke ? "--invoke" : "--no-invoke", markup ? "--markup" : nullptr, nullptr);
    ASSERT_NE(service, nullptr);
    GDataInputStream* out = g_data_input_stream_new(g_subprocess_get_stdout_pipe(service));
    gchar* line = g_data_input_stream_read_line(out, nullptr, nullptr, nullptr);
    ASSERT_STREQ(line, "ready");
    g_free(line);
    g_object_unref(out);
  }

  static inline GTestDBus* bus = nullptr;
  fs::path tmp, record;
  GSubprocess* service = nullptr;
};

TEST_F(NotifyTest, FalseWhenNoServiceAnswers) {
  EXPECT_FALSE(selvary::desktop::notify("Selvary", "nobody listens"));
}

TEST_F(NotifyTest, SummaryBodyAndActionReachTheServiceIntact) {
  startService(false);
  const std::string body = "Today's picture: /home/o'brien/Jos\u00e9 \"x\"\\y/quote-3.jpg";
  ASSERT_TRUE(selvary::desktop::notify("Selvary", body, "Open the folder", [] {}));
  EXPECT_EQ(slurp(record),
            "{\"id\":1,\"app_name\":\"Selvary\",\"summary\":\"Selvary\",\"body\":"
            "\"Today's picture: /home/o'brien/Jos\u00e9 \\\"x\\\"\\\\y/quote-3.jpg\","
            "\"actions\":[\"selvary-action\",\"Open the folder\"]}\n");
}

// A service that reads bodies as markup gets the plain text escaped: a folder
// named like a link or a tag shows as its name. The summary is never markup.
TEST_F(NotifyTest, BodyIsEscapedOnlyForAServiceThatReadsMarkup) {
  const std::string body = "Saved in /home/a&b/<a href=\"https://example.org\">x</a> <b>bold</b> 'KDE & co'";
  for (bool markup : {false, true}) {
    SCOPED_TRACE(markup ? "body-markup" : "plain");
    startService(false, markup);
    ASSERT_TRUE(selvary::desktop::notify("<i>Selvary</i> & co", body));
    std::string escaped =
        "Saved in /home/a&amp;b/&lt;a href=\\\"https://example.org\\\"&gt;x&lt;/a&gt; &lt;b&gt;bold&lt;/b&gt; "
        "'KDE &amp; co'";
    std::string raw = "Saved in /home/a&b/<a href=\\\"https://example.org\\\">x</a> <b>bold</b> 'KDE & co'";
    EXPECT_EQ(slurp(record), "{\"id\":1,\"app_name\":\"Selvary\",\"summary\":\"<i>Selvary</i> & co\",\"body\":\"" +
                                 (markup ? escaped : raw) + "\",\"actions\":[]}\n");
    g_subprocess_force_exit(service);
    g_subprocess_wait(service, nullptr, nullptr);
    g_clear_object(&service);
    fs::remove(record);
  }
}

TEST_F(NotifyTest, WithoutALabelNoActionIsOffered) {
  startService(false);
  ASSERT_TRUE(selvary::desktop::notify("Selvary", "plain"));
  EXPECT_NE(slurp(record).find("\"actions\":[]"), std::string::npos);
}

TEST_F(NotifyTest, PickedActionRunsOnTheUiThreadWhenSentFromAnother) {
  startService(true);
  bool sent = false, finished = false, ranOnUi = false;
  int runs = 0;
  std::thread worker([&] {
    sent = selvary::desktop::notify("Selvary", "from a worker", "Open", [&] {
      ++runs;
      ranOnUi = selvary::desktop::onUiThread();
    });
    finished = true;
  });
  // The worker waits for the UI thread, so the loop must turn meanwhile.
  EXPECT_TRUE(spinUntil([&] { return finished && runs > 0; }));
  worker.join();
  EXPECT_TRUE(sent);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(ranOnUi);
}

}  // namespace
