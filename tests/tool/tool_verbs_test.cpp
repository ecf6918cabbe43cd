// The verbs as the help declares them: the man page's synopsis is the
// help's, and each verb takes exactly the options its synopsis names.

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tool_fixture.h"

namespace tooltest {
namespace {

// The help's synopsis lines, "carbook-tool VERB ...", without --help's own.
std::vector<std::string> helpSynopses(const std::string& help) {
  std::vector<std::string> lines;
  std::istringstream in(help.substr(help.find("usage:\n") + 7));
  for (std::string line; std::getline(in, line) && !line.empty();)
    if (line != "  carbook-tool --help") lines.push_back(line.substr(2));
  return lines;
}

// The words of a roff request, quotes taken off: `.RB [ \-\-format " csv]"`.
std::vector<std::string> requestWords(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, inWord = false;
  for (std::size_t i = line.find(' '); i != std::string::npos && i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (c == ' ' && !quoted) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

// The SYNOPSIS section as text, a line per .br: .B and .I join their words
// with spaces, the alternating-font requests (.RB, .IR ...) without.
std::vector<std::string> manSynopses(const std::string& page) {
  std::vector<std::string> lines;
  std::istringstream in(page);
  std::string line, current;
  bool inSynopsis = false;
  while (std::getline(in, line)) {
    if (line.rfind(".SH", 0) == 0) {
      if (inSynopsis) break;
      inSynopsis = line == ".SH SYNOPSIS";
      continue;
    }
    if (!inSynopsis) continue;
    if (line == ".br") {
      lines.push_back(current);
      current.clear();
      continue;
    }
    const std::string request = line.substr(0, line.find(' '));
    const std::vector<std::string> words = requestWords(line);
    std::string chunk;
    for (std::size_t i = 0; i < words.size(); ++i)
      chunk += (i && (request == ".B" || request == ".I") ? " " : "") + words[i];
    current += (current.empty() ? "" : " ") + chunk;
  }
  if (!current.empty()) lines.push_back(current);
  for (std::string& l : lines)
    for (std::size_t at; (at = l.find("\\-")) != std::string::npos;) l.replace(at, 2, "-");
  return lines;
}

class Verbs : public ToolTest {};

TEST_F(Verbs, TheManPagesSynopsisIsTheHelps) {
  std::ifstream page(CARBOOK_TOOL_MAN_PAGE);
  ASSERT_TRUE(page) << CARBOOK_TOOL_MAN_PAGE;
  std::vector<std::string> man = manSynopses(std::string(std::istreambuf_iterator<char>(page), {}));
  std::vector<std::string> help = helpSynopses(run({"--help"}).out);
  ASSERT_EQ(help.size(), 13u);
  std::sort(man.begin(), man.end());
  std::sort(help.begin(), help.end());
  EXPECT_EQ(man, help);
}

TEST_F(Verbs, EachTakesExactlyTheOptionsItsSynopsisNames) {
  const std::vector<std::vector<std::string>> options = {
      {"--format", "csv"}, {"--containing"}, {"--where", "id=0"}, {"--bom"}, {"-o", path("out")}};
  for (const std::string& synopsis : helpSynopses(run({"--help"}).out)) {
    std::istringstream words(synopsis);
    std::string tool, verb;
    words >> tool >> verb;
    for (const auto& option : options) {
      SCOPED_TRACE(verb + " " + option[0]);
      std::vector<std::string> args = {verb};
      args.insert(args.end(), option.begin(), option.end());
      const Result r = run(args);
      const bool named = synopsis.find("[" + option[0]) != std::string::npos ||
                         synopsis.find(" " + option[0] + " ") != std::string::npos;
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err.find(verb + " takes no " + option[0]) != std::string::npos, !named) << r.err;
      EXPECT_FALSE(exists("out"));
    }
  }
}

}  // namespace
}  // namespace tooltest
