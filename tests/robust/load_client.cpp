// A bounded load on the content server from another process: a fixed number of
// requests over the routes the page uses, spread over keep-alive connections,
// every answer compared byte for byte with the file it must carry.
//
// usage: robust-load --port P --root TREE [--requests N] [--connections C]
//                    [--seconds LIMIT] [--host 127.0.0.1]
// Prints one JSON line of figures. Exit status 0 only when every request was
// made within the time limit and every answer was right.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Route {
  std::string target;      // what is asked
  std::string range;       // Range header, empty for none
  int status = 200;
  std::string location;    // for redirects
  std::string type;        // expected Content-Type prefix
  const std::string* body = nullptr;  // expected bytes, or a slice of them
  std::size_t offset = 0, length = 0;
};

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "robust-load: cannot read %s\n", p.c_str());
    std::exit(2);
  }
  return {std::istreambuf_iterator<char>(in), {}};
}

const char* typeOf(const std::string& name) {
  auto ends = [&](const char* s) { return name.ends_with(s); };
  if (ends(".html")) return "text/html";
  if (ends(".css")) return "text/css";
  if (ends(".js")) return "text/javascript";
  if (ends(".jpg")) return "image/jpeg";
  if (ends(".woff2")) return "font/woff2";
  return "";
}

// The page's own requests: the page (opened at /index.html and redirected to /),
// its style sheet, scripts, fonts and logo, and every photograph through the
// photo route, half of them with the ignored q=print. Two byte ranges check that
// partial answers are cut from the right place.
std::vector<Route> pageRoutes(const fs::path& root, std::map<std::string, std::string>& files) {
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.is_regular_file()) files[fs::relative(e.path(), root).generic_string()] = readFile(e.path());
  }
  std::vector<Route> routes;
  auto add = [&](std::string target, const std::string& name) {
    const std::string& body = files.at(name);
    routes.push_back({std::move(target), "", 200, "", typeOf(name), &body, 0, body.size()});
  };
  add("/", "index.html");
  routes.push_back({"/index.html", "", 301, "/", "", nullptr, 0, 0});
  for (const auto& [name, body] : files) {
    if (name == "index.html") continue;
    if (name.starts_with("photos/")) {
      std::string n = name.substr(7, name.size() - 7 - 4);
      bool print = std::hash<std::string>{}(n) % 2;
      add("/api/lectures/calendar?photo=" + n + (print ? "&q=print" : ""), name);
    } else {
      add("/" + name, name);
    }
  }
  if (files.count("data.js") && files["data.js"].size() > 2000) {
    routes.push_back({"/data.js", "bytes=1000-1999", 206, "", "text/javascript", &files["data.js"], 1000, 1000});
  }
  if (files.count("fonts.css") && files["fonts.css"].size() > 100) {
    const std::string& css = files["fonts.css"];
    routes.push_back({"/fonts.css", "bytes=-100", 206, "", "text/css", &css, css.size() - 100, 100});
  }
  return routes;
}

std::string check(const Route& r, const httplib::Result& res) {
  if (!res) return "no answer: " + httplib::to_string(res.error());
  if (res->status != r.status) return "status " + std::to_string(res->status);
  if (r.status == 301) {
    return res->get_header_value("Location") == r.location ? "" : "location " + res->get_header_value("Location");
  }
  if (!res->get_header_value("Content-Type").starts_with(r.type)) return "type " + res->get_header_value("Content-Type");
  if (res->body.size() != r.length) return "length " + std::to_string(res->body.size());
  if (res->body.compare(0, r.length, *r.body, r.offset, r.length) != 0) return "body differs";
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  std::string host = "127.0.0.1", root;
  int port = 0, requests = 20000, connections = 32;
  double limit = 300;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string k = argv[i], v = argv[i + 1];
    if (k == "--port") port = std::atoi(v.c_str());
    else if (k == "--root") root = v;
    else if (k == "--requests") requests = std::atoi(v.c_str());
    else if (k == "--connections") connections = std::atoi(v.c_str());
    else if (k == "--seconds") limit = std::atof(v.c_str());
    else if (k == "--host") host = v;
    else {
      std::fprintf(stderr, "robust-load: unknown option %s\n", k.c_str());
      return 2;
    }
  }
  if (port <= 0 || root.empty() || requests <= 0 || connections <= 0) {
    std::fprintf(stderr, "usage: robust-load --port P --root TREE [--requests N] [--connections C] [--seconds S]\n");
    return 2;
  }

  std::map<std::string, std::string> files;
  std::vector<Route> routes = pageRoutes(root, files);
  // One fixed shuffle, so every run asks the same things in the same order.
  std::shuffle(routes.begin(), routes.end(), std::mt19937(7));

  std::atomic<int> next{0}, made{0}, errors{0};
  std::atomic<long long> bytes{0};
  std::mutex logMutex;
  std::vector<std::string> firstErrors;
  std::vector<std::vector<double>> latencies(connections);
  const auto start = Clock::now();
  const auto deadline = start + std::chrono::duration<double>(limit);

  std::vector<std::thread> workers;
  for (int c = 0; c < connections; ++c) {
    workers.emplace_back([&, c] {
      httplib::Client cli(host, port);
      cli.set_keep_alive(true);
      cli.set_connection_timeout(10);
      cli.set_read_timeout(60);
      for (;;) {
        int i = next.fetch_add(1);
        if (i >= requests || Clock::now() > deadline) return;
        const Route& r = routes[i % routes.size()];
        httplib::Headers h;
        if (!r.range.empty()) h.emplace("Range", r.range);
        auto t0 = Clock::now();
        auto res = cli.Get(r.target.c_str(), h);
        latencies[c].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        ++made;
        if (res) bytes += res->body.size();
        std::string why = check(r, res);
        if (!why.empty()) {
          ++errors;
          std::lock_guard lock(logMutex);
          if (firstErrors.size() < 10) firstErrors.push_back(r.target + " " + r.range + ": " + why);
        }
      }
    });
  }
  for (auto& t : workers) t.join();
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();

  std::vector<double> all;
  for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  std::sort(all.begin(), all.end());
  auto pct = [&](double p) { return all.empty() ? 0.0 : all[std::min(all.size() - 1, std::size_t(p * all.size()))]; };

  for (const auto& e : firstErrors) std::fprintf(stderr, "robust-load: %s\n", e.c_str());
  std::printf(
      "{\"requests\": %d, \"asked\": %d, \"errors\": %d, \"connections\": %d, \"routes\": %zu, "
      "\"bytes\": %lld, \"seconds\": %.3f, \"requests_per_second\": %.1f, \"megabytes_per_second\": %.1f, "
      "\"latency_ms_p50\": %.2f, \"latency_ms_p99\": %.2f, \"latency_ms_max\": %.2f}\n",
      made.load(), requests, errors.load(), connections, routes.size(), bytes.load(), seconds, made / seconds,
      bytes / seconds / 1e6, pct(0.5), pct(0.99), all.empty() ? 0.0 : all.back());
  return errors == 0 && made == requests ? 0 : 1;
}
