#include "data/datafile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "data/data_testing.h"
#include "platform/console.h"
#include "support/after_look.h"

namespace kebo::testing {
namespace {

// One complete group of 4 persons, values (like, trust) written by hand.
const char* const FOUR_RECORDS =
    "1 1 2 1 0.5\n1 1 3 0 1.5\n1 1 4 1 2\n"
    "1 2 1 1 3\n1 2 3 0 4\n1 2 4 1 5\n"
    "1 3 1 1 6\n1 3 2 0 7\n1 3 4 1 8\n"
    "1 4 1 1 9\n1 4 2 0 10\n1 4 3 1 11\n";

const std::string NAMED_FILE = std::string("$NVAR:  2\nGroup Ego Alter like trust\n") + FOUR_RECORDS;

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines) {
    if (l == line) return true;
  }
  return false;
}

const std::string ANSWER_ECHO = "  ? " + std::string(45, ' ');  // an empty answer in the log

// The line that says a load stopped before a group number out of range.
const std::string GROUP_RANGE = " Group numbers run from 1 to 99; the load stops before this record.";

class DataFile : public DataFolder {};

TEST_F(DataFile, CountLineNamesLineAndRecordsLoad) {
  write("study.dat", NAMED_FILE);
  ScriptConsole script("\n");
  ReadOutcome r = get_data("study.dat");
  EXPECT_EQ(r.outcome, LoadOutcome::Whole);  // read until the file ended
  EXPECT_EQ(r.lines, 12);
  EXPECT_EQ(DYADSTOR.NDYADS, 12);
  EXPECT_EQ(DYADSTOR.NVARS, 2);
  EXPECT_EQ(DYADSTOR.NGROUPS, 1);
  EXPECT_TRUE(DATASET.HAVENAMES);
  EXPECT_FALSE(DATASET.NODATA);
  EXPECT_EQ(DATASET.NVARREAD, 2);
  EXPECT_EQ(DATASET.BIG_VARNAME[1], "like");
  EXPECT_EQ(DATASET.BIG_VARNAME[2], "trust");
  EXPECT_EQ(DATASET.BIG_CAPSNAME[2], "TRUST");
  EXPECT_TRUE(DATASET.GROUPIN[1]);
  EXPECT_EQ(DATAOPTS.HIGHGP, 1);
  EXPECT_EQ(DATAOPTS.LOWGP, 1);
  // Record 5 is "1 2 3 0 4", record 12 "1 4 3 1 11".
  EXPECT_EQ(DYADSTOR.EGO[5], 2);
  EXPECT_EQ(DYADSTOR.ALTER[5], 3);
  EXPECT_EQ(DYADSTOR.VARS(2, 5), 4.0);
  EXPECT_EQ(DYADSTOR.VARS(1, 12), 1.0);
  EXPECT_EQ(DYADSTOR.VARS(2, 12), 11.0);
  EXPECT_EQ(DYADSTOR.VARS(2, 1), 0.5);
  EXPECT_EQ(script.screen_lines(), (std::vector<std::string>{" Enter number of cases if known; if not, enter <CR>",
                                                             " ?  Reading in data...", "/"}));  // a mark after record 2
  EXPECT_EQ(script.log_lines(), (std::vector<std::string>{ANSWER_ECHO, " Reading  2 variables."}));
}

TEST_F(DataFile, TheFileReadIsTheOneItsLookJudgedAndItsIdentityIsThatFiles) {
  // Right after the reader's look at study.dat, another program puts a file
  // of its own at the name: the records read are those of the file judged,
  // and the identity given is that file's, so that a save can tell that the
  // name holds another file since.
  write("study.dat", NAMED_FILE);
  struct stat judged {};
  ASSERT_EQ(stat("study.dat", &judged), 0);
  std::string theirs = NAMED_FILE;
  theirs.replace(theirs.find("0.5"), 3, "0.25");
  change_after_look() = [theirs] {
    write("study.x", theirs);
    std::filesystem::rename("study.x", "study.dat");
  };
  set_after_resolve(after_look_once);
  ScriptConsole script("\n");
  ReadOutcome r = get_data("study.dat");
  set_after_resolve(nullptr);
  change_after_look() = nullptr;
  EXPECT_EQ(r.outcome, LoadOutcome::Whole);
  EXPECT_EQ(DYADSTOR.VARS(2, 1), 0.5);
  ASSERT_TRUE(r.read_id.known);
  EXPECT_EQ(r.read_id.ino, judged.st_ino);
  EXPECT_EQ(r.read_id.name, "study.dat");
  EXPECT_FALSE(file_identity(resolve_name("study.dat")) == r.read_id);
}

TEST_F(DataFile, WithoutCountLineTheVariablesAreAskedAndTheAnswerIsNotLogged) {
  write("plain.dat", FOUR_RECORDS);
  ScriptConsole script("\n2\n");
  ReadOutcome r = get_data("plain.dat");
  EXPECT_EQ(r.outcome, LoadOutcome::Whole);
  EXPECT_EQ(DYADSTOR.NDYADS, 12);
  EXPECT_EQ(DYADSTOR.NVARS, 2);
  EXPECT_FALSE(DATASET.HAVENAMES);
  EXPECT_EQ(DATASET.NVARREAD, 2);  // the count answered, kept for the next start
  EXPECT_EQ(DATASET.BIG_VARNAME[1], "Var001");
  EXPECT_EQ(DATASET.BIG_CAPSNAME[2], "VAR002");
  EXPECT_EQ(DYADSTOR.VARS(2, 12), 11.0);
  // The question follows the open prompt of the first answer.
  EXPECT_TRUE(
      has_line(script.screen_lines(), " ?  Number of variables to read in (not counting ego, alter, or network IDs)?"));
  EXPECT_EQ(script.log_lines(), (std::vector<std::string>{ANSWER_ECHO, " Reading  2 variables."}));
}

// 20 groups of 26 persons, every ordered pair one record of 7 values over
// two lines of 5 items (group, ego, alter, (e + a) mod 2, e mod 7; then
// a mod 5, 1, 2, 3, e mod 3): 13 000 records on 26 000 lines.
std::string two_line_records_of_seven() {
  std::string text;
  for (int g = 1, first = 1; g <= 20; ++g, first += 26) {
    for (int e = first; e < first + 26; ++e) {
      for (int a = first; a < first + 26; ++a) {
        if (a == e) continue;
        text.append(std::to_string(g)).append(" ").append(std::to_string(e)).append(" ").append(std::to_string(a));
        text.append(" ").append(std::to_string((e + a) % 2)).append(" ").append(std::to_string(e % 7)).append("\n");
        text.append(std::to_string(a % 5)).append(" 1 2 3 ").append(std::to_string(e % 3)).append("\n");
      }
    }
  }
  return text;
}

