// The picture's path in sway's "output * bg <path> fill" command, read the
// way sway reads it: the command split into words at blanks outside quotes
// (no unquoted ";" or "," that would end it), every unescaped quote
// character dropped (a double quote outside single quotes, a single quote
// outside double quotes) with backslashes kept, then the word expanded like
// a shell word (glibc's wordexp, commands off). The one word that comes out
// must be the path.
#include <wordexp.h>

#include <cstdint>
#include <string>
#include <vector>

#include "check.h"
#include "platform/linux/wallpaper/setters.h"

namespace {

// The command's words, quotes still in them; false when an unquoted
// separator of commands would cut it.
bool splitWords(const std::string& command, std::vector<std::string>& words) {
  char quote = 0;
  std::string word;
  bool inWord = false;
  for (std::size_t i = 0; i < command.size(); ++i) {
    char c = command[i];
    if (c == '\\' && i + 1 < command.size()) {
      word += c;
      word += command[++i];
      inWord = true;
      continue;
    }
    if (quote) {
      if (c == quote) quote = 0;
      word += c;
      continue;
    }
    if (c == ';' || c == ',') return false;
    if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
      continue;
    }
    if (c == '"' || c == '\'') quote = c;
    word += c;
    inWord = true;
  }
  if (inWord) words.push_back(word);
  return quote == 0;
}

std::string dropQuotes(const std::string& word) {
  std::string out;
  char quote = 0;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = word[i];
    if (c == '\\' && i + 1 < word.size()) {
      out += c;
      out += word[++i];
      continue;
    }
    if ((c == '"' || c == '\'') && (quote == 0 || quote == c)) {
      quote = quote ? 0 : c;
      continue;
    }
    out += c;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string path = "/" + std::string(reinterpret_cast<const char*>(data), size);
  // No NUL in a path; the setter refuses a line break (it ends a command).
  if (path.find('\0') != std::string::npos || path.find('\n') != std::string::npos) return 0;

  std::string argument = selvary::wallpaper::swayArgument(path);
  std::vector<std::string> words;
  FUZZ_CHECK(splitWords("output * bg " + argument + " fill", words), "the command is cut short");
  FUZZ_CHECK(words.size() == 5 && words[3] == argument && words[4] == "fill", "the path is not one word");

  wordexp_t we;
  int failed = wordexp(dropQuotes(argument).c_str(), &we, WRDE_NOCMD | WRDE_UNDEF);
  FUZZ_CHECK(failed == 0, "the word does not expand");
  bool same = we.we_wordc == 1 && path == we.we_wordv[0];
  wordfree(&we);
  FUZZ_CHECK(same, "the word expands to another path");
  return 0;
}
