// The MAKE command as a user meets it: the raw, DL and KrackPlot files of
// the chosen groups, the notes in the log, and the files it must not touch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "data/dyadstore.h"
#include "options.h"
#include "support/session.h"
#include "support/temp_folder.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

// Group 3: persons 1-3 with the ties 1->2 and 2->3. Group 12: persons 4-8
// with a value of 12 (4->8) and a missing value (6->8).
const std::string FIXTURE =
    "$NVAR:  1\n"
    "Group Ego Alter SALES\n"
    "3 1 2 1\n3 1 3 0\n3 2 1 0\n3 2 3 1\n3 3 1 0\n3 3 2 0\n"
    "12 4 5 1\n12 4 6 0\n12 4 7 0\n12 4 8 12\n"
    "12 5 4 0\n12 5 6 1\n12 5 7 0\n12 5 8 0\n"
    "12 6 4 0\n12 6 5 0\n12 6 7 1\n12 6 8 -99\n"
    "12 7 4 1\n12 7 5 0\n12 7 6 0\n12 7 8 0\n"
    "12 8 4 0\n12 8 5 0\n12 8 6 0\n12 8 7 0\n";

Session make_session(const std::string& typed) {
  Session s;
  s.files = {{"fix.dat", FIXTURE}};
  s.input = "fix.dat\n\n" + typed;
  return s;
}

// Settings for the ranking road: every question keeps its value except
// "Assume data are Choice (as opposed to ranking)?", answered n.
const std::string RANKING_SETTINGS = "y\n\n\n\nn\n\n\n\n\n";

TEST(MakeCommand, RawDlAndKrackPlotFilesFromTheMenuLine) {
  // Objects from the menu line; ranking road; all groups; SALES; the word
  // defaults to the variable's name.
  SessionResult r = run_session(make_session("MAKE RAW DL KP\n" + RANKING_SETTINGS + "\nSALES\n\nEXIT\n\n"));
  EXPECT_EQ(r.status, 0) << r.screen;
  // By hand: largest value 1, fields of 1 column.
  EXPECT_EQ(r.files["SALES3.dat"], "0 1 0 \n0 0 1 \n0 0 0 \n");
  EXPECT_EQ(r.files["SALES3.dl"],
            " dl n= 3\n format=fullmatrix\n labels:\n P1 P2 P3\n data:\n0 1 0 \n0 0 1 \n0 0 0 \n");
  // Scores 1, 0, -1: (43, 99), (57, 50), (43, 1) stretched to 5..95.
  EXPECT_EQ(r.files["SALES3.kp"],
            " 3\n   5   95 P1          \n  95   50 P2          \n   5    5 P3          \n010\n001\n000\n");
  // Largest value 12 gives fields of 2, widened to 3 by -99.
  const std::string rows12 =
      "  0   1   0   0  12 \n"
      "  0   0   1   0   0 \n"
      "  0   0   0   1 -99 \n"
      "  1   0   0   0   0 \n"
      "  0   0   0   0   0 \n";
  EXPECT_EQ(r.files["SALES12.dat"], rows12);
  EXPECT_EQ(r.files["SALES12.dl"], " dl n= 5\n format=fullmatrix\n labels:\n P4 P5 P6 P7 P8\n data:\n" + rows12);
  // Scores 1, 0, 0, 0, -1 recoded 99, 50, 50, 50, 1; sorted 8, 5, 6, 7, 4:
  // node 8 alone 43, the run 5-7 35/50/65, node 4 alone 57; x stretched by
  // 3(x-35)+5, y by (y-1)*90/98+5.
  EXPECT_EQ(r.files["SALES12.kp"],
            " 5\n"
            "  71   95 P4          \n"
            "   5   50 P5          \n"
            "  50   50 P6          \n"
            "  95   50 P7          \n"
            "  29    5 P8          \n"
            "0100*\n00100\n0001*\n10000\n00000\n");
  const std::string log = r.log();
  EXPECT_TRUE(has_blocks(log, {{" Finished making file " + padded("SALES3.dat", 45)},
                               {" Finished making file " + padded("SALES3.dl", 45)},
                               {" Finished making " + padded("SALES3.kp", 45)},
                               {" Finished making file " + padded("SALES12.dat", 45)},
                               {" Finished making file " + padded("SALES12.dl", 45)},
                               {" Group 12: 1 missing cell(s) written as -99."},
                               {" Finished making " + padded("SALES12.kp", 45)},
                               {" Group 12: 2 cell(s) outside 0 to 9 written as * in SALES12.kp"}}))
      << log;
  // The changed setting reaches the settings file at EXIT.
  EXPECT_NE(r.files["KEBO.STS"], "");
}