TEST_F(DataFile, RecordsOverLinesPastTheLinesKeptOfAFileWithoutCountLineAreRefusedWithTheCuresThatHold) {
  // Without a count line the table keeps the lines of 25 001 records of one
  // line of 5 items (the widest line): 25 001 lines, 12 500 whole records
  // of two lines. Read whole, the records asked for run past them: nothing
  // is loaded, rather than a part that was not asked for.
  const std::string records = two_line_records_of_seven();
  write("wide.dat", records);
  const std::string said =
      " The data file wide.dat has no $NVAR: line and its records run over 2 lines each: KEBO keeps the lines of the "
      "first 12500 records only; it is not loaded. Start the file with the line $NVAR:  7 and load it again, or type "
      "a count of 12500 or fewer.";
  {
    ScriptConsole script("\n7\n");
    const ReadOutcome r = get_data("wide.dat");
    EXPECT_EQ(r.outcome, LoadOutcome::Refused);
    EXPECT_EQ(DYADSTOR.NDYADS, 0);
    EXPECT_NE(script.screen_text().find(said + "\n"), std::string::npos);
    EXPECT_TRUE(has_line(script.log_lines(), said));
  }
  // Each cure the line gives holds. A count of 12 500 loads that part: its
  // last record is group 20's 150th (19 groups of 650 before it), ego 500's
  // 25th, alter 520.
  reset_stores();
  {
    ScriptConsole script("12500\n7\n");
    const ReadOutcome r = get_data("wide.dat");
    EXPECT_EQ(r.outcome, LoadOutcome::Part);
    ASSERT_EQ(DYADSTOR.NDYADS, 12500);
    EXPECT_EQ(DYADSTOR.COMID[12500], 20);
    EXPECT_EQ(DYADSTOR.EGO[12500], 500);
    EXPECT_EQ(DYADSTOR.ALTER[12500], 520);
    EXPECT_EQ(DYADSTOR.VARS(1, 12500), 0.0);
    EXPECT_EQ(DYADSTOR.VARS(7, 12500), 2.0);
    EXPECT_FALSE(has_line(script.log_lines(), said));
  }
  // The count line written at the top of the file loads it whole.
  reset_stores();
  write("wide.dat", "$NVAR:  7\n" + records);
  {
    ScriptConsole script("\n");
    const ReadOutcome r = get_data("wide.dat");
    EXPECT_EQ(r.outcome, LoadOutcome::Whole);
    ASSERT_EQ(DYADSTOR.NDYADS, 13000);
    EXPECT_EQ(DYADSTOR.EGO[13000], 520);
    EXPECT_EQ(DYADSTOR.ALTER[13000], 519);
    EXPECT_EQ(DYADSTOR.VARS(3, 13000), 4.0);  // 519 mod 5
    EXPECT_EQ(DYADSTOR.VARS(7, 13000), 1.0);  // 520 mod 3
  }
}

TEST_F(DataFile, ALineAtFaultFarPastTheRecordsTheStoreTakesRefusesTheFileBeforeAnyQuestion) {
  // 20 groups of 40 persons, every ordered pair one record of 2 values on
  // one line: 31 200 records, counted. The table keeps the lines of 25 001
  // records whole; line 30 000, past them, lacks a value.
  std::string text = "$NVAR:  2\n";
  for (int g = 1, first = 1; g <= 20; ++g, first += 40)
    for (int e = first; e < first + 40; ++e)
      for (int a = first; a < first + 40; ++a)
        if (a != e) {
          text.append(std::to_string(g)).append(" ").append(std::to_string(e)).append(" ").append(std::to_string(a));
          text.append(" ").append(std::to_string((e + a) % 2)).append(" ").append(std::to_string(e % 7)).append("\n");
        }
  std::size_t at = 0;
  for (int l = 1; l < 30000; ++l) at = text.find('\n', at) + 1;
  const std::string was = text.substr(at, text.find('\n', at) - at);
  text.replace(at, was.size(), was.substr(0, was.rfind(' ')));
  write("many.dat", text);
  ScriptConsole script("");
  const ReadOutcome r = get_data("many.dat");
  EXPECT_EQ(r.outcome, LoadOutcome::Refused);
  EXPECT_EQ(DYADSTOR.NDYADS, 0);
  // Line 30 000 is record 29 999: group 20's 359th (29 640 records before
  // group 20, persons 761..800), ego 761 + 358 / 39 = 770's 8th pair,
  // alter 768; (770 + 768) mod 2 = 0.
  EXPECT_TRUE(has_line(script.log_lines(),
                       " Line 30000 of the data file holds 4 items (20 770 768 0) where a record has 5: group, ego, "
                       "alter and 2 values."));
  EXPECT_TRUE(has_line(script.log_lines(), " The data file many.dat is not loaded: correct line 30000 and load it again."));
  // Nothing was asked: the file was refused as soon as it was read.
  EXPECT_EQ(script.screen_text().find("Enter number of cases"), std::string::npos);
}

TEST_F(DataFile, NoVariablesAskedForEndsWithStatusOne) {
  write("plain.dat", FOUR_RECORDS);
  // Each is said before "Data file?" comes back: why the answer took no count.
  const std::string why =
      " The file has no $NVAR: line, so KEBO needs the number of its variables (a names line only "
      "names them); ";
  const std::string how = " is not a count. Type the number, or start the file with a line such as $NVAR:  2.";
  struct Case {
    const char* answer;
    std::string said;
  };
  for (const Case& c : {Case{"\n", why + "<CR>" + how}, Case{"0\n", why + "0" + how}, Case{"-3\n", why + "-3" + how}}) {
    SCOPED_TRACE(c.answer);
    reset_stores();
    ScriptConsole script(std::string("\n") + c.answer);
    ReadOutcome r = get_data("plain.dat");
    EXPECT_EQ(r.outcome, LoadOutcome::NoVariables);
    EXPECT_EQ(DYADSTOR.NVARS, 0);
    EXPECT_NE(script.screen_text().find(c.said + "\n"), std::string::npos);
    EXPECT_TRUE(has_line(script.log_lines(), c.said));
  }
}

TEST_F(DataFile, NamesLineVariants) {
  struct Case {
    const char* names_line;
    std::vector<std::string> names;     // of the two variables
    std::vector<std::string> messages;  // on the screen after the answer
  };
  const Case cases[] = {
      {"g\te\ta\tlike\ttrust", {"like", "trust"}, {}},
      {" g e a like trust", {"like", "trust"}, {}},  // a leading blank is no title
      // Titles that do not match the columns one to one name no column.
      {"Group Ego Alter like trust extra", {"Var#1", "Var#2"}, {" " + names_misfit_line(2, 6, 5, 2)}},
      {"Group Ego Alter like", {"Var#1", "Var#2"}, {" " + names_misfit_line(2, 4, 5, 2)}},
      {"Group Ego", {"Var#1", "Var#2"}, {" " + names_misfit_line(2, 2, 5, 2)}},
      {"G E A averyveryverylongname1 averyveryverylongname2", {"averyveryverylongname1", "averyveryverylongname2"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names_line);
    reset_stores();
    write("study.dat", std::string("$NVAR:  2\n") + c.names_line + "\n" + FOUR_RECORDS);
    ScriptConsole script("\n");
    ReadOutcome r = get_data("study.dat");
    EXPECT_EQ(r.outcome, LoadOutcome::Whole);
    EXPECT_EQ(DYADSTOR.NDYADS, 12);
    EXPECT_EQ(DATASET.BIG_VARNAME[1], c.names[0]);
    EXPECT_EQ(DATASET.BIG_VARNAME[2], c.names[1]);
    std::vector<std::string> expected = {" Enter number of cases if known; if not, enter <CR>"};
    std::vector<std::string> screen = script.screen_lines();
    ASSERT_GE(screen.size(), 2 + c.messages.size());
    // The answer's prompt stays open; the messages follow it, then "Reading in data...".
    std::vector<std::string> got(screen.begin() + 1, screen.begin() + 1 + static_cast<long>(c.messages.size()));
    std::vector<std::string> want;
    for (std::size_t i = 0; i < c.messages.size(); ++i) want.push_back((i == 0 ? " ? " : "") + c.messages[i]);
    EXPECT_EQ(got, want);
  }
  // Two long names that agree in their first 8 characters agree in upper case.
  EXPECT_EQ(DATASET.BIG_CAPSNAME[1], "AVERYVER");
  EXPECT_EQ(DATASET.BIG_CAPSNAME[2], "AVERYVER");
}

TEST_F(DataFile, AWordInTheFirstRecordRefusesTheFileAtItsLine) {
  // A typo (letter O for zero) in the first record: a record's group, ego and
  // alter begin the line, so it is no names line; the file is refused there,
  // before anything is asked, and nothing of it is read.
  write("typo.dat", std::string("1 1 2 1 O.5\n") + (FOUR_RECORDS + 12));
  ScriptConsole script("");
  ReadOutcome r = get_data("typo.dat");
  EXPECT_EQ(r.outcome, LoadOutcome::Refused);
  EXPECT_FALSE(DATASET.HAVENAMES);
  EXPECT_EQ(DYADSTOR.NDYADS, 0);
  EXPECT_EQ(script.log_lines(),
            (std::vector<std::string>{" Line 1 of the data file holds O.5 where a number is due; KEBO reads numbers "
                                      "only: write a missing value as the missing-value code, -99.",
                                      " The data file typo.dat is not loaded: correct line 1 and load it again."}));
}

TEST_F(DataFile, RecordsOverWholeLinesAndNumberForms) {
  write("sep.dat",
        "$NVAR:  2\n"
        "1 1 2\n"
        "   5.5 6\n"
        "\n"
        "1 1 3\n"
        "7 8\n"
        "1 2 1\n"
        "-2.5E1 1.5d0\n");
  ScriptConsole script("\n");
  ReadOutcome r = get_data("sep.dat");
  EXPECT_EQ(r.outcome, LoadOutcome::Whole);
  ASSERT_EQ(DYADSTOR.NDYADS, 3);
  EXPECT_EQ(DYADSTOR.VARS(1, 1), 5.5);
  EXPECT_EQ(DYADSTOR.VARS(2, 1), 6.0);
  EXPECT_EQ(DYADSTOR.ALTER[2], 3);
  EXPECT_EQ(DYADSTOR.VARS(2, 2), 8.0);
  EXPECT_EQ(DYADSTOR.VARS(1, 3), -25.0);
  EXPECT_EQ(DYADSTOR.VARS(2, 3), 1.5);
}

TEST_F(DataFile, UnreadableItemsRefuseTheFileAtTheirLine) {
  struct Case {
    const char* bad;
    std::string said;
  };
  const std::string number = " where a number is due; KEBO reads numbers only: write a missing value as the "
                             "missing-value code, -99.";
  const Case cases[] = {
      {"1 1 2 5 x\n", " Line 4 of the data file holds x" + number},
      {"1 1 2 5,,6\n", " Line 4 of the data file holds 5,,6" + number},  // commas in a file of blanks
      {"1 1.5 2 5 6\n",
       " Line 4 of the data file holds 1.5 where an ego is due: a record's group, ego and alter are whole numbers."},
      {",1 1 2 5 6\n", " Line 4 of the data file holds ,1" + number},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bad);
    reset_stores();
    write("bad.dat", std::string("$NVAR:  2\nG E A x y\n1 1 3 1 2\n") + c.bad + "1 2 1 3 4\n");
    ScriptConsole script("\n");
    ReadOutcome r = get_data("bad.dat");
    EXPECT_EQ(r.outcome, LoadOutcome::Refused);
    EXPECT_EQ(DYADSTOR.NDYADS, 0);
    EXPECT_EQ(DYADSTOR.EGO[1], 0);  // nothing of the file is read
    EXPECT_TRUE(has_line(script.log_lines(), c.said)) << script.log_text();
    EXPECT_TRUE(has_line(script.log_lines(), " The data file bad.dat is not loaded: correct line 4 and load it again."));
  }
}

