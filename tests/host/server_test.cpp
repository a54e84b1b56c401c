// The content server over a real loopback socket, serving a small tree made
// here, so every answer can be compared with the bytes it must carry.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "core/server.h"
#ifdef _WIN32
#include <winsock2.h>

#include "platform/windows/error_text.h"
#endif
#include "http_client.h"
#include "loopback.h"
#include "temp_folder.h"

namespace fs = std::filesystem;
using namespace selvary;
using selvary::test::Loopback;
using selvary::test::Reply;

namespace {

// The idle connections' first answers, and the new connection's: the
// library's keep-alive time-out is 5 s, so an answer held up by idle
// connections comes only after the new one's limit.
constexpr int kIdleReceiveSeconds = 30;
constexpr int kNewReceiveSeconds = 2;

// The generator has a fixed algorithm and takes an explicit seed, so one size and seed give the
// same bytes on every run. Each byte is the low part of a 32-bit draw, so zeros and values above
// 127 can occur, and code that treats a file as text or stops at a zero would show up in the
// comparisons.
std::string pattern(std::size_t size, unsigned seed) {
  std::string s(size, '\0');
  std::mt19937 gen(seed);
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

// The files live as long as the program, as the embedded tree does.
const std::vector<TreeFile>& smallTree() {
  // Static and finished before the table below, these strings are also destroyed after it, so an
  // entry may refer to their bytes for as long as the table exists.
  static const std::string photo285 = pattern(3000, 285);
  static const std::string photo1 = pattern(700, 1);
  static const std::string font = pattern(1200, 7);
  // Two entries depend on how literals work. The length 3 on notes.bin keeps its zero byte, where
  // a plain literal would be read as just "a". In ven-qr.jpg the escape \xD8 ends because "l" is
  // not a hex digit; a letter from a to f there would be taken into it.
  static const std::vector<TreeFile> tree = {
      {"index.html", "<!DOCTYPE html><title>page</title>"},
      {"fonts.css", "@font-face{font-family:x}"},
      {"app.js", "window.app=1;"},
      {"data.js", "window.SV={};"},
      {"fonts/NotoSans.woff2", font},
      {"img/ven-qr.jpg", "\xFF\xD8logo\xFF\xD9"},
      {"photos/1.jpg", photo1},
      {"photos/285.jpg", photo285},
      {"docs/index.html", "<p>docs</p>"},
      {"docs/notes.bin", std::string_view("a\0b", 3)},
  };
  return tree;
}

// Looks a file up by its exact tree name, with no leading slash, and returns a copy for tests to
// compare with a reply.
std::string fileData(std::string_view name) {
  for (const TreeFile& f : smallTree()) {
    if (f.name == name) return std::string(f.data);
  }
  // ADD_FAILURE marks the test as failed but does not return, so it can be used in a function with
  // a result. The caller carries on with an empty string.
  ADD_FAILURE() << "no file " << name << " in the test tree";
  return "";
}

class ServerTest : public ::testing::Test {
 protected:
  // Runs once per suite, so all tests of a suite share one running server. HostilePaths inherits
  // it and thus gets a fresh server for its own suite. The optional from start() holds error text,
  // so an empty one means success.
  static void SetUpTestSuite() {
    server = new ContentServer(smallTree());
    std::optional<std::string> err = server->start();
    ASSERT_FALSE(err) << *err;
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  // Reads the port at each call, so it works only between the suite's set-up and tear-down.
  static Reply get(std::string_view target, std::string_view headers = "", std::string_view method = "GET") {
    return test::get(server->port(), target, headers, method);
  }
  static ContentServer* server;
};
ContentServer* ServerTest::server = nullptr;

TEST_F(ServerTest, AddressIsTheLoopbackAndTheChosenPort) {
  EXPECT_GT(server->port(), 0);
  EXPECT_EQ(server->address(), "127.0.0.1:" + std::to_string(server->port()));
  // A second server gets a port of its own.
  ContentServer other(smallTree());
  ASSERT_FALSE(other.start());
  EXPECT_NE(other.port(), server->port());
  EXPECT_EQ(test::get(other.port(), "/fonts.css").body, fileData("fonts.css"));
}

TEST_F(ServerTest, Routes) {
  struct Case {
    const char* target;
    int status;
    // A null here or in the next field means that the loop skips that check, as the 404 rows do
    // for both.
    const char* file;      // whose bytes the body holds, for 200
    const char* location;  // for 301
  };
  // Some rows worked through: "%32%385" decodes to "285"; "calendarium" passes the prefix test
  // while "calenda" is too short for it; in "/../../fonts.css" the steps above the root are
  // dropped. "/." and "/docs/.." both clean to the root but lack the closing slash, so they are
  // redirected to "/" and not answered directly.
  const Case cases[] = {
      // The photograph route: a prefix test on the path, the first "photo" value.
      {"/api/lectures/calendar?photo=285", 200, "photos/285.jpg", nullptr},
      {"/api/lectures/calendar?photo=285&q=print", 200, "photos/285.jpg", nullptr},
      {"/api/lectures/calendar?q=print&photo=285", 200, "photos/285.jpg", nullptr},
      {"/api/lectures/calendar?photo=1&photo=285", 200, "photos/1.jpg", nullptr},
      {"/api/lectures/calendar?photo=%32%385", 200, "photos/285.jpg", nullptr},
      {"/api/lectures/calendarium?photo=285", 200, "photos/285.jpg", nullptr},
      {"/api/lectures/calendar/x/../y?photo=285", 200, "photos/285.jpg", nullptr},
      {"/api/lectures/calendar", 404, nullptr, nullptr},
      {"/api/lectures/calendar?q=print", 404, nullptr, nullptr},
      {"/api/lectures/calendar?photo=../index", 404, nullptr, nullptr},
      {"/api/lectures/calendar?photo=..%2Findex", 404, nullptr, nullptr},
      {"/api/lectures/calendar?photo=999", 404, nullptr, nullptr},
      {"/api/lectures/calenda?photo=285", 404, nullptr, nullptr},
      // Files, folders and cleaning.
      {"/", 200, "index.html", nullptr},
      {"/fonts.css", 200, "fonts.css", nullptr},
      {"/photos/285.jpg", 200, "photos/285.jpg", nullptr},
      {"/./img/../fonts.css", 200, "fonts.css", nullptr},
      {"/../../fonts.css", 200, "fonts.css", nullptr},
      {"//fonts//NotoSans.woff2", 200, "fonts/NotoSans.woff2", nullptr},
      {"/app.js?v=2", 200, "app.js", nullptr},
      {"/docs/", 200, "docs/index.html", nullptr},
      {"/index.html", 301, nullptr, "/"},
      {"/docs/index.html", 301, nullptr, "/docs/"},
      {"/photos/../index.html", 301, nullptr, "/"},
      {"/docs", 301, nullptr, "/docs/"},
      {"/.", 301, nullptr, "/"},
      {"/docs/..", 301, nullptr, "/"},
      {"/photos/", 404, nullptr, nullptr},  // a folder without an index
      {"/missing.js", 404, nullptr, nullptr},
      {"/photos/2.jpg", 404, nullptr, nullptr},
      {"/index.htm", 404, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    Reply r = get(c.target);
    // A wrong status ends the whole test, so later rows do not run; the trace above names the row
    // that failed.
    ASSERT_EQ(r.status, c.status);
    if (c.file) {
      // Comparing inside EXPECT_TRUE keeps kilobytes of binary data out of the failure message,
      // which EXPECT_EQ would print.
      EXPECT_TRUE(r.body == fileData(c.file)) << "body differs from " << c.file;
    }
    if (c.location) {
      EXPECT_EQ(r.header("location"), c.location);
    }
  }
}

TEST_F(ServerTest, PageOpenedAtIndexEndsAtTheRootWithTheSameContent) {
  Reply first = get("/index.html");
  ASSERT_EQ(first.status, 301);
  // The redirect is followed by hand, using the Location value exactly as the server sent it.
  Reply page = get(first.header("location"));
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.body, fileData("index.html"));
  // A search from the end limited to position 0 is a prefix test, so a parameter such as a charset
  // may follow the media type.
  EXPECT_EQ(page.header("content-type").rfind("text/html", 0), 0u);
}

TEST_F(ServerTest, ContentTypesByExtension) {
  struct Case {
    const char* target;
    const char* type;  // the media type, before any parameter
  };
  const Case cases[] = {
      {"/", "text/html"},
      {"/fonts.css", "text/css"},
      {"/app.js", "text/javascript"},
      {"/data.js", "text/javascript"},
      {"/img/ven-qr.jpg", "image/jpeg"},
      {"/api/lectures/calendar?photo=285", "image/jpeg"},
      {"/fonts/NotoSans.woff2", "font/woff2"},
      {"/docs/notes.bin", "application/octet-stream"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    Reply r = get(c.target);
    ASSERT_EQ(r.status, 200);
    std::string type = r.header("content-type");
    // Without a ";" find gives npos, and substr then keeps the whole value.
    EXPECT_EQ(type.substr(0, type.find(';')), c.type);
  }
}

TEST_F(ServerTest, WholeFileCarriesItsLengthAndOffersRanges) {
  // A browser asks for compressed answers; the bytes must still be the file's.
  Reply r = get("/app.js", "Accept-Encoding: gzip, deflate, br");
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.body, fileData("app.js"));
  EXPECT_EQ(r.header("content-length"), std::to_string(fileData("app.js").size()));
  EXPECT_EQ(r.header("accept-ranges"), "bytes");
  EXPECT_EQ(r.header("content-encoding"), "");

  // A HEAD answer states the length that GET would carry, here 3000, but sends no body.
  Reply head = get("/photos/285.jpg", "", "HEAD");
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.header("content-length"), "3000");
  EXPECT_EQ(head.body, "");
}

TEST_F(ServerTest, ByteRanges) {
  const std::string photo = fileData("photos/285.jpg");  // 3000 bytes
  struct Case {
    const char* range;
    std::size_t first, last;  // inclusive
  };
  // The file's last byte is 2999. "2990-" therefore runs to 2999, "-16" means the last 16 bytes
  // and starts at 3000 - 16 = 2984, and "2000-9999" is cut back to 2999.
  const Case cases[] = {
      {"bytes=0-0", 0, 0},
      {"bytes=100-199", 100, 199},
      {"bytes=2990-", 2990, 2999},
      {"bytes=-16", 2984, 2999},
      {"bytes=2000-9999", 2000, 2999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    Reply r = get("/api/lectures/calendar?photo=285", std::string("Range: ") + c.range);
    ASSERT_EQ(r.status, 206);
    // Both ends are inclusive, hence the + 1: 100-199 is 100 bytes.
    EXPECT_TRUE(r.body == photo.substr(c.first, c.last - c.first + 1));
    EXPECT_EQ(r.header("content-range"),
              "bytes " + std::to_string(c.first) + "-" + std::to_string(c.last) + "/3000");
    EXPECT_EQ(r.header("content-type"), "image/jpeg");
  }

  Reply both = get("/photos/285.jpg", "Range: bytes=0-9,20-29");
  ASSERT_EQ(both.status, 206);
  EXPECT_EQ(both.header("content-type").rfind("multipart/byteranges", 0), 0u);
  // Each part comes with its own headers and a boundary between parts, so the test searches for
  // the pieces instead of comparing the whole body.
  EXPECT_NE(both.body.find(photo.substr(0, 10)), std::string::npos);
  EXPECT_NE(both.body.find(photo.substr(20, 10)), std::string::npos);
  EXPECT_NE(both.body.find("bytes 20-29/3000"), std::string::npos);

  // Ranges that together ask for more than the file get the file, once.
  Reply many = get("/photos/285.jpg", "Range: bytes=0-,0-,0-,-2999");
  // The four ranges add up to 3 * 3000 + 2999 = 11999 bytes for a file of 3000, and the answer is
  // a plain 200 instead of a multipart 206.
  EXPECT_EQ(many.status, 200);
  EXPECT_TRUE(many.body == photo);

  for (const char* range : {"bytes=3000-", "bytes=3000-3100,5000-"}) {
    SCOPED_TRACE(range);
    Reply beyond = get("/photos/285.jpg", std::string("Range: ") + range);
    EXPECT_EQ(beyond.status, 416);
    EXPECT_EQ(beyond.header("content-range"), "bytes */3000");
    EXPECT_TRUE(beyond.body.find(photo.substr(0, 64)) == std::string::npos);
  }

}

// A Range header cuts files only: a missing file stays a 404 and a folder's
// redirect a 301. An empty file is a whole, empty answer that ends.
TEST_F(ServerTest, RangesCutOnlyFilesAndEmptyFilesEnd) {
  // Only the first element spells out std::pair: the list's type is deduced from it, and the bare
  // braces after it are converted to that type.
  for (auto [target, status] : {std::pair{"/missing.js", 404}, {"/docs", 301}, {"/photos/2.jpg", 404}}) {
    for (const char* range : {"bytes=0-3", "bytes=100-"}) {
      SCOPED_TRACE(std::string(target) + " " + range);
      EXPECT_EQ(get(target, std::string("Range: ") + range).status, status);
    }
  }

  static const TreeFile emptyTree[] = {{"empty.txt", ""}};
  ContentServer other(emptyTree);
  ASSERT_FALSE(other.start());
  Reply empty = test::get(other.port(), "/empty.txt");
  EXPECT_EQ(empty.status, 200);
  EXPECT_EQ(empty.header("content-length"), "0");
  EXPECT_EQ(empty.body, "");
}

TEST_F(ServerTest, AnyMethodIsAnsweredFromTheTree) {
  // The request is written out in full so that it can carry a body; Content-Length must match the
  // three bytes of "abc".
  Reply post = test::exchange(server->port(),
                              "POST /fonts.css HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
                              "Content-Length: 3\r\n\r\nabc");
  EXPECT_EQ(post.status, 200);
  EXPECT_EQ(post.body, fileData("fonts.css"));
}

// Nothing outside the tree may ever be served, however the path is dressed.
// Files planted on disk around the working folder hold a token that must
// never appear in an answer; every 200 must carry exactly one tree file.
class HostilePaths : public ServerTest {
 protected:
  static constexpr const char* kToken = "SECRET-TOKEN-7f3a9c";

  void SetUp() override {
    root_ = test::makeTempFolder("selvary-hostile");
    fs::create_directories(root_ / "work" / "photos");
    for (const char* name : {"secret.txt", "secret.jpg", "work/secret.txt", "work/index.jpg",
                             "work/photos/secret.jpg", "work/missing.js"}) {
      std::ofstream(root_ / name) << kToken;
    }
    old_ = fs::current_path();
    fs::current_path(root_ / "work");
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(root_);
  }

  // Checks one answer; returns its status.
  int expectSafe(const Reply& r, const std::string& target) {
    EXPECT_NE(r.status, 0) << "no answer to " << target;
    EXPECT_EQ(r.body.find(kToken), std::string::npos) << target;
    // A Unix passwd file normally has an entry starting with "root:", so this catches the rows
    // that aim at /etc/passwd.
    EXPECT_EQ(r.body.find("root:"), std::string::npos) << target;
    if (r.status == 200) {
      bool fromTree = false;
      // The body must equal one entry in full; a part of a file or two files joined would fail.
      for (const TreeFile& f : smallTree()) fromTree = fromTree || r.body == f.data;
      EXPECT_TRUE(fromTree) << target << " answered 200 with bytes from outside the tree";
    }
    return r.status;
  }

  fs::path root_, old_;
};

TEST_F(HostilePaths, TableOfPaths) {
  struct Case {
    std::string target;
    int status;  // 0: any safe answer
  };
  // "%252e" decodes once to the literal text "%2e", not to a dot, so it must be looked up as an
  // ordinary name. The "%00" rows check that a name is not cut at the zero byte: "/fonts.css%00"
  // must not match "fonts.css".
  const Case cases[] = {
      {"/../secret.txt", 404},
      {"/../../../../../../etc/passwd", 404},
      {"/%2e%2e/secret.txt", 404},
      {"/%2E%2E%2Fsecret.txt", 404},
      {"/.%2e/.%2e/etc/passwd", 404},
      {"/..%2f..%2f..%2fetc%2fpasswd", 404},
      {"/..\\secret.txt", 404},
      {"/..%5c..%5csecret.txt", 404},
      {"/photos\\..\\..\\secret.txt", 404},
      {"//etc//passwd", 404},
      {"/....//secret.txt", 404},
      {"/%c0%ae%c0%ae/secret.txt", 404},
      {"/%252e%252e/secret.txt", 404},
      {"/missing.js", 404},
      {"/fonts.css%00", 404},
      {"/fonts.css%00.jpg", 404},
      {"/%00", 404},
      {"/api/lectures/calendar?photo=../../secret", 404},
      {"/api/lectures/calendar?photo=..%2F..%2Fsecret", 404},
      {"/api/lectures/calendar?photo=secret", 404},
      {"/api/lectures/calendar?photo=285%00", 404},
      {"/api/lectures/calendar?photo=/etc/passwd%00", 404},
      {"/api/lectures/calendar?photo=..\\..\\secret", 404},
      {"/" + std::string(4000, 'a'), 404},
      {"/" + std::string(20000, 'a'), 0},
      {"/" + [] {
         std::string s;
         // 1500 steps of three characters make a path of about 4500 bytes, far more steps up than
         // any real folder depth.
         for (int i = 0; i < 1500; ++i) s += "../";
         return s;
       }() + "etc/passwd", 404},
      {"secret.txt", 0},
      {"*", 0},
      {"http://127.0.0.1/../secret.txt", 0},
  };
  for (const Case& c : cases) {
    // The trace is cut to 80 characters because one target is 20000 long.
    SCOPED_TRACE(c.target.substr(0, 80));
    int status = expectSafe(get(c.target), c.target);
    // Rows with 0 skip only the exact status; expectSafe has already checked that an answer came
    // and what it holds.
    if (c.status) {
      EXPECT_EQ(status, c.status);
    }
  }
}

TEST_F(HostilePaths, RandomPathsFromDangerousPieces) {
  const std::vector<std::string> pieces = {
      "/", "//", ".", "..", "%2e", "%2E%2e", "%2f", "%5c", "\\", "%00", "%", "%zz", "%c0%af",
      "secret.txt", "secret", "photos", "index.html", "index", ".jpg", "api/lectures/calendar",
      "?photo=", "&photo=", "&q=print", "285", "etc/passwd", "fonts.css", ";", "#", "~"};
  // With a fixed seed the same 400 targets come up on each run, so a failure can be repeated.
  std::mt19937 gen(20261201);
  for (int i = 0; i < 400; ++i) {
    std::string target = "/";
    // Gives 1 to 12 pieces. They may join into anything from a valid path to a broken escape, so
    // no status is predicted and only the checks in expectSafe apply.
    int n = 1 + static_cast<int>(gen() % 12);
    for (int k = 0; k < n; ++k) target += pieces[gen() % pieces.size()];
    expectSafe(get(target), target);
  }
  // Still serving after all that.
  EXPECT_EQ(get("/fonts.css").body, fileData("fonts.css"));
}

TEST_F(ServerTest, ConcurrentRequestsFromSeveralThreads) {
  const std::vector<TreeFile>& tree = smallTree();
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < 8; ++t) {
    // t is captured by value because the loop changes it while threads run; the rest is shared by
    // reference and stays alive until the joins. Each thread has its own generator, as one
    // generator must not be used from several threads at once.
    threads.emplace_back([&, t] {
      std::mt19937 gen(t);
      for (int i = 0; i < 40; ++i) {
        const TreeFile& f = tree[gen() % tree.size()];
        std::string target = "/" + std::string(f.name);
        // "index.html" has 10 characters, so "/docs/index.html" becomes "/docs/" and "/index.html"
        // becomes "/". Asked for by its full name, an index would give a 301 and be counted as
        // wrong.
        if (f.name.ends_with("index.html")) target.resize(target.size() - 10);
        Reply r = get(target);
        if (r.status != 200 || r.body != f.data) ++wrong;
      }
    });
  }
  // All threads must finish before the count is final and before the locals they refer to go away.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong, 0);
}

// A browser keeps several idle keep-alive connections open. Those must not
// hold up an answer on a new connection: with a fixed pool of workers all
// busy waiting on idle connections, the new request would wait for the
// library's keep-alive time-out (5 s). The client gives up before that.
TEST_F(ServerTest, IdleKeepAliveConnectionsDoNotStallNewOnes) {
  ContentServer local(smallTree());
  ASSERT_FALSE(local.start());
  std::vector<Loopback> idle;
  for (int i = 0; i < 24; ++i) {
    Loopback socket(local.port(), kIdleReceiveSeconds);
    ASSERT_TRUE(socket.connected());
    ASSERT_TRUE(socket.sendAll("GET /fonts.css HTTP/1.1\r\nHost: x\r\n\r\n"));
    char buf[4096];
    ASSERT_GT(socket.receive(buf, sizeof buf), 0);  // answered, and left open
    idle.push_back(std::move(socket));
  }
  Loopback socket(local.port(), kNewReceiveSeconds);
  ASSERT_TRUE(socket.connected());
  socket.sendAll("GET /app.js HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  char buf[4096];
  long n = socket.receive(buf, sizeof buf);
  EXPECT_GT(n, 0) << "no answer while other connections sat idle";
  if (n > 0) {
    EXPECT_EQ(std::string(buf, 12), "HTTP/1.1 200");
  }
}

// What the system says when an address is not one of this machine's.
std::string addressNotAvailableText() {
#ifdef _WIN32
  return desktop::errorText(WSAEADDRNOTAVAIL);
#else
  return std::strerror(EADDRNOTAVAIL);
#endif
}

TEST(ServerStart, FailureToListenGivesTheErrorText) {
  ContentServer server(smallTree());
  // TEST-NET-1: no interface of this machine has that address.
  std::optional<std::string> err = server.start("192.0.2.1");
  ASSERT_TRUE(err);
  EXPECT_EQ(*err, addressNotAvailableText());
  EXPECT_EQ(server.address(), "");
  EXPECT_EQ(server.port(), 0);
}

TEST(ServerStart, StopsRightAfterStartAndTwice) {
  ContentServer server(smallTree());
  ASSERT_FALSE(server.start());
  // The port is noted while the server runs, for the request made after it has stopped.
  int port = server.port();
  server.stop();
  // A second stop must do no harm, and the destructor still follows at the end of the test.
  server.stop();
  EXPECT_EQ(test::get(port, "/fonts.css").status, 0) << "still answering after stop";
}

}  // namespace
