// A new, empty folder of the test's own under the system's temporary folder:
// mkdtemp where there is one, else a random name that must not exist yet.
#pragma once

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#ifndef _WIN32
#include <stdlib.h>
#endif

namespace selvary::test {

inline std::filesystem::path makeTempFolder(const std::string& prefix) {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
#ifdef _WIN32
  constexpr int kTries = 100;
  std::random_device seed;
  std::mt19937 gen(seed());
  for (int i = 0; i < kTries; ++i) {
    std::filesystem::path candidate = base / (prefix + "-" + std::to_string(gen()));
    if (std::filesystem::create_directory(candidate)) return candidate;
  }
  throw std::runtime_error("no new temporary folder for " + prefix);
#else
  std::string tmpl = (base / (prefix + "-XXXXXX")).string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed for " + tmpl);
  return tmpl;
#endif
}

}  // namespace selvary::test