TEST_F(DataFile, ACommentLineIsToldToBeRemovedOnlyWhereTheFileReadAgainWithoutItLoads) {
  // The file is read again from the disk without the comment line, whatever
  // its line ends; a record short of a value after the comment keeps the
  // file from loading, and then no cure is said.
  const std::string records(FOUR_RECORDS);
  const std::size_t half = records.find("1 3 1");
  struct Case {
    const char* what;
    std::string tail;  // the records after the comment
    const char* eol;
    std::string said;
  };
  const std::string comment = " Line 9 of the data file is a comment (# second half), which a data file cannot hold";
  const Case cases[] = {
      {"LF", records.substr(half), "\n", comment + ": remove the line."},
      {"CRLF", records.substr(half), "\r\n", comment + ": remove the line."},
      {"CR", records.substr(half), "\r", comment + ": remove the line."},
      {"a record short further on", "1 3 1 1 6\n1 3 2 0\n" + records.substr(records.find("1 3 4")), "\n",
       comment + "."},
      {"a record short further on, CRLF", "1 3 1 1 6\n1 3 2 0\n" + records.substr(records.find("1 3 4")), "\r\n",
       comment + "."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_stores();
    std::string text = std::string("$NVAR:  2\nG E A x y\n") + records.substr(0, half) + "# second half\n" + c.tail;
    std::string written;
    for (char ch : text) written += ch == '\n' ? std::string(c.eol) : std::string(1, ch);
    write("comment.dat", written);
    ScriptConsole script("\n");
    ReadOutcome r = get_data("comment.dat");
    EXPECT_EQ(r.outcome, LoadOutcome::Refused);
    EXPECT_EQ(DYADSTOR.NDYADS, 0);
    EXPECT_TRUE(has_line(script.log_lines(), c.said)) << script.log_text();
    EXPECT_TRUE(
        has_line(script.log_lines(), " The data file comment.dat is not loaded: correct line 9 and load it again."));
  }
}

TEST_F(DataFile, AnItemThatIsNotANumberIsNamedWithTheMissingCode) {
  // R writes a missing value as NA; the file is refused at its line, before
  // anything is asked, with the line's number, what it holds, and the code
  // to write.
  struct Case {
    const char* record;  // line 4 of the file
    double missval;
    const char* said;
  };
  const Case cases[] = {
      {"1 1 2 NA 6", -99.0, "NA"},
      {"1 1 2 5 NA", 9.0, "NA"},
      {"1 1 2 . 6", -99.0, "."},
      {"1 1 2 missing 6", -1.5, "missing"},
      {"1 1 2 -Inf 6", -99.0, "-Inf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    reset_stores();
    DATAOPTS.MISSVAL = c.missval;
    write("na.dat", std::string("$NVAR:  2\nG E A x y\n1 1 3 1 2\n") + c.record + "\n1 2 1 3 4\n");
    ScriptConsole script("");
    ReadOutcome r = get_data("na.dat");
    EXPECT_EQ(r.outcome, LoadOutcome::Refused);
    EXPECT_EQ(DYADSTOR.NDYADS, 0);
    std::ostringstream code;
    code << c.missval;
    const std::string line = " Line 4 of the data file holds " + std::string(c.said) +
                             " where a number is due; KEBO reads numbers only: write a missing value as the "
                             "missing-value code, " + code.str() + ".";
    EXPECT_EQ(script.log_lines(),
              (std::vector<std::string>{line, " The data file na.dat is not loaded: correct line 4 and load it again."}));
    EXPECT_NE(script.screen_text().find(line + "\n"), std::string::npos);
  }
  DATAOPTS.reset();
  // Where an identifier is due, NA is no value the missing-value code
  // would stand for (persons are numbered from 1): the record has none.
  reset_stores();
  write("na.dat", "$NVAR:  2\nG E A x y\n1 1 3 1 2\n1 NA 2 5 6\n1 2 1 3 4\n");
  ScriptConsole script("");
  EXPECT_EQ(get_data("na.dat").outcome, LoadOutcome::Refused);
  EXPECT_EQ(script.log_lines(),
            (std::vector<std::string>{
                " Line 4 of the data file has no ego (1 NA 2 5 6): a record's group, ego and alter cannot be missing.",
                " The data file na.dat is not loaded: correct line 4 and load it again."}));
}

// A file R, pandas or a spreadsheet wrote (tests/data/writers, made by
// writers.R and writers.py there), whole.
std::string written(const std::string& name) { return testing::text_of(std::string(KEBO_WRITERS_DIR) + "/" + name); }

// TEXT with every FROM replaced by TO.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

TEST_F(DataFile, WordsAmongTheValuesAreNamedAsTheyStandAndTheCureNamedKeepsEveryValue) {
  // Words written among a column's values, as spreadsheets, surveys, pandas
  // and R write them: refused at the first word's line with the words as
  // they stand, never read as numbers by a rule of KEBO's; the cure the line
  // names, applied to the file, loads it with the means R gives of the data
  // the file holds (tests/data/writers/means.tsv, by means.R: the words read
  // as missing, a number's mark taken off, choice texts by their order).
  const std::string other = ": values written otherwise, which KEBO does not read; write each as its number, or as "
                            "the missing-value code, -99, where it stands for no value, and load the file again.";
  const std::string alone = "; KEBO reads numbers only: write the number alone, ";
  struct Case {
    const char* what;
    std::string text;
    int line;
    std::string said;     // the refusal's line after " Line N of the data file "
    std::string from, to;  // the cure: every FROM written as TO
    std::string cured;     // else the cured file writers.R wrote
    int values;            // the last variable's values not missing (by R)
    double mean;           // and their mean (by R)
  };
  const std::string dollar = written("friends_dollar.csv");
  const Case cases[] = {
      {"TALK typed missing in two cells", written("friends_missing.csv"), 5,
       "holds missing where a number is due: column 5 (talk) holds numbers on its other lines, and missing on lines "
       "5 and 13" + other,
       "missing", "-99", "", 16, 3.0},
      {"Excel's #DIV/0! in an averaged column", written("friends_div0.csv"), 7,
       "holds #DIV/0! where a number is due: column 5 (talk) holds numbers on its other lines, and #DIV/0! on lines "
       "7 and 14" + other,
       "#DIV/0!", "-99", "", 16, 3.03125},
      {"a survey's DK and NR", written("friends_dk_nr.csv"), 3,
       "holds DK where a number is due: column 5 (talk) holds numbers on its other lines, and DK on line 3 and NR on "
       "line 10" + other,
       "", "", "", 16, 3.0625},
      {"minutes typed with the unit in two cells", written("friends_minutes.csv"), 2,
       "holds 5 min where a number is due: column 5 (talk) holds numbers written with their unit (5 min on line 2 "
       "and 4 min on line 4); KEBO reads numbers only: write each number alone (5 for 5 min) and load the file "
       "again.",
       " min", "", "", 18, 51.0 / 18},
      {"minutes typed with the unit in one cell", replaced(written("friends_minutes.csv"), "4 min", "4"), 2,
       "holds 5 min, a number written with its unit" + alone + "5.", " min", "", "", 18, 51.0 / 18},
      {"a 5-point scale as its choice texts", written("friends_liking.csv"), 2,
       "holds \"Strongly agree\" where a number is due: column 4 (liking) holds 5 answers written as words and no "
       "numbers; KEBO reads answers as numbers, whose order is yours to give: write each answer as its number (in R, "
       "d$liking <- match(d$liking, c(\"Agree\", \"Disagree\", \"Neither agree nor disagree\", \"Strongly agree\", "
       "\"Strongly disagree\")), which numbers the words from 1 in the order listed: list them in yours) and load "
       "the file again.",
       "", "", "friends_liking_cured.csv", 18, 3.277778},
      {"a share typed 50% in one cell", written("friends_percent.csv"), 2,
       "holds 50%, a number written with %" + alone + "50.", "%", "", "", 18, 28.333333},
      {"a share formatted as percent", written("friends_percent_all.csv"), 2,
       "holds 50%, a number written with %" + alone + "50.", "%", "", "", 18, 28.333333},
      {"an amount typed $5 in one cell", dollar, 2, "holds $5, a number written with a currency sign" + alone + "5.",
       "$", "", "", 18, 51.0 / 18},
      {"an amount formatted as currency", written("friends_dollar_all.csv"), 2,
       "holds $5.00, a number written with a currency sign" + alone + "5.00.", "$", "", "", 18, 51.0 / 18},
      {"an amount typed in euros", replaced(dollar, "$5", "\u20AC5"), 2,
       "holds \u20AC5, a number written with a currency sign" + alone + "5.", "\u20AC", "", "", 18, 51.0 / 18},
      {"an amount typed in pounds after the number", replaced(dollar, "$5", "-5\u00A3"), 2,
       "holds -5\u00A3, a number written with a currency sign" + alone + "-5.", "\u00A3", "", "", 18, 41.0 / 18},
      {"TALK typed missing in one cell", written("friends_missing_once.csv"), 5,
       "holds missing where a number is due; KEBO reads numbers only: write a missing value as the missing-value "
       "code, -99.",
       "missing", "-99", "", 17, 2.823529},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_stores();
    write("words.csv", c.text);
    {
      ScriptConsole script("");
      EXPECT_EQ(get_data("words.csv").outcome, LoadOutcome::Refused);
      EXPECT_EQ(DYADSTOR.NDYADS, 0);
      const std::string at = std::to_string(c.line);
      EXPECT_EQ(script.log_lines(),
                (std::vector<std::string>{" Line " + at + " of the data file " + c.said,
                                          " The data file words.csv is not loaded: correct line " + at +
                                              " and load it again."}));
    }
    // The cure applied: every value of the file in its place.
    const std::string cured = !c.cured.empty() ? written(c.cured)
                              : !c.from.empty() ? replaced(c.text, c.from, c.to)
                                                : replaced(replaced(c.text, "DK", "-99"), "NR", "-99");
    reset_stores();
    write("cured.csv", cured);
    const int nv = std::count(cured.begin(), cured.begin() + static_cast<long>(cured.find('\n')), ',') - 2;
    ScriptConsole script("\n" + std::to_string(nv) + "\n");
    ASSERT_EQ(get_data("cured.csv").outcome, LoadOutcome::Whole) << script.log_text();
    ASSERT_EQ(DYADSTOR.NDYADS, 18);
    int values = 0;
    double sum = 0;
    for (int d = 1; d <= DYADSTOR.NDYADS; ++d) {
      const double v = DYADSTOR.VARS(nv, d);
      if (v == DATAOPTS.MISSVAL) continue;
      ++values;
      sum += v;
    }
    EXPECT_EQ(values, c.values);
    EXPECT_NEAR(sum / values, c.mean, 1e-6);
  }
}

TEST_F(DataFile, MoreValuesThanTheStoreHoldsKeepTheFirstHundred) {
  std::string line = "1 1 2";
  for (int v = 1; v <= 101; ++v) line += " " + std::to_string(v);
  write("wide.dat", "$NVAR:101\n" + line + "\n" + line + "\n");
  ScriptConsole script("\n");
  ReadOutcome r = get_data("wide.dat");
  EXPECT_EQ(r.outcome, LoadOutcome::Whole);
  EXPECT_EQ(DYADSTOR.NVARS, 100);
  EXPECT_EQ(DYADSTOR.NDYADS, 2);
  EXPECT_EQ(DYADSTOR.VARS(100, 2), 100.0);
  EXPECT_EQ(DYADSTOR.EGO[2], 1);  // the 101st value was not taken as the next group
  EXPECT_TRUE(has_line(script.log_lines(), " Request exceeds maximum possible for this version of 100 IVs"));
  EXPECT_TRUE(has_line(script.log_lines(), " The first 100 will be read in and others ignored"));
  EXPECT_TRUE(has_line(script.log_lines(), " Reading 100 variables."));
  EXPECT_EQ(r.unread.file_vars, 101);      // the save must ask first
  EXPECT_FALSE(r.unread.longer_records);  // said once, as variables past the limit
}

TEST_F(DataFile, RecordsHoldingMoreValuesThanTheCount) {
  // Only when every record holds more values than the count are they read
  // for the count, and it is said; a line unlike the others refuses the file.
  struct Case {
    const char* what;
    const char* records;  // a file without a count line, read with 2 variables
    int refused_line;     // 0: read
  };
  const Case cases[] = {
      {"every record longer", "1 1 2 5 6 7\n1 2 1 8 9 10\n", 0},
      {"every record longer, TAB-separated", "1\t1\t2\t5\t6\t7\n1\t2\t1\t8\t9\t10\n", 0},
      {"one record exact", "1 1 2 5 6 7\n1 2 1 8 9\n", 1},
      {"a record over two lines among records of one", "1 1 2 5\n6\n1 2 1 8 9\n", 1},
  };
  const std::string said = " Every record holds more than 2 values; only the first 2 of each were read.";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_stores();
    write("long.dat", c.records);
    ScriptConsole script("\n2\n");
    ReadOutcome r = get_data("long.dat");
    if (c.refused_line != 0) {
      EXPECT_EQ(r.outcome, LoadOutcome::Refused);
      EXPECT_EQ(DYADSTOR.NDYADS, 0);
      EXPECT_EQ(DYADSTOR.NVARS, 0);  // the count typed is not the store's
      EXPECT_TRUE(has_line(script.log_lines(), " The data file long.dat is not loaded: correct line " +
                                                   std::to_string(c.refused_line) + " and load it again."));
      continue;
    }
    EXPECT_EQ(r.outcome, LoadOutcome::Whole);
    ASSERT_EQ(DYADSTOR.NDYADS, 2);
    EXPECT_EQ(DYADSTOR.VARS(2, 1), 6.0);
    EXPECT_EQ(DYADSTOR.VARS(1, 2), 8.0);
    EXPECT_TRUE(r.unread.longer_records);
    EXPECT_EQ(r.unread.file_vars, 0);
    EXPECT_TRUE(has_line(script.log_lines(), said));
    EXPECT_TRUE(has_line(script.screen_lines(), said));
  }
}

// Group 1 of the example friends.dat (friend, talk), written with SEP
// between items, R's write.csv header in quotes, and its second record's
// talk as TALK2 ("" an empty cell, as write.csv(..., na = "") writes NA).
std::string friends_group1(char SEP, const std::string& TALK2) {
  const std::string s(1, SEP);
  return "\"Group\"" + s + "\"Ego\"" + s + "\"Alter\"" + s + "\"friend\"" + s + "\"talk\"\n" +
         "1" + s + "1" + s + "2" + s + "1" + s + "5\n" +
         "1" + s + "1" + s + "3" + s + "0" + s + TALK2 + "\n" +
         "1" + s + "2" + s + "1" + s + "1" + s + "4\n" +
         "1" + s + "2" + s + "3" + s + "1" + s + "3\n" +
         "1" + s + "3" + s + "1" + s + "1" + s + "2\n" +
         "1" + s + "3" + s + "2" + s + "0" + s + "1\n";
}

TEST_F(DataFile, ValuesPastThoseReadInAnyRecordOrUnderATitleAreSaid) {
  // A load reads fewer values than the file holds wherever any record, or
  // the names line, holds a value past those read; an empty cell counts as
  // a column where other records hold a value there. The counts below are
  // the files' columns counted by hand.
  struct Case {
    const char* what;
    std::string text;
    const char* typed;  // the answers: cases, then the variables where the file has no count line
    int read;           // values read of each record
    int values;         // the values a record of the file holds, when more than read (0: no line)
    bool every;         // every record holds more
    std::vector<std::string> said;
  };
  const std::string talk1 = " The data file's records hold 2 values; only the first 1 of each were read.";
  const std::string talk_column = " The column not read: talk.";
  const std::string four =
      "Group,Ego,Alter,a,b,c,d\n1,1,2,1,5,2,3\n1,1,3,0,1,,\n1,2,1,1,4,2,\n1,2,3,1,3,1,1\n1,3,1,1,2,2,2\n1,3,2,0,1,1,1\n";
  std::string untitled_empty_column = "Group,Ego,Alter,friend,\n1,1,2,1,\n1,2,1,0,\n";
  std::string titled_empty_column = "Group,Ego,Alter,friend,talk\n1,1,2,1,\n1,2,1,0,\n";
  const Case cases[] = {
      {"CSV of R's write.csv(na = \"\"), a count typed one short", friends_group1(',', ""), "\n1\n", 1, 2, false,
       {talk1, talk_column}},
      {"the same with TABs", friends_group1('\t', ""), "\n1\n", 1, 2, false, {talk1, talk_column}},
      {"a count line of 1 above a names line of two variables", "$NVAR:  1\n" + friends_group1(',', ""), "\n", 1, 2,
       false, {talk1, talk_column}},
      {"three empty last cells on two lines, 3 typed of four values", four, "\n3\n", 3, 4, false,
       {" The data file's records hold 4 values; only the first 3 of each were read.", " The column not read: d."}},
      {"two typed of four values", four, "\n2\n", 2, 4, false,
       {" The data file's records hold 4 values; only the first 2 of each were read.",
        " The columns not read: c and d."}},
      {"-99 in that cell: every record holds more", friends_group1(',', "-99"), "\n1\n", 1, 2, true,
       {" Every record holds more than 1 value; only the first 1 of each were read.", talk_column}},
      {"a titled column every record leaves empty", titled_empty_column, "\n1\n", 1, 2, false, {talk1, talk_column}},
      {"every value read", friends_group1(',', ""), "\n2\n", 2, 0, false, {}},
      {"an untitled column every record leaves empty", untitled_empty_column, "\n1\n", 1, 0, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_stores();
    write("f.csv", c.text);
    ScriptConsole script(c.typed);
    ReadOutcome r = get_data("f.csv");
    ASSERT_EQ(r.outcome, LoadOutcome::Whole);
    EXPECT_EQ(DYADSTOR.NVARS, c.read);
    EXPECT_EQ(r.unread.values, c.values);
    EXPECT_EQ(r.unread.longer_records, c.every);
    EXPECT_EQ(r.unread.file_vars, 0);
    EXPECT_EQ(DATASET.BIG_VARNAME[1], c.text.find("friend") != std::string::npos ? "friend" : "a");
    std::vector<std::string> said;
    for (const std::string& l : script.log_lines()) {
      if (l.find("values; only") != std::string::npos || l.find("value; only") != std::string::npos ||
          l.find("not read:") != std::string::npos)
        said.push_back(l);
    }
    EXPECT_EQ(said, c.said);
    for (const std::string& l : c.said) EXPECT_TRUE(has_line(script.screen_lines(), l)) << l;
  }
}

// Whether two pictures of a file are the same value, field by field.
void expect_same_picture(const LoadedFile& A, const LoadedFile& B) {
  EXPECT_EQ(A.NAME, B.NAME);
  EXPECT_EQ(A.LINES, B.LINES);
  ASSERT_EQ(A.SELFRECS.size(), B.SELFRECS.size());
  for (std::size_t k = 0; k < A.SELFRECS.size(); ++k) {
    EXPECT_EQ(A.SELFRECS[k].REC, B.SELFRECS[k].REC);
    EXPECT_EQ(A.SELFRECS[k].SPARE, B.SELFRECS[k].SPARE);
  }
  EXPECT_EQ(A.SPARE, B.SPARE);
  EXPECT_EQ(A.PAST.list(), B.PAST.list());
  EXPECT_EQ(A.STOREFULL, B.STOREFULL);
  EXPECT_EQ(A.CUT, B.CUT);
}

TEST_F(DataFile, TheLoadsPictureOfItsFileComesWholeInItsReportAndARefusalLeavesTheOldOne) {
  // The data set's picture of an earlier file: a load only reports its own,
  // which its caller puts in place; refused after its self records were
  // read, it leaves the picture held as it was.
  LoadedFile old;
  old.NAME = "earlier.dat";
  old.LINES = {0, 3, 4};
  old.SELFRECS = {SelfRecord{{1, 9, 9, 5}, -1}, SelfRecord{{2, 9, 9, 6}, 0}};
  old.SPARE.assign(MAXVARS, 4.0);
  old.PAST = std::vector<FileRecord>{{2, 7, 8, 9}};
  old.STOREFULL = true;
  old.CUT = {2};
  struct Case {
    const char* what;
    const char* text;
    const char* refusal;
  };
  const Case cases[] = {
      {"self records only", "$NVAR:  1\nGroup Ego Alter x\n1 1 1 7\n1 2 2 8\n",
       " The data file s.dat holds self-pair records only; it is not loaded."},
      {"group 0 after a self record", "$NVAR:  1\nGroup Ego Alter x\n1 1 1 7\n0 1 2 3\n",
       " The data file s.dat is not loaded: correct line 4 and load it again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_stores();
    DATASET.LOADED = old;
    write("s.dat", c.text);
    ScriptConsole script("\n");
    ReadOutcome r = get_data("s.dat");
    EXPECT_EQ(r.outcome, LoadOutcome::Refused);
    EXPECT_TRUE(has_line(script.log_lines(), c.refusal));
    expect_same_picture(DATASET.LOADED, old);
  }

  // A whole load's report holds its picture whole: the name, each stored
  // record's line, the self record with its group and line (by hand from
  // the file); nothing of it is put in place by the load itself.
  reset_stores();
  DATASET.LOADED = old;
  write("s.dat", "$NVAR:  1\nGroup Ego Alter x\n1 1 2 5\n1 2 2 8\n1 2 1 6\n");
  ScriptConsole script("\n");
  LoadRequest request;
  request.DATANAME = "s.dat";
  std::string outshort;
  const LoadReport report = GETDATA(request, outshort, store_arrays());
  ASSERT_EQ(report.outcome, LoadOutcome::Whole);
  expect_same_picture(DATASET.LOADED, old);
  EXPECT_EQ(report.file.NAME, "s.dat");
  ASSERT_GE(report.file.LINES.size(), 3u);  // by stored record from 1
  EXPECT_EQ(report.file.LINES[1], 3);
  EXPECT_EQ(report.file.LINES[2], 5);
  ASSERT_EQ(report.file.SELFRECS.size(), 1u);
  EXPECT_EQ(report.file.SELFRECS[0].REC, (FileRecord{1, 2, 2, 4}));
  EXPECT_TRUE(report.file.PAST.empty());
  EXPECT_FALSE(report.file.STOREFULL);
  EXPECT_TRUE(report.file.CUT.empty());
  EXPECT_EQ(DATASET.DIAGS(2, 1), 8.0);

  // A load in part: the records past the stop, with their lines.
  reset_stores();
  ScriptConsole part("1\n");
  const LoadReport cut = GETDATA(request, outshort, store_arrays());
  ASSERT_EQ(cut.outcome, LoadOutcome::Part);
  ASSERT_GE(cut.file.LINES.size(), 2u);
  EXPECT_EQ(cut.file.LINES[1], 3);
  EXPECT_EQ(cut.file.PAST.list(), (std::vector<FileRecord>{{1, 2, 2, 4}, {1, 2, 1, 5}}));
  EXPECT_TRUE(cut.file.SELFRECS.empty());
}

TEST_F(DataFile, SelfPairRecordsGoToTheDiagonalValues) {
  write("diag.dat",
        "$NVAR:  1\n"
        "1 1 1 7\n1 1 2 1\n1 2 1 2\n1 2 2 8\n"
        "2 3 3 9\n");  // a person no pair holds: kept with its group number (the data check names it)
  ScriptConsole script("\n");
  ReadOutcome r = get_data("diag.dat");
  EXPECT_EQ(r.outcome, LoadOutcome::Whole);
  EXPECT_EQ(DYADSTOR.NDYADS, 2);
  EXPECT_EQ(r.lines, 5);
  EXPECT_TRUE(DATASET.DIAGPRESERVED);
  EXPECT_EQ(DATASET.DIAGS(1, 1), 7.0);
  EXPECT_EQ(DATASET.DIAGS(2, 1), 8.0);
  EXPECT_EQ(DYADSTOR.EGO[2], 2);
  EXPECT_EQ(DYADSTOR.VARS(1, 2), 2.0);
  EXPECT_EQ(DYADSTOR.NGROUPS, 2);  // the self-pair record's group counts
  ASSERT_EQ(DATASET.LOADED.SELFRECS.size(), 3u);
  EXPECT_EQ(DATASET.LOADED.SELFRECS[2].REC, (FileRecord{2, 3, 3, 6}));
  EXPECT_EQ(DATASET.SELFVALUE(2, 1), 9.0);
  int told = 0;
  for (const std::string& l : script.log_lines())
    told += l == " Diagonals included; they will be removed for most analyses.";
  EXPECT_EQ(told, 1);
}

TEST_F(DataFile, GroupNumbersOutOfRange) {
  struct Case {
    bool named;  // the file has a names line
    const char* records;
    LoadOutcome outcome;
    int ndyads;
    std::string screen;  // a line expected on the screen ("" for none)
    int ngroups;         // the groups held
    int lines;           // the record lines read
  };
  // Group numbers run 1..99, the first record's as every other's: a record
  // of another number stops the load before it, with the range and the
  // file's line; at the first record nothing would be kept, and the file is
  // refused at that line.
  const Case cases[] = {
      {true, "1 1 2 5\n0 1 2 5\n", LoadOutcome::Part, 1, " Error was at line #    4 and data read was      0", 1, 1},
      {true, "100 1 2 5\n", LoadOutcome::Refused, 0, " Error was at line #    3 and data read was    100", 0, 0},
      {false, "99 1 2 5\n99 2 1 6\n", LoadOutcome::Whole, 2, "", 1, 2},
      {false, "100 1 2 5\n100 2 1 6\n", LoadOutcome::Refused, 0, " Error was at line #    2 and data read was    100", 0, 0},
      {false, "0 1 2 5\n", LoadOutcome::Refused, 0, " Error was at line #    2 and data read was      0", 0, 0},
      {false, "1 1 2 5\n1 2 1 6\n100 2 1 6\n", LoadOutcome::Part, 2,
       " Error was at line #    4 and data read was    100", 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    reset_stores();
    write("groups.dat", std::string("$NVAR:  1\n") + (c.named ? "G E A x\n" : "") + c.records);
    ScriptConsole script("\n");
    ReadOutcome r = get_data("groups.dat");
    EXPECT_EQ(r.outcome, c.outcome);
    const bool stopped = c.outcome != LoadOutcome::Whole;  // the range is said
    EXPECT_EQ(DYADSTOR.NDYADS, c.ndyads);
    if (!c.screen.empty()) {
      // The file's line, then the range, on the screen; the range in the log.
      const std::vector<std::string> screen = script.screen_lines();
      const auto at = std::find(screen.begin(), screen.end(), c.screen);
      ASSERT_NE(at, screen.end()) << script.screen_text();
      ASSERT_NE(at + 1, screen.end());
      EXPECT_EQ(*(at + 1), GROUP_RANGE);
    }
    EXPECT_EQ(has_line(script.log_lines(), GROUP_RANGE), stopped);
    EXPECT_EQ(has_line(script.screen_lines(), GROUP_RANGE), stopped);
    // A part cut at the number keeps what came before it: the file is not refused.
    const bool refused = script.log_text().find(" The data file groups.dat is not loaded") != std::string::npos;
    EXPECT_EQ(refused, c.outcome == LoadOutcome::Refused) << script.log_text();
    if (c.outcome == LoadOutcome::Refused) {
      // The line named in the refusal is the one of the "Error was at line #" line.
      const std::string line = std::to_string(std::stoi(c.screen.substr(std::string(" Error was at line #").size(), 5)));
      EXPECT_TRUE(has_line(script.log_lines(), " The data file groups.dat is not loaded: correct line " + line +
                                                   " and load it again."));
    }
    if (c.outcome != LoadOutcome::Refused) {
      EXPECT_EQ(DYADSTOR.NGROUPS, c.ngroups);
      EXPECT_EQ(r.lines, c.lines);
    }
  }
}

TEST_F(DataFile, FilesWithoutRecordsAreRefused) {
  // A file without records is read whole before any question: it is
  // refused before the first. One of self-pair records only is known as
  // such once its records are laid out, after the questions.
  for (const char* text : {"", "$NVAR:  2\n", "$NVAR:  2\n\n\n", "$NVAR:  1\nG E A x\n", "G E A x y\n",
                           "$NVAR:  1\n1 2 2 5\n"}) {
    SCOPED_TRACE(text);
    reset_stores();
    write("empty.dat", text);
    const bool self_only = std::string(text).find("1 2 2") != std::string::npos;
    ScriptConsole script(self_only ? "\n" : "");
    ReadOutcome r = get_data("empty.dat");
    EXPECT_EQ(r.outcome, LoadOutcome::Refused);
    EXPECT_EQ(r.outcome, LoadOutcome::Refused);
    EXPECT_EQ(DYADSTOR.NDYADS, 0);
    if (self_only) {
      EXPECT_TRUE(has_line(script.log_lines(), " The data file empty.dat holds self-pair records only; it is not loaded."));
      continue;
    }
    EXPECT_EQ(script.log_lines(), std::vector<std::string>{" The data file empty.dat holds no records; it is not loaded."});
    EXPECT_EQ(script.screen_lines(), script.log_lines());  // no question
  }
}

TEST_F(DataFile, ACountThatReadsSelfRecordsOnlyIsSaidAsSuch) {
  // A self record for each of friends.dat's persons, the self records first:
  // 5 typed reads self records only, which the line says of the records
  // asked for (the file holds 18 pairs), with what to type; the count
  // typed again as told, or Enter, loads the pairs.
  std::string text = "$NVAR:  2\n";
  for (int p = 1; p <= 7; ++p) text += (p <= 3 ? "1 " : "2 ") + std::to_string(p) + " " + std::to_string(p) + " 0 0\n";
  text += "1 1 2 1 5\n1 1 3 0 0\n1 2 1 1 4\n1 2 3 1 3\n1 3 1 1 2\n1 3 2 0 1\n";
  write("s.dat", text);
  struct Case {
    const char* typed;
    LoadOutcome outcome;
    int stored;
  };
  for (const Case& c : {Case{"5\n", LoadOutcome::Refused, 0}, Case{"7\n", LoadOutcome::Refused, 0},
                        Case{"8\n", LoadOutcome::Part, 1}, Case{"\n", LoadOutcome::Whole, 6}}) {
    SCOPED_TRACE(c.typed);
    reset_stores();
    ScriptConsole script(c.typed);
    ReadOutcome r = get_data("s.dat");
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(DYADSTOR.NDYADS, c.stored);
    const std::string n = std::string(c.typed).substr(0, 1);
    const std::string said = " The first " + n + " records of s.dat are self-pair records only; it is not loaded: "
                             "load it again and type a larger count, or <CR> to read every record.";
    EXPECT_EQ(has_line(script.log_lines(), said), c.outcome == LoadOutcome::Refused) << script.log_text();
    EXPECT_FALSE(has_line(script.log_lines(), " The data file s.dat holds self-pair records only; it is not loaded."));
  }
}

TEST_F(DataFile, AskingForFewerRecordsReadsThatManyAndSaysWhenMoreFollow) {
  // Three lines asked for: the self-pair line counts among them.
  write("diag.dat", "$NVAR:  1\n1 1 1 7\n1 1 2 1\n1 2 1 2\n1 2 2 8\n");
  {
    ScriptConsole script("3\n");
    ReadOutcome r = get_data("diag.dat");
    EXPECT_EQ(r.outcome, LoadOutcome::Part);
    EXPECT_FALSE(has_line(script.log_lines(), GROUP_RANGE));  // stopped by the count, not at a group
    EXPECT_EQ(r.lines, 3);
    EXPECT_EQ(DYADSTOR.NDYADS, 2);
    EXPECT_TRUE(has_line(script.log_lines(), " Stopped after     3 records as asked; the data file holds more."));
  }
  // All four lines: nothing follows, and the status is left as it was.
  reset_stores();
  ScriptConsole script("4\n");
  ReadOutcome r = get_data("diag.dat");
  EXPECT_EQ(r.outcome, LoadOutcome::Whole);
  EXPECT_EQ(r.lines, 4);
  EXPECT_EQ(DYADSTOR.NDYADS, 2);
  EXPECT_EQ(script.screen_lines().back(), " ");  // the empty line that ends the reading
}

TEST_F(DataFile, ProgressMarksEveryTwentyFiveRecords) {
  std::string text = "$NVAR:  1\n";
  for (int k = 1; k <= 60; ++k) text += "1 1 " + std::to_string(k + 1) + " 0\n";
  write("long.dat", text);
  ScriptConsole script("\n");
  get_data("long.dat");
  // Marks after records 2, 27 and 52, after the open prompt of the answer.
  EXPECT_EQ(script.screen_lines().back(), " ? /\\/");
}

TEST_F(DataFile, TheKnownFileOffersItsCounts) {
  write("study.dat", NAMED_FILE);
  DYADSTOR.NDYADS = 12;
  {
    ScriptConsole script("\n");
    ReadOutcome r = get_data("study.dat", /*known=*/true);
    EXPECT_EQ(r.outcome, LoadOutcome::Whole);  // Enter reads the whole file, the 12 lines offered
    EXPECT_EQ(r.outcome, LoadOutcome::Whole);
    EXPECT_EQ(DATASET.OUTSHORT, "study");
    const std::string offer = " Press <CR> to read in    12 cases; otherwise enter a different number";
    EXPECT_EQ(script.screen_lines()[0], offer);
    EXPECT_EQ(script.log_lines()[0], offer);
  }
  // A name without an extension gives error 187, which does not fail the load.
  write("study", NAMED_FILE);
  reset_stores();
  DATASET.OUTSHORT = "before";
  DYADSTOR.NDYADS = 12;
  ScriptConsole script("\n");
  ReadOutcome r = get_data("study", /*known=*/true);
  EXPECT_EQ(r.outcome, LoadOutcome::Whole);
  EXPECT_EQ(DYADSTOR.NDYADS, 12);
  EXPECT_EQ(DATASET.OUTSHORT, "before");
  EXPECT_EQ(script.log_lines()[1].substr(0, 24), " ERROR #187: Unable to f");
}

TEST_F(DataFile, AKnownFileThatGrewIsSaidSoOnlyWhenEnterReadItWhole) {
  // 3 records kept of study.dat, which holds 12 now: Enter reads it whole and
  // says so; a count typed is the count asked for, read whole or not, and no
  // kept count is compared with it.
  write("study.dat", NAMED_FILE);
  const std::string grew = " study.dat holds 12 records now, where KEBO.STS kept 3: the whole file is read.";
  struct Case {
    const char* typed;
    LoadOutcome outcome;
    bool said;
  };
  for (const Case& c : {Case{"\n", LoadOutcome::Whole, true}, Case{"20\n", LoadOutcome::Whole, false},
                        Case{"12\n", LoadOutcome::Whole, false}, Case{"3\n", LoadOutcome::Part, false}}) {
    SCOPED_TRACE(c.typed);
    reset_stores();
    DYADSTOR.NDYADS = 3;
    ScriptConsole script(c.typed);
    ReadOutcome r = get_data("study.dat", /*known=*/true);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(has_line(script.log_lines(), grew), c.said) << script.log_text();
    EXPECT_EQ(has_line(script.screen_lines(), grew), c.said) << script.screen_text();
  }
}

TEST_F(DataFile, TheKnownFileWithoutAKnownCountOffersNoNumber) {
  // No count kept of the file (a file longer than the reader keeps, the
  // load of another file): Enter reads the whole file, and no count is
  // offered that the file does not hold.
  write("study.dat", NAMED_FILE);
  DYADSTOR.NDYADS = 0;
  ScriptConsole script("\n");
  ReadOutcome r = get_data("study.dat", /*known=*/true);
  EXPECT_EQ(r.outcome, LoadOutcome::Whole);
  EXPECT_EQ(r.lines, 12);
  const std::string offer = " Press <CR> to read in every case; otherwise enter a number";
  EXPECT_EQ(script.screen_lines()[0], offer);
  EXPECT_EQ(script.log_lines()[0], offer);
}

TEST_F(DataFile, TheKnownFileWithoutCountLineOffersItsVariables) {
  write("plain.dat", FOUR_RECORDS);
  DYADSTOR.NDYADS = 12;
  DYADSTOR.NVARS = 2;
  ScriptConsole script("\n\n");
  ReadOutcome r = get_data("plain.dat", /*known=*/true);
  EXPECT_EQ(r.outcome, LoadOutcome::Whole);
  EXPECT_EQ(DYADSTOR.NVARS, 2);
  EXPECT_EQ(DYADSTOR.NDYADS, 12);
  EXPECT_TRUE(
      has_line(script.log_lines(), " Press <CR> to read in     2 variables; otherwise enter a different number"));
}

TEST_F(DataFile, TooManyCasesAskedForAreCutToTheCapacity) {
  // More lines than 15000 records and a self-pair line for each of 10000
  // identifiers can hold.
  write("study.dat", NAMED_FILE);
  ScriptConsole script("25001\n\n");
  ReadOutcome r = get_data("study.dat");
  EXPECT_EQ(r.outcome, LoadOutcome::Whole);
  EXPECT_EQ(DYADSTOR.NDYADS, 12);
  std::vector<std::string> screen = script.screen_lines();
  EXPECT_EQ(screen[1], " ?  Too many for this version, which can only read 15000 cases.");
  EXPECT_EQ(screen[2], " Press <CR> to read in only that many cases; or cntl-c");
}

TEST_F(DataFile, AnUnreadableCountLineRefusesTheFile) {
  write("count.dat", std::string("$NVAR: xy\nGroup Ego Alter like trust\n") + FOUR_RECORDS);
  DYADSTOR.NVARS = 2;
  ScriptConsole script("\n");
  ReadOutcome r = get_data("count.dat");
  EXPECT_EQ(r.outcome, LoadOutcome::Refused);  // said before anything is asked
  EXPECT_EQ(DYADSTOR.NDYADS, 0);
  EXPECT_EQ(script.log_lines()[0].substr(0, 24), " ERROR #184: Unable to r");
  EXPECT_EQ(script.log_lines().back(), " The data file count.dat is not loaded: correct line 1 and load it again.");
}

TEST_F(DataFile, SelfPairRecordsDoNotCountAgainstTheStoresRecords) {
  // A store of 4 records: a file of 4 dyads and 3 self-pair lines is read
  // whole; a fifth dyad stops the load, which then holds part of its file.
  const std::string pairs = "1 1 1 7\n1 1 2 1\n1 2 1 2\n1 2 2 8\n1 1 3 3\n1 3 1 4\n1 3 3 9\n";
  write("full.dat", "$NVAR:  1\n" + pairs);
  {
    ScriptConsole script("\n");
    ReadOutcome r = get_data("full.dat", false, /*maxrec=*/4);
    EXPECT_EQ(r.outcome, LoadOutcome::Whole);
    EXPECT_EQ(r.lines, 7);
    EXPECT_EQ(DYADSTOR.NDYADS, 4);
    EXPECT_EQ(DATASET.DIAGS(3, 1), 9.0);  // the self-pair line after the last place
    EXPECT_FALSE(has_line(script.log_lines(), " Too many for this version, which can only read     4 cases."));
  }
  reset_stores();
  write("over.dat", "$NVAR:  1\n" + pairs + "1 4 5 6\n1 5 4 7\n");
  ScriptConsole script("\n");
  ReadOutcome r = get_data("over.dat", false, /*maxrec=*/4);
  EXPECT_EQ(r.outcome, LoadOutcome::Part);
  EXPECT_FALSE(has_line(script.log_lines(), GROUP_RANGE));  // stopped by the store, not at a group
  EXPECT_EQ(r.lines, 7);  // the lines taken: the fifth dyad is not
  EXPECT_EQ(DYADSTOR.NDYADS, 4);
  EXPECT_EQ(DYADSTOR.VARS(1, 4), 4.0);
  EXPECT_EQ(DYADSTOR.EGO[5], 4);  // where reading stopped
  EXPECT_EQ(DYADSTOR.ALTER[5], 5);
  EXPECT_TRUE(has_line(script.log_lines(), " Too many for this version, which can only read     4 cases."));
}

TEST_F(DataFile, TheStoresLimitIsSaidOnceWhenTheCountTypedAlreadyPassedIt) {
  // A store of 4 records and a count typed above what it can take: the
  // limit is said at the question and the reading stops at the fifth dyad
  // without saying it again.
  write("over.dat", "$NVAR:  1\n1 1 2 1\n1 2 1 2\n1 1 3 3\n1 3 1 4\n1 2 3 5\n1 3 2 6\n");
  ScriptConsole script("20000\n\n");
  ReadOutcome r = get_data("over.dat", false, /*maxrec=*/4);
  EXPECT_EQ(r.outcome, LoadOutcome::Part);
  EXPECT_EQ(DYADSTOR.NDYADS, 4);
  const std::string limit = " Too many for this version, which can only read     4 cases.";
  int said = 0;
  for (const std::string& l : script.log_lines()) said += l == limit;
  EXPECT_EQ(said, 1) << script.log_text();
  said = 0;
  for (const std::string& l : script.screen_lines()) said += l.find(limit.substr(1)) != std::string::npos;
  EXPECT_EQ(said, 1) << script.screen_text();
}

TEST_F(DataFile, ReadingAFileClearsTheSelfPairValuesOfEarlierOnes) {
  // Values from an earlier file (or a settings file's flag) are not this file's.
  DATASET.DIAGPRESERVED = true;
  DATASET.DIAGS(5, 1) = 42.0;
  DATASET.DIAGREAD[5] = true;
  write("plain.dat", std::string("$NVAR:  2\n") + FOUR_RECORDS);
  {
    ScriptConsole script("\n");
    get_data("plain.dat");
  }
  EXPECT_FALSE(DATASET.DIAGPRESERVED);
  EXPECT_EQ(DATASET.DIAGS(5, 1), DATAOPTS.MISSVAL);  // a person without a self record has the missing code
  EXPECT_FALSE(DATASET.DIAGREAD[5]);
  EXPECT_TRUE(DATASET.LOADED.SELFRECS.empty());
  // Only the self-pair records the file holds are marked as read.
  write("some.dat", std::string("$NVAR:  2\n1 2 2 20 21\n") + FOUR_RECORDS);
  ScriptConsole script("\n");
  get_data("some.dat");
  EXPECT_TRUE(DATASET.DIAGPRESERVED);
  EXPECT_TRUE(DATASET.DIAGREAD[2]);
  EXPECT_FALSE(DATASET.DIAGREAD[1]);
  EXPECT_EQ(DATASET.DIAGS(2, 2), 21.0);
  ASSERT_EQ(DATASET.LOADED.SELFRECS.size(), 1u);
  EXPECT_EQ(DATASET.LOADED.SELFRECS[0].REC, (FileRecord{1, 2, 2, 2}));  // its group, person and line
}

TEST_F(DataFile, ALineLongerThan2500CharactersRefusesTheFile) {
  const std::string longest = "1 1 2 5" + std::string(2500 - 7, ' ');  // 2500 characters: read
  const std::string too_long = "1 2 1 6" + std::string(2501 - 7, ' ');
  struct Case {
    std::string text;
    int line;  // the line refused
  };
  const Case cases[] = {
      {"$NVAR:  1\n" + longest + "\n" + too_long + "\n1 3 1 7\n", 3},
      {"$NVAR:  1\nGroup Ego Alter " + std::string(2500, 'x') + "\n1 1 2 5\n", 2},
      {"$NVAR:  1\n" + longest + "\r\n" + longest + "\r\n" + too_long, 4},  // no line end at all
      {"$NVAR:  1\r" + longest + "\r" + too_long + "\r", 3},                 // CR alone ends a line
  };
  for (const Case& c : cases) {
    const std::string told =
        " Line " + std::to_string(c.line) + " of the data file is longer than 2500 characters; it cannot be read.";
    SCOPED_TRACE(told);
    reset_stores();
    write("long.dat", c.text);
    ScriptConsole script("");
    ReadOutcome r = get_data("long.dat");
    EXPECT_EQ(r.outcome, LoadOutcome::Refused);
    EXPECT_EQ(DYADSTOR.NDYADS, 0);
    EXPECT_EQ(script.log_lines(),
              (std::vector<std::string>{told, " The data file long.dat is not loaded: correct line " +
                                                  std::to_string(c.line) + " and load it again."}));
    EXPECT_NE(script.screen_text().find(told.substr(1) + "\n"), std::string::npos);
  }
  // A device without line ends is not read at all: it is no regular file.
  if (std::filesystem::exists("/dev/zero")) {
    reset_stores();
    ScriptConsole script("\n2\n");
    ReadOutcome r = get_data("/dev/zero");
    EXPECT_EQ(r.outcome, LoadOutcome::Refused);
    EXPECT_TRUE(has_line(script.log_lines(), " /dev/zero is not a regular file (a device); it is not read."));
  }
}

TEST_F(DataFile, AKnownVariableCountOfZeroIsNotOffered) {
  write("plain.dat", FOUR_RECORDS);
  DYADSTOR.NDYADS = 12;
  DYADSTOR.NVARS = 0;
  ScriptConsole script("\n2\n");
  ReadOutcome r = get_data("plain.dat", /*known=*/true);
  EXPECT_EQ(r.outcome, LoadOutcome::Whole);
  EXPECT_EQ(DYADSTOR.NVARS, 2);
  EXPECT_EQ(DATASET.NVARREAD, 2);
  EXPECT_EQ(script.screen_text().find("0 variables"), std::string::npos);
  EXPECT_TRUE(
      has_line(script.screen_lines(), " ?  Number of variables to read in (not counting ego, alter, or network IDs)?"));
}

}  // namespace
}  // namespace kebo::testing
