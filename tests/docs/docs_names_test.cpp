// The user's and the developers' documents name only what exists: every
// `make` target and variable they name is in the Makefile, every path of the
// checkout they name is in the tree, every link (#anchor) leads to a heading,
// and README.md's list of main-menu commands is the main menu's own table,
// each command by a word the main menu takes.
// A document that names something renamed or removed fails here, so its
// figures and claims are checked against the code they describe.
#include <fnmatch.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/main_menu.h"
#include "platform/console.h"
#include "support/file_text.h"

namespace kebo {
namespace {

namespace fs = std::filesystem;

const fs::path ROOT = KEBO_SOURCE_ROOT;

using testing::text_of;

std::vector<std::string> words_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// What the documents are checked against: the Makefile's targets and
// variables, the main menu's command words and the checkout's files.
struct Tree {
  fs::path root;
  std::set<std::string> targets, variables, commands, file_names;
};

Tree tree_at(const fs::path& root) {
  Tree t;
  t.root = root;
  static const std::regex target(R"(^([A-Za-z0-9_.-]+)\s*:([^=]|$))");
  static const std::regex variable(R"(^([A-Za-z_][A-Za-z0-9_]*)\s*(\?=|:=|\+=|=))");
  std::istringstream makefile(text_of(root / "Makefile"));
  for (std::string line; std::getline(makefile, line);) {
    std::smatch m;
    if (std::regex_search(line, m, target) && m[1] != ".PHONY") t.targets.insert(m[1]);
    if (std::regex_search(line, m, variable)) t.variables.insert(m[1]);
  }
  for (const CommandEntry& c : COMMANDS()) t.commands.insert(std::string(c.WORD));
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() && (name == ".git" || name == "build")) {
      it.disable_recursion_pending();
      continue;
    }
    t.file_names.insert(name);
  }
  return t;
}

// A Markdown text cut into what the checks read: the code (each line of a
// fenced block, each inline code span), the headings, the link targets, and
// the rows of the table under each heading.
struct Parsed {
  std::vector<std::string> code, headings, links;
  std::map<std::string, std::vector<std::string>> table_rows;
};

Parsed parse(const std::string& text) {
  Parsed p;
  std::istringstream in(text);
  std::string prose, heading;
  bool fenced = false;
  static const std::regex heading_line(R"(^#{1,6}\s+(.*?)\s*$)");
  for (std::string line; std::getline(in, line);) {
    const std::string trimmed = line.substr(std::min(line.find_first_not_of(' '), line.size()));
    if (starts_with(trimmed, "```")) {
      fenced = !fenced;
      continue;
    }
    if (fenced) {
      p.code.push_back(line);
      continue;
    }
    std::smatch m;
    if (std::regex_match(line, m, heading_line)) {
      heading = m[1];
      p.headings.push_back(heading);
      continue;
    }
    if (starts_with(trimmed, "|")) p.table_rows[heading].push_back(trimmed);
    prose += line + "\n";
  }
  static const std::regex span("`([^`]+)`");
  for (std::sregex_iterator it(prose.begin(), prose.end(), span), end; it != end; ++it) p.code.push_back((*it)[1]);
  static const std::regex link(R"(\]\(([^()\s]+)\))");
  for (std::sregex_iterator it(prose.begin(), prose.end(), link), end; it != end; ++it) p.links.push_back((*it)[1]);
  return p;
}

// GitHub's anchor of a heading: lower case, punctuation dropped, blanks as
// hyphens.
std::string anchor_of(const std::string& heading) {
  std::string a;
  for (char ch : heading) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || ch == '_' || ch == '-')
      a += static_cast<char>(std::tolower(c));
    else if (ch == ' ')
      a += '-';
  }
  return a;
}

std::set<std::string> anchors_of(const std::vector<std::string>& headings) {
  std::set<std::string> anchors;
  std::map<std::string, int> seen;
  for (const std::string& h : headings) {
    const std::string a = anchor_of(h);
    const int n = seen[a]++;
    anchors.insert(n == 0 ? a : a + "-" + std::to_string(n));
  }
  return anchors;
}

// A word of code without the quotes and punctuation around it.
std::string bare(std::string w) {
  while (!w.empty() && std::string("\"'(").find(w.front()) != std::string::npos) w.erase(0, 1);
  while (!w.empty() && std::string("\"'),.;:").find(w.back()) != std::string::npos) w.pop_back();
  return w;
}

// A path of the checkout, as code names it: "./name", or a relative path
// whose first folder is written in lower case ("src/...", ".ci/run"). Paths
// under build/ are made by the build and not checked. Empty when the word is
// no such path.
std::string tree_path(const std::string& w) {
  if (w.find('=') != std::string::npos || w.find("://") != std::string::npos) return "";
  if (starts_with(w, "./")) return w.substr(2);
  const auto slash = w.find('/');
  if (slash == std::string::npos || slash == 0) return "";
  static const std::regex first_folder(R"(^\.?[a-z][a-z0-9_-]*$)");
  const std::string first = w.substr(0, slash);
  if (!std::regex_match(first, first_folder) || first == "build") return "";
  return w;
}