TEST(MakeCommand, MissingDiagonalsAndTheLogListing) {
  // Settings: "Write designated missing value instead of zero on diagonals?"
  // y; the other questions keep their values.
  SessionResult r = run_session(make_session("MAKE RAW LOG\ny\ny\n\n\n\n\n\nSALES\n\nEXIT\n\n"));
  EXPECT_EQ(r.status, 0) << r.screen;
  // By hand: fields of 1 widened to 3 by the diagonal's -99.
  EXPECT_EQ(r.files["SALES3.dat"], "-99   1   0 \n  0 -99   1 \n  0   0 -99 \n");
  EXPECT_EQ(r.files["SALES12.dat"],
            "-99   1   0   0  12 \n"
            "  0 -99   1   0   0 \n"
            "  0   0 -99   1 -99 \n"
            "  1   0   0 -99   0 \n"
            "  0   0   0   0 -99 \n");
  EXPECT_EQ(r.files.count("SALES3.dl"), 0u);
  const std::string log = r.log();
  EXPECT_TRUE(has_blocks(log, {{" Data for group   3 with   3 persons:"},
                               {" Group 12: 1 missing cell(s) written as -99."},
                               {" Variable not single digit in group  12; Output suppressed."}}))
      << log;
  EXPECT_EQ(log.find("Group 3:"), std::string::npos);  // its only missing cells are diagonal
}

TEST(MakeCommand, PositionsFromTwoVariables) {
  // X and Y hold each ego's own value; person 2's X is missing.
  Session s;
  s.files = {{"pos.dat",
              "$NVAR:  3\nGroup Ego Alter SALES X Y\n"
              "3 1 2 1 10 0\n3 1 3 0 10 0\n3 2 1 0 -99 5\n3 2 3 1 -99 5\n3 3 1 0 30 10\n3 3 2 0 30 10\n"
              "12 4 5 1 0 4\n12 4 6 0 0 4\n12 4 7 0 0 4\n12 4 8 12 0 4\n12 5 4 0 1 3\n12 5 6 1 1 3\n"
              "12 5 7 0 1 3\n12 5 8 0 1 3\n12 6 4 0 2 2\n12 6 5 0 2 2\n12 6 7 1 2 2\n12 6 8 -99 2 2\n"
              "12 7 4 1 3 1\n12 7 5 0 3 1\n12 7 6 0 3 1\n12 7 8 0 3 1\n12 8 4 0 4 0\n12 8 5 0 4 0\n"
              "12 8 6 0 4 0\n12 8 7 0 4 0\n"}};
  // "MAKE KP" alone is too short to carry words, so LOG comes along.
  // Settings: diagonal kept, "Use other variables for position?" y, second
  // plot kept, X-axis X, Y-axis Y, arrows, debug and library level kept.
  s.input = "pos.dat\n\nMAKE KP LOG\ny\n\ny\n\nX\nY\n\n\n\n\n\nSALES\n\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0) << r.screen;
  // By hand: X 10, mean 20, 30 -> 5, 50, 95; Y 0, 5, 10 -> 5, 50, 95.
  EXPECT_EQ(r.files["SALES3.kp"],
            " 3\n   5    5 P1          \n  50   50 P2          \n  95   95 P3          \n010\n001\n000\n")
      << r.screen;
  // X 0..4 -> 5, 27, 50, 72, 95 (22.5 steps truncated); Y 4..0 the reverse.
  EXPECT_TRUE(
      r.files["SALES12.kp"].starts_with(" 5\n"
                                        "   5   95 P4          \n"
                                        "  27   72 P5          \n"
                                        "  50   50 P6          \n"
                                        "  72   27 P7          \n"
                                        "  95    5 P8          \n"));
}

