// The folders of src/ depend on one another in one order: a file may include
// the headers of its own folder and of any earlier folder, and those at the
// top of src/; a folder's <sub>_internal.h stays inside that folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace kebo {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> FOLDER_ORDER = {"platform", "console",  "matrix",  "numlib", "data",
                                               "fit",      "describe", "qap",     "create", "lines",
                                               "status",   "spatial",  "network", "app"};

// Position of a folder in the order; main.cpp at the top of src/ comes after
// every folder. -1 for a folder the order does not know.
int rank_of(const std::string& folder) {
  if (folder.empty()) return static_cast<int>(FOLDER_ORDER.size());
  auto it = std::find(FOLDER_ORDER.begin(), FOLDER_ORDER.end(), folder);
  return it == FOLDER_ORDER.end() ? -1 : static_cast<int>(it - FOLDER_ORDER.begin());
}

// One line per forbidden #include under ROOT: "file:line: reason".
std::vector<std::string> include_violations(const fs::path& root) {
  static const std::regex include_line(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<std::string> found;
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const auto ext = entry.path().extension();
    if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    const fs::path rel = fs::relative(file, root);
    const std::string folder = rel.has_parent_path() ? rel.begin()->string() : "";
    const std::string where = rel.generic_string();
    if (rank_of(folder) < 0) {
      found.push_back(where + ": folder '" + folder + "' has no place in the folder order");
      continue;
    }
    std::ifstream in(file);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      std::smatch m;
      if (!std::regex_search(line, m, include_line)) continue;
      const fs::path target(m[1].str());
      if (!target.has_parent_path()) continue;  // the headers at the top of src/
      const std::string to = target.begin()->string();
      const std::string at = where + ":" + std::to_string(number) + ": ";
      const int to_rank = rank_of(to);
      if (to_rank < 0) {
        found.push_back(at + "includes " + target.generic_string() + " of an unknown folder");
      } else if (to_rank > rank_of(folder)) {
        found.push_back(at + "includes " + target.generic_string() + " of a later folder");
      } else if (to != folder && target.filename() == to + "_internal.h") {
        found.push_back(at + "includes " + target.generic_string() + ", internal to " + to + "/");
      }
    }
  }
  return found;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  return all;
}

TEST(IncludeOrder, SourceTreeKeepsTheFolderOrder) {
  const auto violations = include_violations(KEBO_SOURCE_DIR);
  EXPECT_TRUE(violations.empty()) << joined(violations);
}

// The checker itself, on a small tree with one include of each kind.
TEST(IncludeOrder, CheckerNamesEachForbiddenInclude) {
  testing::TempFolder folder("include-order");
  const fs::path src = folder.path() / "src";
  const auto write = [&](const std::string& name, const std::string& text) {
    fs::create_directories((src / name).parent_path());
    std::ofstream(src / name) << text;
  };
  write("main.cpp", "#include \"app/main_program.h\"\n");
  write("options.h", "#include \"kebo_limits.h\"\n");
  write("fit/ols.cpp",
        "#include \"fit/ols.h\"\n#include <vector>\n#include \"matrix/view.h\"\n#include \"options.h\"\n"
        "#include \"describe/rank.h\"\n");
  write("matrix/view.cpp", "  #  include \"console/console_internal.h\"\n");
  write("data/x.cpp", "#include \"data/data_internal.h\"\n#include \"widgets/w.h\"\n");
  write("widgets/w.cpp", "#include \"platform/console.h\"\n");

  const std::vector<std::string> expected = {
      "data/x.cpp:2: includes widgets/w.h of an unknown folder",
      "fit/ols.cpp:5: includes describe/rank.h of a later folder",
      "matrix/view.cpp:1: includes console/console_internal.h, internal to console/",
      "widgets/w.cpp: folder 'widgets' has no place in the folder order",
  };
  EXPECT_EQ(include_violations(src), expected);
}

}  // namespace
}  // namespace kebo