// Whether PATH exists under ROOT; in a component, `*` and a <placeholder>
// stand for any name, and "..." for any entry.
bool exists_under(const fs::path& root, const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(path);
  while (std::getline(in, part, '/')) parts.push_back(part);
  std::vector<fs::path> here = {root};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string pattern = std::regex_replace(parts[i], std::regex("<[^>]*>"), "*");
    if (pattern == "...") pattern = "*";
    std::vector<fs::path> next;
    for (const fs::path& dir : here) {
      if (pattern.empty()) {
        if (fs::is_directory(dir)) next.push_back(dir);
        continue;
      }
      if (pattern.find('*') == std::string::npos) {
        if (fs::exists(dir / pattern)) next.push_back(dir / pattern);
        continue;
      }
      if (!fs::is_directory(dir)) continue;
      for (const auto& entry : fs::directory_iterator(dir)) {
        if (fnmatch(pattern.c_str(), entry.path().filename().c_str(), 0) == 0) next.push_back(entry.path());
      }
    }
    here = std::move(next);
    if (here.empty()) return false;
  }
  return true;
}

bool names_source_file(const std::string& w) {
  static const std::regex source(R"(^[A-Za-z0-9_.-]+\.(cpp|h|R|py|sh|md)$)");
  return std::regex_match(w, source);
}

// The command that WORD, typed at the main-menu prompt, runs: the main
// menu's own matching of a command word (so a word of more than 8 letters,
// STRUCTURE, runs nothing); empty when it runs none.
std::string command_taken(const std::string& WORD) {
  ScriptConsole quiet;  // the refusals the matching says
  std::string typed = WORD;
  std::transform(typed.begin(), typed.end(), typed.begin(), [](unsigned char c) { return std::toupper(c); });
  int command = 0;
  if (!command_word(typed, command) || command < 1) return {};
  return std::string(COMMANDS()[static_cast<std::size_t>(command - 1)].WORD);
}

// Every name in a document that does not exist, one line each. README, the
// user's document, also lists the main-menu commands and names no path of
// the developers' folders.
std::vector<std::string> check_document(const std::string& doc_name, const std::string& text, const Tree& tree,
                                        bool readme) {
  std::vector<std::string> problems;
  const auto say = [&](const std::string& what) { problems.push_back(doc_name + ": " + what); };
  const Parsed p = parse(text);

  for (const std::string& code : p.code) {
    const std::vector<std::string> words = words_of(code);
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (words[i] != "make") continue;
      for (std::size_t j = i + 1; j < words.size(); ++j) {
        const std::string w = bare(words[j]);
        if (w == "&&" || w == "||" || w == ";" || w == "|" || starts_with(w, "#")) break;
        if (w == "-C" || w == "-f" || w == "-j") {
          ++j;
        } else if (starts_with(w, "-") || w.empty()) {
          continue;
        } else if (const auto eq = w.find('='); eq != std::string::npos) {
          if (!tree.variables.count(w.substr(0, eq)))
            say("make variable '" + w.substr(0, eq) + "' is not in the Makefile");
        } else if (!tree.targets.count(w)) {
          say("make target '" + w + "' is not in the Makefile");
        }
      }
    }
    for (const std::string& raw : words) {
      const std::string w = bare(raw);
      if (const std::string path = tree_path(w); !path.empty()) {
        if (!exists_under(tree.root, path)) say("path '" + path + "' is not in the tree");
        static const std::regex developers(R"(^(src|tests|bench|fuzz|\.ci)(/|$))");
        if (readme && std::regex_search(path, developers)) say("path '" + path + "' belongs in DEVELOPING.md");
      } else if (w.find('/') == std::string::npos && names_source_file(w) && !tree.file_names.count(w)) {
        say("file '" + w + "' is not in the tree");
      }
    }
  }

  const std::set<std::string> anchors = anchors_of(p.headings);
  for (const std::string& link : p.links) {
    if (starts_with(link, "http://") || starts_with(link, "https://") || starts_with(link, "mailto:")) continue;
    const auto hash = link.find('#');
    const std::string file = link.substr(0, hash);
    const std::string anchor = hash == std::string::npos ? "" : link.substr(hash + 1);
    if (file.empty()) {
      if (!anchors.count(anchor)) say("link '#" + anchor + "' leads to no heading");
    } else if (!fs::exists(tree.root / file)) {
      say("link '" + link + "' leads to no file");
    } else if (!anchor.empty() && !anchors_of(parse(text_of(tree.root / file)).headings).count(anchor)) {
      say("link '" + link + "' leads to no heading of " + file);
    }
  }

  if (!readme) return problems;

  // The table under "The main-menu commands": the words of its first column,
  // after the header row and the separator row.
  const auto table = p.table_rows.find("The main-menu commands");
  if (table == p.table_rows.end()) {
    say("no table under the heading 'The main-menu commands'");
  } else {
    std::set<std::string> listed;
    for (std::size_t r = 2; r < table->second.size(); ++r) {
      const std::string& row = table->second[r];
      const auto end = row.find('|', 1);
      std::string word = row.substr(1, end == std::string::npos ? std::string::npos : end - 1);
      word.erase(std::remove_if(word.begin(), word.end(), [](char c) { return c == '`' || c == ' '; }), word.end());
      const std::string command = command_taken(word);
      if (command.empty()) {
        say("command '" + word + "' is not one the main menu takes");
      } else {
        listed.insert(command);
      }
    }
    for (const std::string& c : tree.commands) {
      if (!listed.count(c)) say("the commands table misses the main-menu command '" + c + "'");
    }
  }
  // A command's section is headed "WORD: what it does" or "WORD, WORD and
  // WORD: ...": each upper-case word there names a command.
  static const std::regex command_heading(R"(^([A-Z][A-Z$]+(?:(?:,| and) [A-Z][A-Z$]+)*): )");
  for (const std::string& h : p.headings) {
    std::smatch m;
    if (!std::regex_search(h, m, command_heading)) continue;
    for (std::string w : words_of(m[1])) {
      w = bare(w);
      if (w != "and" && !tree.commands.count(w)) say("heading '" + h + "' names '" + w + "', no main-menu command");
    }
  }
  return problems;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