TEST(MakeCommand, ObjectWords) {
  struct Case {
    const char* answer;
    bool raw_made;
    int errors;  // "Command not recognized." lines before the objects were taken
  };
  const Case cases[] = {
      {"RAW", true, 0},
      {"raw screen", true, 0},
      // The chooser reports the unmatched word with its own error 110.
      {"SC\nRAW", true, 2},
      {"D\nRAW", true, 2},
      {"\nRAW", true, 1},
      {"RAW XYZ\nRAW", true, 2},
      {"LAST\nRAW", false, 0},  // LAST at the first MAKE selects nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Session s = make_session("MAKE\n" + std::string(c.answer) + "\nn\n\nSALES\nW\nEXIT\n\n");
    // MENU off, so that the objects are asked as words; the data file offered.
    s.files["KEBO.STS"] = settings_file([] {
      MAINOPTS.MENU = false;
      DATASET.DATANAME = "fix.dat";
    });
    s.input = "\n" + s.input.substr(std::string("fix.dat\n").size());
    SessionResult r = run_session(s);
    EXPECT_EQ(r.files.count("W3.dat") == 1, c.raw_made) << r.screen;
    const std::string log = r.log();
    int errors = 0;
    for (std::size_t at = log.find("Command not recognized."); at != std::string::npos;
         at = log.find("Command not recognized.", at + 1))
      ++errors;
    EXPECT_EQ(errors, c.errors) << log;
  }
}

TEST(MakeCommand, NeverWritesOverTheDataFile) {
  // The data file is SALES3.dat, which the word SALES and group 3 name too.
  Session s;
  s.files = {{"SALES3.dat", FIXTURE}};
  s.input = "SALES3.dat\n\nMAKE RAW\nn\n\nSALES\n\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.files["SALES3.dat"], FIXTURE);
  EXPECT_TRUE(has_blocks(r.log(), {{" SALES3.dat is a file of the data in use; it is not written over."}})) << r.log();
  EXPECT_EQ(r.files.count("SALES12.dat"), 1u);
}

TEST(MakeCommand, PicturesSavedAsBitmaps) {
  // Objects PIC and LOG; settings: positions from the ranking road, arrows
  // kept, "Save pictures as bitmaps?" y; all groups, SALES, the word SALES;
  // one Enter after each of the two pictures.
  SessionResult r = run_session(make_session("MAKE PIC LOG\ny\n\n\nn\n\n\ny\n\n\n\nSALES\n\n\n\nEXIT\n\n"));
  EXPECT_EQ(r.status, 0) << r.screen;
  EXPECT_EQ(r.files.count("SALES3.kp"), 0u);  // KP not chosen
  std::vector<std::string> bitmaps;
  for (const auto& [name, bytes] : r.files)
    if (name.ends_with(".bmp")) bitmaps.push_back(name);
  ASSERT_EQ(bitmaps.size(), 2u) << r.screen;  // one for each group
  // By hand: the window 640 x 480 has XPIXELS 639 and YPIXELS 479, so the
  // capture (20, 0)-(639, 459) is 620 x 460 pixels; rows of 620 bytes (a
  // multiple of 4); pixels 620 * 460 = 285200 = 0x45A10 from offset
  // 14 + 40 + 16 * 4 = 118 = 0x76; file 285318 = 0x45A86 bytes.
  const int width = 620, height = 460, offset = 118;
  for (const std::string& name : bitmaps) {
    SCOPED_TRACE(name);
    const std::string& b = r.files[name];
    ASSERT_EQ(b.size(), 285318u);
    EXPECT_EQ(b.substr(0, 2), "BM");
    EXPECT_EQ(b.substr(2, 4), std::string("\x86\x5A\x04\x00", 4));           // file size
    EXPECT_EQ(b.substr(10, 4), std::string("\x76\x00\x00\x00", 4));          // pixel offset 118
    EXPECT_EQ(b.substr(14, 4), std::string("\x28\x00\x00\x00", 4));          // info header 40
    EXPECT_EQ(b.substr(18, 4), std::string("\x6C\x02\x00\x00", 4));          // width 620
    EXPECT_EQ(b.substr(22, 4), std::string("\xCC\x01\x00\x00", 4));          // height 460
    EXPECT_EQ(b.substr(26, 4), std::string("\x01\x00\x08\x00", 4));          // 1 plane, 8 bits
    EXPECT_EQ(b.substr(30, 4), std::string("\x00\x00\x00\x00", 4));          // uncompressed
    EXPECT_EQ(b.substr(34, 4), std::string("\x10\x5A\x04\x00", 4));          // pixel bytes
    EXPECT_EQ(b.substr(46, 4), std::string("\x10\x00\x00\x00", 4));          // 16 colours
    EXPECT_EQ(b.substr(54 + 2 * 4, 4), std::string("\x00\xAA\x00\x00", 4));  // colour 2 green (B, G, R)
    // Rows are stored bottom-up. The world 0..100 fills the capture, so the
    // frame's left side (world x 0) is capture column 0 on every row, in
    // colour 2; world (75, 80) lies off the ties of group 3 and group 12 and
    // off every label, so it stays background 0.
    auto index = [&](int x, int y) {
      return static_cast<int>(
          static_cast<unsigned char>(b[static_cast<std::size_t>(offset + (height - 1 - y) * width + x)]));
    };
    EXPECT_EQ(index(0, 0), 2);
    EXPECT_EQ(index(0, 230), 2);
    EXPECT_EQ(index(0, height - 1), 2);
    EXPECT_EQ(index(464, 92), 0);  // 0.75 * 619, 0.20 * 459
  }
  // The ends of the first picture's frame as an independent decoder sees them.
  if (std::system("command -v bmptopnm >/dev/null 2>&1") != 0) GTEST_SKIP() << "bmptopnm (netpbm) is not installed";
  TempFolder folder("make_pic");
  {
    std::ofstream out("pic.bmp", std::ios::binary);
    out << r.files[bitmaps[0]];
  }
  ASSERT_EQ(std::system("bmptopnm pic.bmp > pic.ppm 2>/dev/null"), 0);
  std::ifstream ppm("pic.ppm", std::ios::binary);
  std::string magic;
  int w = 0, h = 0, maxval = 0;
  ppm >> magic >> w >> h >> maxval;
  ppm.get();
  ASSERT_EQ(magic, "P6");
  ASSERT_EQ(w, width);
  ASSERT_EQ(h, height);
  std::string rgb((std::istreambuf_iterator<char>(ppm)), {});
  ASSERT_EQ(rgb.size(), static_cast<std::size_t>(3 * width * height));
  auto at = [&](int x, int y) {  // top row 0
    const std::size_t k = static_cast<std::size_t>(3 * (y * width + x));
    return std::vector<int>{static_cast<unsigned char>(rgb[k]), static_cast<unsigned char>(rgb[k + 1]),
                            static_cast<unsigned char>(rgb[k + 2])};
  };
  EXPECT_EQ(at(0, 0), (std::vector<int>{0x00, 0xAA, 0x00}));
  EXPECT_EQ(at(0, height - 1), (std::vector<int>{0x00, 0xAA, 0x00}));
  EXPECT_EQ(at(464, 92), (std::vector<int>{0, 0, 0}));
}

