// The PECK command's result-file names, and what a run says of a result file
// that cannot be made (the dialogue itself is tested in
// tests/sessions/peck_session_test.cpp).
#include "app/peck_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_program.h"
#include "platform/console.h"
#include "support/file_text.h"
#include "support/ordinary_user.h"
#include "support/ranked_networks.h"
#include "support/temp_folder.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

namespace fs = std::filesystem;

TEST(PeckCommand, ResultFilesAreNamedAfterTheVariable) {
  struct Case {
    const char* caps;
    const char* results;
    const char* scores;
  };
  const Case cases[] = {
      {"RANK    ", "RANK-Results.Dat", "RANK.Ind"},  // trailing blanks left off
      {"A/B*C", "A_B_C-Results.Dat", "A_B_C.Ind"},   // characters unfit for a file name
      {"M12APARM", "M12APARM-Results.Dat", "M12APARM.Ind"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caps);
    EXPECT_EQ(peck_results_name(c.caps), c.results);
    EXPECT_EQ(peck_scores_name(c.caps), c.scores);
  }
}

// One group of four persons 11..14 with the status codes of RANK.
std::string four() { return four_person_groups(1); }

struct ChildRun {
  int status = -1;
  std::string screen;
};

// The whole program with TYPED as its input, run in a child process in the
// current folder: as an ordinary user (nobody) when the test runs as root,
// whose writes no file mode stops.
ChildRun run_as_ordinary_user(const std::string& typed) {
  const testing::ChildSaid said = testing::in_child_as_ordinary_user([&typed](std::string& shown) {
    std::istringstream in(typed);
    std::ostringstream screen;
    int status = 0;
    {
      Console console(in, screen, /*terminal=*/false);
      ScopedConsole scope(console);
      status = run_program();
    }
    shown = screen.str();
    return status;
  });
  return ChildRun{said.status, said.text};
}

// What each entry of the current folder is, without reading through a link
// or a FIFO.
std::map<std::string, std::string> entries() {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(".")) {
    const std::string name = e.path().filename().string();
    if (e.is_symlink()) {
      out[name] = "-> " + fs::read_symlink(e.path()).string();
    } else if (e.is_directory()) {
      out[name] = "<folder>";
    } else if (e.is_fifo()) {
      out[name] = "<FIFO>";
    } else {
      out[name] = text_of(name);
    }
  }
  return out;
}

TEST(PeckCommand, AResultFileThatCannotBeMadeIsRefusedWithItsNameAndWhy) {
  // Each of PECK's result files with an obstacle at its name: the run says
  // the refusal (error 181 and the name; MONTE.SAV's own error 176) and what
  // the name is, goes on to its end, and never says the file had no records
  // nor names it written. The obstacle is as it was, and nothing is left
  // beside it. (As root the run is made by an ordinary user, so that the
  // read-only file is another user's.)
  const std::string scores_on = std::string(15, '\n') + "\n\n\ny\n\n\n\n\nn\n\n\n";
  struct File {
    const char* name;
    std::string typed;  // after "PECK"
    int error;
    std::string went_on;  // shown after the fits
  };
  const std::string E181 = numbered_line(181, "Unable to save file; it may be in use.");
  const std::string E176 = numbered_line(176, "MONTE.SAV file could not be opened.  Results not saved.");
  const std::vector<File> files = {
      {"RANK-Results.Dat", "RANK\nn\n0\n\n\n\nC\n", 181, " Tested Model:"},
      {"RANK.Ind", "RANK\nn\n0\ny\n" + scores_on + "\n\nC\n", 181, " Tested Model:"},
      {"MONTE.SAV", "RANK\nn\n10\n\ny\ny\n2\n5\n1\n1\n3\n.5\ny\n2\nn\n\n\n\ny\n\n\n\nn\n", 176,
       " Average dyadic percentage correct:"},
  };
  struct Obstacle {
    const char* what;
    std::function<void(const std::string&)> make;
    std::string is;  // the end of the line that says what the name is
  };
  const std::vector<Obstacle> obstacles = {
      {"a folder", [](const std::string& n) { fs::create_directory(n); }, " is not a regular file (a folder)"},
      {"a FIFO", [](const std::string& n) { ASSERT_EQ(mkfifo(n.c_str(), 0666), 0); }, " is not a regular file (a FIFO)"},
      {"a link that leads nowhere", [](const std::string& n) { fs::create_symlink("gone", n); },
       " is not a regular file (a link that leads nowhere)"},
      {"a read-only file",
       [](const std::string& n) {
         std::ofstream(n) << "an earlier run\n";
         fs::permissions(n, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       " may not be written (Permission denied)"},
  };
  for (const File& f : files) {
    for (const Obstacle& o : obstacles) {
      SCOPED_TRACE(std::string(o.what) + " at " + f.name);
      TempFolder folder("peck-obstacle");
      fs::permissions(".", fs::perms::all);  // the ordinary user may make files here
      std::ofstream("four.dat") << four();
      o.make(f.name);
      const std::string before = entries()[f.name];
      const ChildRun r = run_as_ordinary_user("four.dat\n\nPECK\n" + f.typed + "EXIT\n\n");
      EXPECT_EQ(r.status, 0) << r.screen;
      const std::string name = f.name;
      const std::string refusal = (f.error == 181 ? E181 + "\n " + name : E176) + "\n " + name + o.is +
                                  "; it is as it was.\n";
      const std::size_t at = r.screen.find(refusal);
      ASSERT_NE(at, std::string::npos) << r.screen;
      EXPECT_EQ(r.screen.find(refusal, at + 1), std::string::npos);  // once
      EXPECT_NE(r.screen.find(f.went_on, at), std::string::npos) << r.screen;
      EXPECT_NE(r.screen.find(" Bye!"), std::string::npos);
      EXPECT_EQ(r.screen.find("had no records"), std::string::npos) << r.screen;
      EXPECT_EQ(r.screen.find("written to " + name), std::string::npos) << r.screen;
      const std::map<std::string, std::string> after = entries();
      EXPECT_EQ(after.at(name), before);
      for (const auto& [left, text] : after) {
        EXPECT_EQ(left.find(".kebo-tmp-"), std::string::npos) << left;
        EXPECT_FALSE(left.starts_with(name + ".")) << left;
      }
    }
  }
}

}  // namespace
}  // namespace kebo::testing