TEST(DocsNames, ReadmeNamesOnlyWhatExists) {
  const Tree tree = tree_at(ROOT);
  const std::vector<std::string> problems = check_document("README.md", text_of(ROOT / "README.md"), tree, true);
  EXPECT_TRUE(problems.empty()) << joined(problems);
}

TEST(DocsNames, DevelopingNamesOnlyWhatExists) {
  const Tree tree = tree_at(ROOT);
  const std::vector<std::string> problems =
      check_document("DEVELOPING.md", text_of(ROOT / "DEVELOPING.md"), tree, false);
  EXPECT_TRUE(problems.empty()) << joined(problems);
}

// The check itself: each planted name is found, with the reason; the forms
// the documents use for real names pass.
TEST(DocsNames, FindsEveryKindOfBadName) {
  const Tree tree = tree_at(ROOT);
  // The words as typed: a command word has at most 8 letters (STRUCTUR).
  std::string table = "## The main-menu commands\n\n| command | for |\n|---|---|\n";
  for (const std::string& c : tree.commands) table += "| `" + c.substr(0, 8) + "` | x |\n";
  struct Case {
    std::string doc;
    bool readme;
    std::string problem;  // a part of the one problem expected; empty: none
  };
  const std::vector<Case> cases = {
      {"`make run DIR=x JOBS=2`, `make -C /path/to/kebo test`", false, ""},
      {"```sh\nmake run     # builds kebo\n```\n", false, ""},
      {"`make runn`", false, "make target 'runn'"},
      {"```sh\nmake test JOBZ=2\n```\n", false, "make variable 'JOBZ'"},
      {"`src/app/commands.cpp`, `src/platform/parallel_tasks.*`, `fuzz/corpus/<target>/`, `build/x/y`", false, ""},
      {"`src/app/comands.cpp`", false, "path 'src/app/comands.cpp'"},
      {"`./kebo-rnu [folder]`", false, "path 'kebo-rnu'"},
      {"`test/app/main_menu_test.cpp`", false, "path 'test/app/main_menu_test.cpp'"},
      {"`space_family_test.cpp`", false, ""},
      {"`space_famly_test.cpp`", false, "file 'space_famly_test.cpp'"},
      {"[there](#some-where)\n\n## Some where\n", false, ""},
      {"[there](#nowhere)\n\n## Somewhere\n", false, "link '#nowhere'"},
      {"[the README](README.md#set-up)", false, ""},
      {"[the README](README.md#setup)", false, "no heading of README.md"},
      {"[notes](NOTES.md)", false, "link 'NOTES.md'"},
      {table + "`examples/friends.dat`\n", true, ""},
      {table + "| `PEEK` | x |\n", true, "command 'PEEK'"},
      {table + "| `STRUCTURE` | x |\n", true, "command 'STRUCTURE'"},  // refused for its 9 letters
      {table + "| `str` | x |\n", true, ""},                           // its first three letters
      {table.substr(0, table.find("| `" + *tree.commands.begin())) +
           table.substr(table.find('\n', table.find("| `" + *tree.commands.begin())) + 1),
       true, "misses the main-menu command '" + *tree.commands.begin() + "'"},
      {table + "## PEEK: status models\n", true, "names 'PEEK'"},
      {table + "## ENTER, SET and CHECK: settings\n", true, ""},
      {table + "`src/app/commands.cpp`\n", true, "belongs in DEVELOPING.md"},
      {"`QAP`\n", true, "no table under the heading"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> problems = check_document("doc", c.doc, tree, c.readme);
    if (c.problem.empty()) {
      EXPECT_TRUE(problems.empty()) << c.doc << "\n" << joined(problems);
    } else {
      ASSERT_EQ(problems.size(), 1u) << c.doc << "\n" << joined(problems);
      EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    }
  }
}

}  // namespace
}  // namespace kebo