// The KrackPlot file's node lines as (x, y) pairs, after the count line.
std::vector<std::pair<int, int>> kp_positions(const std::string& kp, int n) {
  std::istringstream in(kp);
  std::string line;
  std::getline(in, line);
  std::vector<std::pair<int, int>> xy;
  for (int i = 0; i < n && std::getline(in, line); ++i)
    xy.emplace_back(std::stoi(line.substr(0, 4)), std::stoi(line.substr(5, 4)));
  return xy;
}

TEST(MakeCommand, SpringPlacement) {
  // Settings: diagonal, position variables and second plot kept; choice y,
  // scaling n, spring embedder y; its rules kept; "Plot intermediate
  // solutions?" n; arrows, debug and library level kept.
  SessionResult r = run_session(
      make_session("MAKE KP LOG\ny\n\n\n\ny\nn\ny\n" + std::string(13, '\n') + "n\n\n\n\n\n\nSALES\n\nEXIT\n\n"));
  EXPECT_EQ(r.status, 0) << r.screen;
  const std::string log = r.log();
  EXPECT_EQ(log.find("Placement routine failed"), std::string::npos) << log;
  EXPECT_EQ(log.find("Unable to position nodes nicely."), std::string::npos) << log;
  EXPECT_TRUE(has_blocks(
      log, {{" Finished making " + padded("SALES3.kp", 45)}, {" Finished making " + padded("SALES12.kp", 45)}}))
      << log;
  // The circle road (the fallback) would put group 3 at x = 100 cos(6.28 i/3)
  // = -49, -49, 99 and y = 100 sin = 86, -86, 0, stretched (5, 95), (5, 5),
  // (95, 50): the spring road gives another layout.
  EXPECT_NE(kp_positions(r.files["SALES3.kp"], 3), (std::vector<std::pair<int, int>>{{5, 95}, {5, 5}, {95, 50}}));
  struct Case {
    const char* file;
    int n;
    const char* rows;  // the ties as written, from the fixture by hand
  };
  const Case cases[] = {{"SALES3.kp", 3, "010\n001\n000\n"}, {"SALES12.kp", 5, "0100*\n00100\n0001*\n10000\n00000\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string& kp = r.files[c.file];
    ASSERT_TRUE(kp.starts_with(" " + std::to_string(c.n) + "\n")) << kp;
    EXPECT_TRUE(kp.ends_with(c.rows)) << kp;
    const auto xy = kp_positions(kp, c.n);
    ASSERT_EQ(xy.size(), static_cast<std::size_t>(c.n));
    // Each axis is stretched onto 5..95 at the end, so its least value is 5
    // and its greatest 95, and no two nodes are within 5 on both axes.
    int xmin = 100, xmax = 0, ymin = 100, ymax = 0;
    for (const auto& [x, y] : xy) {
      xmin = std::min(xmin, x);
      xmax = std::max(xmax, x);
      ymin = std::min(ymin, y);
      ymax = std::max(ymax, y);
    }
    EXPECT_EQ(xmin, 5);
    EXPECT_EQ(xmax, 95);
    EXPECT_EQ(ymin, 5);
    EXPECT_EQ(ymax, 95);
    for (int i = 0; i < c.n; ++i)
      for (int j = 0; j < i; ++j)
        EXPECT_FALSE(std::abs(xy[i].first - xy[j].first) < 5 && std::abs(xy[i].second - xy[j].second) < 5)
            << i + 1 << " and " << j + 1;
  }
}

TEST(MakeCommand, ArrowSizesHeldInBounds) {
  // Each case sets the arrow width and length at one MAKE; the next MAKE
  // offers what was kept. By hand: a length above 50 becomes 5.0 and a width
  // above 100 becomes 30.0; the shown value is F(w.d) with w the integer
  // digits plus 1 and d the fraction digits, followed by "...".
  struct Case {
    const char* width;
    const char* length;
    const char* width_shown;
    const char* length_shown;
  };
  const Case cases[] = {
      {"150", "60", "30....", "5...."},
      {"100", "50", "100....", "50...."},
      {"100.5", "50.5", "30....", "5...."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.width) + " " + c.length);
    // RAW only: the diagonal, the two arrow questions and the last two.
    const std::string first = "MAKE RAW\ny\n\n" + std::string(c.width) + "\n" + c.length + "\n\n\n\nSALES\n\n";
    const std::string second = "MAKE RAW\ny\n\n\n\n\n\n\nSALES\n\n";
    SessionResult r = run_session(make_session(first + second + "EXIT\n\n"));
    EXPECT_EQ(r.status, 0) << r.screen;
    EXPECT_TRUE(
        has_blocks(r.log(), {{"Arrow width?", "Press <CR> to keep current value of 20...."},
                             {"Arrow length?", "Press <CR> to keep current value of 1.5..."},
                             {"Arrow width?", std::string("Press <CR> to keep current value of ") + c.width_shown},
                             {"Arrow length?", std::string("Press <CR> to keep current value of ") + c.length_shown}}))
        << r.log();
  }
}

TEST(MakeCommand, ListingStopsAtSixtyPersons) {
  // Group 1: persons 1-59; group 2: persons 60-119; each person ties to the
  // next one in the group (value 1), all other values 0.
  std::string data = "$NVAR:  1\nGroup Ego Alter SALES\n";
  for (const auto [g, first, n] : {std::tuple{1, 1, 59}, std::tuple{2, 60, 60}})
    for (int e = first; e < first + n; ++e)
      for (int a = first; a < first + n; ++a)
        if (a != e)
          data += std::to_string(g) + " " + std::to_string(e) + " " + std::to_string(a) + " " +
                  (a == e + 1 ? "1" : "0") + "\n";
  Session s;
  s.files = {{"big.dat", data}};
  s.input = "big.dat\n\nMAKE RAW LOG\nn\n\nSALES\n\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0) << r.screen;
  const std::string log = r.log();
  EXPECT_TRUE(
      has_blocks(log, {{" Data for group   1 with  59 persons:"}, {" Too many persons ( 60) in group   2 to print"}}))
      << log;
  EXPECT_EQ(log.find("Too many persons ( 59)"), std::string::npos);
  EXPECT_EQ(log.find("Data for group   2"), std::string::npos);
  // The raw files are written for both groups all the same.
  EXPECT_EQ(r.files.count("SALES1.dat"), 1u);
  EXPECT_EQ(r.files.count("SALES2.dat"), 1u);
}

}  // namespace
}  // namespace kebo::testing
