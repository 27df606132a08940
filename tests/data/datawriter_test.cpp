#include "data/datawriter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "data/data_testing.h"
#include "platform/console.h"
#include "platform/files/file_lock.h"
#include "platform/files/files.h"
#include "support/after_look.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

struct Rec {
  int group, ego, alter;
  std::vector<double> values;
};

// Fills the store with `records` and the names of its variables.
void fill_store(const std::vector<Rec>& records, const std::vector<std::string>& names) {
  DyadStor& st = DYADSTOR;
  st.NVARS = static_cast<int>(names.size());
  st.NDYADS = static_cast<int>(records.size());
  for (std::size_t d = 1; d <= records.size(); ++d) {
    const Rec& r = records[d - 1];
    st.COMID[d] = r.group;
    st.EGO[d] = r.ego;
    st.ALTER[d] = r.alter;
    for (int v = 1; v <= st.NVARS; ++v) st.VARS(v, static_cast<int>(d)) = r.values[static_cast<std::size_t>(v - 1)];
  }
  for (std::size_t v = 1; v <= names.size(); ++v) {
    DATASET.VARNAME[v] = names[v - 1];
    DATASET.BIG_VARNAME[v] = names[v - 1];
  }
}

std::string written(bool havenames, bool diagout, int* lines = nullptr) {
  std::ostringstream out;
  int n = write_data_file(out, havenames, DATASET.VARNAME.data(), diagout);
  if (lines) *lines = n;
  return out.str();
}

// The data set's self records as a file holds them (on lines 101, 102, ...):
// group, person and the values of variables 1, 2, ...; with IMPORTED, as an
// import makes them (no line).
struct Self {
  int group, person;
  std::vector<double> values;
};
void set_self_records(const std::vector<Self>& selfs, bool imported = false) {
  std::vector<FileRecord> recs;
  std::vector<std::vector<double>> values;
  for (const Self& s : selfs) {
    recs.push_back({s.group, s.person, s.person, imported ? 0 : 101 + static_cast<int>(recs.size())});
    values.push_back(s.values);
  }
  const int nvars = selfs.empty() ? 0 : static_cast<int>(selfs.front().values.size());
  place_self_records(recs, values, nvars, MAXVARS, DATAOPTS.MISSVAL,
                     MatrixView<double>(DATASET.diags.data(), MAXID, MAXID, MAXVARS), DATASET.DIAGREAD.data(),
                     DATASET.LOADED.SELFRECS, DATASET.LOADED.SPARE);
}

class DataWriter : public DataFolder {
 protected:
  // SAVE of a small store over "here.dat" (its text "as read", beside an
  // older backup when OLDER, and a file "secret") in an emptied folder, with
  // STEP called after each step of the write.
  static bool save_meddled(bool older, void (*step)(WriteStep, int, const char*)) {
    for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(e.path());
    reset_stores();
    fill_store({{1, 1, 2, {3.0}}, {1, 2, 1, {4.0}}}, {"x"});
    write("secret", "secret\n");
    write("here.dat", "as read\n");
    if (older) write("here.BAK", "older\n");
    DATASET.DATANAME = "here.dat";
    DATASET.ONDISKID = file_identity(resolve_name("here.dat"));
    DATASET.DATACHANGED = true;
    FileCalls calls{};
    calls.after_step = step;
    set_file_calls(calls);
    const bool saved = save_data_set(false);
    set_file_calls(FileCalls{});
    return saved;
  }
};

TEST_F(DataWriter, ValueFieldsAreFifteenColumnsThatReadBack) {
  struct Case {
    double v;
    const char* field;  // worked out by hand from the F15.7 and exponent layouts
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {1.5, "      1.5000000"},
      {-99.0, "    -99.0000000"},
      {999999.9999999, " 999999.9999999"},  // 14 characters: still fixed
      {-99999.9999999, " -99999.9999999"},
      {1e6, " 1.00000000E+06"},  // F15.7 would fill all 15 columns
      {-1e5, " -1.0000000E+05"},
      {1e12, " 1.00000000E+12"},  // F15.7 would not fit at all
      {1.23456789012e20, " 1.23456789E+20"},
      {1e100, " 1.0000000E+100"},
      {nan, "    -99.0000000"},  // not finite: the missing code
      {-inf, "    -99.0000000"},
      // Negative values that round to zero at seven decimals: no sign, as 0.
      {-1e-9, "      0.0000000"},
      {-15e-183, "      0.0000000"},
      {-4.9999e-8, "      0.0000000"},
      {-0.0, "      0.0000000"},
      {-5.1e-8, "     -0.0000001"},  // rounds away from zero: keeps its sign
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(data_value_field(c.v, -99.0), c.field);
  }
}

TEST_F(DataWriter, CountNamesAndRecordLinesInTheirColumns) {
  fill_store({{3, 5, 7, {1.0, 0.5}}, {3, 7, 5, {-99.0, 12.25}}}, {"like", "trust"});
  int lines = 0;
  EXPECT_EQ(written(/*havenames=*/true, false, &lines),
            "$NVAR:  2\n"
            "Group    Ego      Alter    like     trust     \n"
            " 3     5     7       1.0000000      0.5000000 \n"
            " 3     7     5     -99.0000000     12.2500000 \n");
  EXPECT_EQ(lines, 2);
  // Without names from a file: no names line.
  EXPECT_EQ(written(false, false),
            "$NVAR:  2\n"
            " 3     5     7       1.0000000      0.5000000 \n"
            " 3     7     5     -99.0000000     12.2500000 \n");
}

TEST_F(DataWriter, SelfPairRecordsStandWhereTheirPairWould) {
  // A complete group of 3 (identifiers 1..3): n*n = 9 lines.
  fill_store({{1, 1, 2, {12}},
              {1, 1, 3, {13}},
              {1, 2, 1, {21}},
              {1, 2, 3, {23}},
              {1, 3, 1, {31}},
              {1, 3, 2, {32}},
              {2, 4, 5, {45}},
              {2, 5, 4, {54}}},
             {"x"});
  set_self_records({{1, 3, {300}}, {1, 1, {100}}, {2, 4, {400}}, {1, 2, {200}}, {2, 5, {500}}});
  int lines = 0;
  std::string text = written(false, /*diagout=*/false, &lines);
  EXPECT_EQ(lines, 13);  // 9 for the first group, 4 for the second
  std::vector<std::string> expected = {"$NVAR:  1",
                                       " 1     1     1     100.0000000 ",
                                       " 1     1     2      12.0000000 ",
                                       " 1     1     3      13.0000000 ",
                                       " 1     2     1      21.0000000 ",
                                       " 1     2     2     200.0000000 ",
                                       " 1     2     3      23.0000000 ",
                                       " 1     3     1      31.0000000 ",
                                       " 1     3     2      32.0000000 ",
                                       " 1     3     3     300.0000000 ",
                                       " 2     4     4     400.0000000 ",
                                       " 2     4     5      45.0000000 ",
                                       " 2     5     4      54.0000000 ",
                                       " 2     5     5     500.0000000 "};
  EXPECT_EQ(ScriptConsole::split_lines(text), expected);
  // "Add diagonals to file?" adds nothing where every person has one.
  EXPECT_EQ(written(false, /*diagout=*/true), text);
  // Without self records it adds one of missing values for each person.
  set_self_records({});
  text = written(false, true, &lines);
  EXPECT_EQ(lines, 13);
  EXPECT_EQ(ScriptConsole::split_lines(text)[1], " 1     1     1     -99.0000000 ");
  EXPECT_EQ(ScriptConsole::split_lines(text)[13], " 2     5     5     -99.0000000 ");
  // Without it, none.
  EXPECT_EQ(ScriptConsole::split_lines(written(false, false)).size(), 9u);
  // A person's self record held twice, and one of a person no record of the
  // group holds (a group left out): each written once, as the file has it,
  // person 2's where its own pair stands, person 9's after the group.
  // One under a number that holds no pair follows the last record.
  set_self_records({{1, 1, {100}}, {7, 70, {700}}, {1, 2, {200}}, {1, 3, {300}}, {1, 2, {201}}, {1, 9, {900}}});
  std::vector<std::string> twice = ScriptConsole::split_lines(written(false, false));
  ASSERT_EQ(twice.size(), 15u);
  EXPECT_EQ(twice[14], " 7    70    70     700.0000000 ");
  EXPECT_EQ(twice[5], " 1     2     2     200.0000000 ");
  EXPECT_EQ(twice[6], " 1     2     2     201.0000000 ");
  EXPECT_EQ(twice[10], " 1     3     3     300.0000000 ");
  EXPECT_EQ(twice[11], " 1     9     9     900.0000000 ");
  // Self values an import kept are written under it alone.
  set_self_records({{1, 1, {100}}, {1, 2, {200}}, {1, 3, {300}}, {2, 4, {400}}, {2, 5, {500}}}, /*imported=*/true);
  EXPECT_EQ(ScriptConsole::split_lines(written(false, false)).size(), 9u);
  EXPECT_EQ(ScriptConsole::split_lines(written(false, true)), expected);
}

TEST_F(DataWriter, AWrittenFileReadsBackAsTheSameStore) {
  const std::vector<Rec> records = {
      {1, 1, 2, {999999.9999999, 0.1}},
      {1, 2, 1, {1e6, -0.0000001}},
      {7, 10, 20, {-1e5, 1e12}},
      {7, 20, 10, {-99.0, 123.4567891}},
      {99, 9999, 10000, {-99999.9999999, 2.5e-3}},
  };
  fill_store(records, {"first", "second"});
  DATASET.HAVENAMES = true;
  write("round.dat", "the file before\n");
  SaveResult saved;
  {
    ScriptConsole script;
    saved = SAVEFILE(true, "round.dat", DATASET.VARNAME.data(), false);
  }
  ASSERT_FALSE(saved.IERR);
  EXPECT_EQ(saved.NLINES, 5);
  reset_stores();
  ScriptConsole script("\n");  // the count line spares the variables question
  ReadOutcome r = get_data("round.dat");
  EXPECT_EQ(r.outcome, LoadOutcome::Whole);
  ASSERT_EQ(DYADSTOR.NDYADS, 5);
  ASSERT_EQ(DYADSTOR.NVARS, 2);
  EXPECT_EQ(DATASET.BIG_VARNAME[1], "first");
  EXPECT_EQ(DATASET.BIG_VARNAME[2], "second");
  for (int d = 1; d <= 5; ++d) {
    SCOPED_TRACE(d);
    const Rec& rec = records[static_cast<std::size_t>(d - 1)];
    EXPECT_EQ(DYADSTOR.COMID[static_cast<std::size_t>(d)], rec.group);
    EXPECT_EQ(DYADSTOR.EGO[static_cast<std::size_t>(d)], rec.ego);
    EXPECT_EQ(DYADSTOR.ALTER[static_cast<std::size_t>(d)], rec.alter);
    for (int v = 1; v <= 2; ++v) EXPECT_EQ(DYADSTOR.VARS(v, d), rec.values[static_cast<std::size_t>(v - 1)]);
  }
}

TEST_F(DataWriter, GroupHundredIsWrittenInItsOwnWidth) {
  // No file brings a group 100 into the store (group numbers run 1 to 99),
  // but the writer never cuts a number: one past its two columns takes its
  // own width, and reading it back refuses it rather than take another group.
  fill_store({{100, 1, 2, {3.0}}, {100, 2, 1, {4.0}}}, {"Var001"});
  std::string text = written(false, false);
  EXPECT_EQ(ScriptConsole::split_lines(text)[1], "100     1     2       3.0000000 ");
  write("hundred.dat", text);
  reset_stores();
  ScriptConsole script("\n");
  ReadOutcome r = get_data("hundred.dat");
  EXPECT_EQ(r.outcome, LoadOutcome::Refused);
  EXPECT_EQ(DYADSTOR.NDYADS, 0);
}

TEST_F(DataWriter, SaveKeepsTheOldVersionAndUsesTheFullName) {
  fill_store({{1, 1, 2, {3.0}}, {1, 2, 1, {4.0}}}, {"x"});
  const std::string name = "a_long_folder_name_for_the_study_data_set_of_2009.dat";  // 53 characters
  write(name, "old\tversion\n");
  ScriptConsole script;
  EXPECT_FALSE(SAVEFILE(false, name, DATASET.VARNAME.data(), false).IERR);
  EXPECT_EQ(read("a_long_folder_name_for_the_study_data_set_of_2009.BAK"), "old\tversion\n");
  EXPECT_EQ(read(name), "$NVAR:  1\n 1     1     2       3.0000000 \n 1     2     1       4.0000000 \n");
  // The success line, on the screen and in the log, with the file and its backup.
  const std::vector<std::string> saved = {
      " Changed file saved to a_long_folder_name_for_the_study_data_set_of_2009.dat; old given .bak extension: "
      "a_long_folder_name_for_the_study_data_set_of_2009.BAK."};
  EXPECT_EQ(script.screen_lines(), saved);
  EXPECT_EQ(script.log_lines(), saved);
}

TEST_F(DataWriter, AFailedBackupStopsTheSave) {
  fill_store({{1, 1, 2, {3.0}}, {1, 2, 1, {4.0}}}, {"x"});
  // An empty name, a file whose backup cannot be written (a folder holds its
  // name), and names that are no regular file: a FIFO and a link to nothing.
  write("held.dat", "old\n");
  std::filesystem::create_directory("held.BAK");
  ASSERT_EQ(mkfifo("pipe.dat", 0600), 0);
  std::filesystem::create_symlink("nowhere/study.dat", "gone.dat");
  const std::string not_a_file = " is not a regular file, nor a link to one; it is as it was.";
  const std::pair<const char*, std::string> cases[] = {
      {"", ""},
      {"held.dat",
       " Not saved: held.BAK, the name of held.dat's backup, is not a regular file (a folder); held.dat and held.BAK "
       "are as they were."},
      {"pipe.dat", " Not saved: pipe.dat" + not_a_file},
      {"gone.dat", " Not saved: gone.dat" + not_a_file},
  };
  for (const auto& [name, said] : cases) {
    SCOPED_TRACE(name);
    ScriptConsole script;
    const SaveResult saved = SAVEFILE(false, name, DATASET.VARNAME.data(), false);
    EXPECT_TRUE(saved.IERR);
    EXPECT_EQ(saved.NLINES, 0);
    EXPECT_EQ(read("held.dat"), "old\n");  // nothing written without a backup
    EXPECT_EQ(script.screen_lines()[0].substr(0, 51), " ERROR #181: Unable to save file; it may be in use.");
    if (!said.empty()) {
      EXPECT_EQ(script.log_lines().at(1), said);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 4);
  }
  EXPECT_TRUE(std::filesystem::is_fifo("pipe.dat"));
  EXPECT_TRUE(std::filesystem::is_symlink("gone.dat"));
}

// Fails the rename that gives the new file the data file's name, the last
// one of a save; every other rename is made.
int fail_rename_to_data(const char* from, const char* to) {
  if (std::string(to) == "study.dat") {
    errno = EIO;
    return -1;
  }
  return std::rename(from, to);
}

TEST_F(DataWriter, WhenOnlyTheLastRenameFailsTheSaveSaysTheBackupIsACopy) {
  fill_store({{1, 1, 2, {3.0}}, {1, 2, 1, {4.0}}}, {"x"});
  write("study.dat", "the user's data\n");
  write("study.BAK", "an older version\n");
  ScriptConsole script;
  set_renamer(fail_rename_to_data);
  const SaveResult saved = SAVEFILE(false, "study.dat", DATASET.VARNAME.data(), false);
  set_renamer(nullptr);
  EXPECT_TRUE(saved.IERR);
  EXPECT_EQ(saved.NLINES, 0);
  EXPECT_EQ(read("study.dat"), "the user's data\n");
  EXPECT_EQ(read("study.BAK"), "an older version\n");  // the older version is given its name back
  EXPECT_EQ(script.log_lines(),
            (std::vector<std::string>{numbered(" ERROR #181: Unable to save file; it may be in use."),
                                      " Not saved: study.dat and study.BAK are as they were."}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 2);
}

TEST_F(DataWriter, ANewFileIsWrittenWithoutABackup) {
  // The first save of imported data: the file does not exist yet.
  fill_store({{1, 1, 2, {3.0}}, {1, 2, 1, {4.0}}}, {"x"});
  ScriptConsole script;
  const SaveResult saved = SAVEFILE(false, "new.dat", DATASET.VARNAME.data(), false);
  EXPECT_FALSE(saved.IERR);
  EXPECT_EQ(saved.NLINES, 2);
  EXPECT_EQ(read("new.dat"), "$NVAR:  1\n 1     1     2       3.0000000 \n 1     2     1       4.0000000 \n");
  EXPECT_FALSE(std::filesystem::exists("new.BAK"));
  EXPECT_EQ(script.screen_lines(), (std::vector<std::string>{" New data file saved to new.dat."}));
  EXPECT_EQ(script.log_lines(), (std::vector<std::string>{" New data file saved to new.dat."}));
}

TEST_F(DataWriter, SavingTheDataSetMarksItSavedOnlyOnSuccess) {
  fill_store({{1, 1, 2, {3.0}}, {1, 2, 1, {4.0}}}, {"x"});
  DATASET.DATACHANGED = true;
  DATASET.NVARREAD = 5;
  DATASET.NRECREAD = 9;
  DATASET.DATANAME = "";
  {
    ScriptConsole script;
    EXPECT_FALSE(save_data_set(false));
  }
  EXPECT_TRUE(DATASET.DATACHANGED);
  EXPECT_EQ(DATASET.NVARREAD, 5);
  EXPECT_EQ(DATASET.NRECREAD, 9);
  write("here.dat", "old\n");
  DATASET.DATANAME = "here.dat";
  {
    ScriptConsole script;
    EXPECT_TRUE(save_data_set(true));
  }
  EXPECT_FALSE(DATASET.DATACHANGED);
  EXPECT_EQ(DATASET.NVARREAD, 1);
  EXPECT_EQ(DATASET.NRECREAD, 4);  // two records and two self-pair lines
}

// Another program's save of the file: a new file under the name.
void saved_by_another(const std::string& name, const std::string& text) {
  const std::string other = name + ".other";
  std::ofstream(other) << text;
  std::filesystem::rename(other, name);
}

TEST_F(DataWriter, AFileChangedOnDiskSinceItWasReadIsSaidAndItsTextIsTheBackup) {
  fill_store({{1, 1, 2, {3.0}}, {1, 2, 1, {4.0}}}, {"x"});
  const std::string saved = " Changed file saved to here.dat; old given .bak extension: here.BAK.";
  const std::string changed =
      " here.dat had been changed on disk since this run read it; that version is now here.BAK.";
  write("here.dat", "as read\n");
  DATASET.DATANAME = "here.dat";
  DATASET.ONDISKID = file_identity(resolve_name("here.dat"));  // as the load takes it
  {
    // Not changed since: the save says nothing more.
    ScriptConsole script;
    EXPECT_TRUE(save_data_set(false));
    EXPECT_EQ(script.log_lines(), std::vector<std::string>{saved});
  }
  // Another program saves it meanwhile, replacing it or writing it in place.
  // Its version becomes the backup; the next save of this run, which would
  // put the run's own text in the backup's place, keeps that version first
  // under a name of its own, so that no save rotates it out of every name.
  std::vector<std::string> theirs_kept;
  for (const bool in_place : {false, true}) {
    SCOPED_TRACE(in_place);
    if (in_place) {
      std::ofstream("here.dat", std::ios::app) << "one more line of theirs\n";
    } else {
      saved_by_another("here.dat", "theirs\n");
    }
    const std::string theirs = read("here.dat");
    ScriptConsole script;
    EXPECT_TRUE(save_data_set(false));
    std::vector<std::string> said = {saved, changed};
    const std::vector<std::string> kept = kept_texts("here.BAK");
    ASSERT_EQ(kept.size(), theirs_kept.size() + (in_place ? 1 : 0));
    if (in_place) {
      said.insert(said.begin(), " here.BAK held another program's version of here.dat; it is kept as " +
                                    kept.back() + ".");
      EXPECT_EQ(read(kept.back()), "theirs\n");
    }
    theirs_kept = kept;
    EXPECT_EQ(script.log_lines(), said);
    EXPECT_EQ(read("here.BAK"), theirs);
  }
  // Saved by this run since: the other version in the backup is kept once
  // more, and nothing else is said.
  const std::string theirs = read("here.BAK");
  ScriptConsole script;
  EXPECT_TRUE(save_data_set(false));
  const std::vector<std::string> kept = kept_texts("here.BAK");
  ASSERT_EQ(kept.size(), 2u);
  const std::string newest = kept[0] == theirs_kept[0] ? kept[1] : kept[0];
  EXPECT_EQ(read(newest), theirs);
  EXPECT_EQ(script.log_lines(),
            (std::vector<std::string>{
                " here.BAK held another program's version of here.dat; it is kept as " + newest + ".", saved}));
  // The backup is now this run's own text: a save after that keeps nothing.
  ScriptConsole again;
  EXPECT_TRUE(save_data_set(false));
  EXPECT_EQ(again.log_lines(), std::vector<std::string>{saved});
  EXPECT_EQ(kept_texts("here.BAK").size(), 2u);
}

TEST_F(DataWriter, ASaveOfAReadThatKeptNoIdentityReplacesNothingAtTheName) {
  // The data set was read under the name, but which file it was is not
  // known: whatever is at the name now (here another's file) stays, no
  // backup is made, the text is kept beside it and the lines say so; the
  // data stay unsaved.
  fill_store({{1, 1, 2, {3.0}}, {1, 2, 1, {4.0}}}, {"x"});
  write("here.dat", "theirs\n");
  DATASET.DATANAME = "here.dat";
  DATASET.ONDISKID = FileIdentity{};
  DATASET.ONDISKID.name = "here.dat";  // as the load keeps a read without identity
  DATASET.DATACHANGED = true;
  ScriptConsole script;
  EXPECT_FALSE(save_data_set(false));
  EXPECT_EQ(read("here.dat"), "theirs\n");
  EXPECT_FALSE(std::filesystem::exists("here.BAK"));
  const std::vector<std::string> kept = kept_texts("here.dat");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_TRUE(read(kept[0]).starts_with("$NVAR:  1\n"));
  const std::vector<std::string> log = script.log_lines();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].substr(0, 51), " ERROR #181: Unable to save file; it may be in use.");
  EXPECT_EQ(log[1], " Not saved: here.dat is as it was: this run did not keep which file it read under that name, so "
                    "what the name holds now is not replaced, and the new text is in " +
                        kept[0] + ".");
  EXPECT_TRUE(DATASET.DATACHANGED);
}

TEST_F(DataWriter, ANameJudgedFreeForANewFileReplacesNothingPutThereSince) {
  // IMPORT's output name was judged free at its question: at SAVE a file
  // put there since (another program's, or a folder) stays as it is, the
  // text is kept beside it, and the lines say so; with nothing there the
  // file is made as a new one.
  for (const char* meanwhile : {"a file", "a folder", "nothing"}) {
    SCOPED_TRACE(meanwhile);
    for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(e.path());
    reset_stores();
    fill_store({{1, 1, 2, {3.0}}, {1, 2, 1, {4.0}}}, {"x"});
    DATASET.DATANAME = "new.dat";
    DATASET.ONDISKID = FileIdentity{};
    DATASET.ONDISKID.none = true;
    DATASET.ONDISKID.name = "new.dat";  // as IMPORT leaves its output name
    DATASET.DATACHANGED = true;
    if (std::string(meanwhile) == "a file") write("new.dat", "theirs\n");
    if (std::string(meanwhile) == "a folder") std::filesystem::create_directory("new.dat");
    ScriptConsole script;
    const bool saved = save_data_set(false);
    const std::vector<std::string> log = script.log_lines();
    EXPECT_FALSE(std::filesystem::exists("new.BAK"));
    if (std::string(meanwhile) == "nothing") {
      EXPECT_TRUE(saved);
      EXPECT_EQ(log, (std::vector<std::string>{" New data file saved to new.dat."}));
      EXPECT_TRUE(read("new.dat").starts_with("$NVAR:  1\n"));
      continue;
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(DATASET.DATACHANGED);
    ASSERT_EQ(log.size(), 2u) << ::testing::PrintToString(log);
    EXPECT_EQ(log[0].substr(0, 51), " ERROR #181: Unable to save file; it may be in use.");
    if (std::string(meanwhile) == "a folder") {
      EXPECT_TRUE(std::filesystem::is_directory("new.dat"));
      EXPECT_EQ(log[1], " Not saved: new.dat is not a regular file, nor a link to one; it is as it was.");
      continue;
    }
    EXPECT_EQ(read("new.dat"), "theirs\n");
    const std::vector<std::string> kept = kept_texts("new.dat");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(read(kept[0]).starts_with("$NVAR:  1\n"));
    EXPECT_EQ(log[1], " Not saved: new.dat is as it was: nothing had that name when it was chosen, and another "
                      "program has put a file there since, which this run does not replace; the new text is in " +
                          kept[0] + ".");
  }
}

TEST_F(DataWriter, TheBackupAndWhatTheSaveLeftAreJudgedInTheFolderTheSaveLookedAt) {
  // run/here.BAK holds another program's version (an earlier save of this
  // run made it the backup). Right after the save's look at run/here.dat,
  // run is renamed run-old and a link to elsewhere/ (which holds a here.dat
  // and a here.BAK of its own) put in its place: that version is kept in
  // run-old before the backup replaces it, the text and the backup are
  // run-old's, elsewhere's files keep their bytes, and the file the run
  // takes as saved is the one it wrote.
  fill_store({{1, 1, 2, {3.0}}, {1, 2, 1, {4.0}}}, {"x"});
  std::filesystem::create_directory("run");
  std::filesystem::create_directory("elsewhere");
  write("run/here.dat", "as read\n");
  write("elsewhere/here.dat", "elsewhere's data\n");
  write("elsewhere/here.BAK", "elsewhere's backup\n");
  DATASET.DATANAME = "run/here.dat";
  DATASET.ONDISKID = file_identity(resolve_name("run/here.dat"));
  saved_by_another("run/here.dat", "theirs\n");
  {
    ScriptConsole script;
    ASSERT_TRUE(save_data_set(false));
  }
  ASSERT_EQ(read("run/here.BAK"), "theirs\n");
  const std::string ours = read("run/here.dat");
  testing::change_after_look() = [] {
    std::filesystem::rename("run", "run-old");
    std::filesystem::create_directory_symlink(std::filesystem::absolute("elsewhere"), "run");
  };
  set_after_resolve(testing::after_look_once);
  ScriptConsole script;
  const bool saved = save_data_set(false);
  set_after_resolve(nullptr);
  EXPECT_TRUE(saved);
  const std::vector<std::string> kept = kept_texts("run-old/here.BAK");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(read(kept[0]), "theirs\n");
  // The kept text is named where it is.
  const std::vector<std::string> log = script.log_lines();
  EXPECT_NE(std::find(log.begin(), log.end(),
                      " run/here.BAK held another program's version of run/here.dat; it is kept as " + kept[0] + "."),
            log.end());
  // So are the file saved and its backup: run/ leads elsewhere now.
  EXPECT_EQ(log.back(), " Changed file saved to run-old/here.dat; old given .bak extension: run-old/here.BAK.");
  EXPECT_EQ(read("run-old/here.BAK"), ours);
  EXPECT_EQ(read("elsewhere/here.dat"), "elsewhere's data\n");
  EXPECT_EQ(read("elsewhere/here.BAK"), "elsewhere's backup\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("elsewhere"), std::filesystem::directory_iterator()), 2);
  struct stat written {};
  ASSERT_EQ(stat("run-old/here.dat", &written), 0);
  EXPECT_EQ(DATASET.ONDISKID.ino, written.st_ino);
  EXPECT_EQ(DATASET.ONDISKID.dev, written.st_dev);
}

TEST_F(DataWriter, ASaveWaitsForAnotherRunsSaveSoThatItsBackupHoldsTheOtherText) {
  // Another run holds the data file's lock while it saves: this save waits,
  // and its backup is the other run's text, which it says.
  fill_store({{1, 1, 2, {3.0}}, {1, 2, 1, {4.0}}}, {"x"});
  write("here.dat", "as read\n");
  DATASET.DATANAME = "here.dat";
  DATASET.ONDISKID = file_identity(resolve_name("here.dat"));
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    std::string why;
    FileLock lock = FileLock::take("here.dat", why);
    char c = lock.held() ? 'y' : 'n';
    if (::write(ready[1], &c, 1) != 1) _exit(1);
    usleep(300 * 1000);  // a slow save
    const WholeWrite done =
        write_whole_file("here.dat", [](std::ostream& out) { out << "the other run's\n"; }, "here.BAK");
    _exit(done == WholeWrite::Done ? 0 : 1);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  ScriptConsole script;
  EXPECT_TRUE(save_data_set(false));
  int status = 0;
  ASSERT_EQ(waitpid(other, &status, 0), other);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  close(ready[0]);
  close(ready[1]);
  EXPECT_EQ(read("here.BAK"), "the other run's\n");
  EXPECT_EQ(read("here.dat"), "$NVAR:  1\n 1     1     2       3.0000000 \n 1     2     1       4.0000000 \n");
  EXPECT_EQ(script.log_lines().back(),
            " here.dat had been changed on disk since this run read it; that version is now here.BAK.");
  // The wait was said when it began, with what it waits for.
  EXPECT_EQ(script.log_lines().front(),
            " Another run of KEBO holds the lock of here.dat (here.dat.lock); waiting up to 20 seconds for it.");
  EXPECT_FALSE(std::filesystem::exists("here.dat.lock"));
  // A file of the user's at the lock's name: not taken, and said in one clause.
  write("here.dat.lock", "the user's notes\n");
  ScriptConsole refused;
  EXPECT_FALSE(save_data_set(false));
  EXPECT_EQ(refused.log_lines().back(), " Not saved: here.dat cannot be locked: the lock file here.dat.lock is not one "
                                        "this program made; it is as it was.");
  EXPECT_EQ(read("here.dat.lock"), "the user's notes\n");
}

// The lines of a save that did not succeed, past the error.
std::vector<std::string> after_error(const ScriptConsole& script) {
  std::vector<std::string> lines = script.log_lines();
  if (!lines.empty() && lines.front().find("ERROR #181") != std::string::npos) lines.erase(lines.begin());
  return lines;
}

TEST_F(DataWriter, ANameThatNoLongerLeadsToTheFileReadIsNotWrittenThrough) {
  // The data file as the load read it, then changed by another program
  // between two commands. A name that is now a link where it was a file, or
  // a link that now leads elsewhere, is not written through: the file it
  // leads to stays as it was (text and mode), the save says so, and the text
  // is kept beside the name; so is a link replaced by a file of another
  // program's (the file read is still there, under its own name). A link
  // that still leads to the file read is saved.
  const std::string data = "$NVAR:  1\n 1     1     2       3.0000000 \n 1     2     1       4.0000000 \n";
  struct Case {
    const char* what;
    bool read_linked;                      // here.dat a link to real/here.dat when read
    std::function<void()> change;          // what the other program does
    std::string how;                       // "" when the save goes on
  };
  auto relink = [](const char* to) {
    return [to] {
      std::filesystem::remove("here.dat");
      std::filesystem::create_symlink(to, "here.dat");
    };
  };
  const std::vector<Case> cases = {
      {"a file become a link", false, relink("elsewhere/precious"), "it is now a link to elsewhere/precious"},
      {"a file become a link through another link", false, relink("hop"), "it is now a link to elsewhere/precious"},
      {"a link that now leads elsewhere", true, relink("elsewhere/precious"), "it now leads to elsewhere/precious"},
      {"a link still to the file, which was saved anew", true,
       [] {
         std::ofstream("real/here.new") << "theirs\n";
         std::filesystem::rename("real/here.new", "real/here.dat");
       },
       ""},
      {"a link become a file", true,
       [] {
         std::filesystem::remove("here.dat");
         std::ofstream("here.dat") << "theirs\n";
       },
       "it is no longer the link it was when read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(e.path());
    reset_stores();
    fill_store({{1, 1, 2, {3.0}}, {1, 2, 1, {4.0}}}, {"x"});
    std::filesystem::create_directory("elsewhere");
    std::filesystem::create_directory("real");
    write("elsewhere/precious", "precious\n");
    std::filesystem::permissions("elsewhere/precious", std::filesystem::perms::owner_read |
                                                           std::filesystem::perms::owner_write);
    std::filesystem::create_symlink("elsewhere/precious", "hop");
    if (c.read_linked) {
      write("real/here.dat", "as read\n");
      std::filesystem::create_symlink("real/here.dat", "here.dat");
    } else {
      write("here.dat", "as read\n");
    }
    DATASET.DATANAME = "here.dat";
    DATASET.ONDISKID = file_identity(resolve_name("here.dat"));  // as the load takes it
    DATASET.DATACHANGED = true;
    c.change();
    const bool was_link = std::filesystem::is_symlink("here.dat");
    ScriptConsole script;
    const bool saved = save_data_set(false);
    EXPECT_EQ(read("elsewhere/precious"), "precious\n");
    EXPECT_EQ(std::filesystem::status("elsewhere/precious").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(std::filesystem::is_symlink("here.dat"), was_link);
    if (c.how.empty()) {
      EXPECT_TRUE(saved);
      EXPECT_EQ(read("here.dat"), data);
      EXPECT_EQ(read("here.BAK"), "theirs\n");
      EXPECT_FALSE(DATASET.DATACHANGED);
      continue;
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(DATASET.DATACHANGED);
    EXPECT_FALSE(std::filesystem::exists("here.BAK"));
    // Nothing made beside what the name leads to now, not even a lock.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("elsewhere"), std::filesystem::directory_iterator()),
              1);
    const std::vector<std::string> kept = kept_texts("here.dat");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(read(kept[0]), data);
    EXPECT_EQ(after_error(script),
              std::vector<std::string>{" Not saved: here.dat was changed by another program since this run read it: " +
                                       c.how + "; nothing was written through it, and the new text is in " + kept[0] +
                                       "."});
    if (c.read_linked) {
      EXPECT_EQ(read("real/here.dat"), "as read\n");
    }
  }
}

TEST_F(DataWriter, ASaveIntoAFolderThatIsNoLongerTheOneReadFromIsRefusedAndTheTextKeptWhereTheRunIs) {
  // run/here.dat read; then another program moves the folder run away and
  // puts at its name a link to an empty folder, a link to a folder holding
  // a file of that name, a new empty folder, or nothing. The save is
  // refused with the line that says so, whether or not a file has the name
  // now; nothing is made in the folder reached through the change (no
  // file, no temporary, no lock, no kept text); the file read is as it was,
  // the data still count as changed, and the text is kept in the folder the
  // run works in. A second refused save of the same data names that copy.
  const std::string data = "$NVAR:  1\n 1     1     2       3.0000000 \n 1     2     1       4.0000000 \n";
  struct Case {
    const char* what;
    std::function<void()> change;  // after run/ was renamed run-old/
    const char* reached;           // the folder the name's folder part reaches now ("" for none)
    std::vector<std::string> there;  // what it holds afterwards
  };
  const std::vector<Case> cases = {
      {"replaced by a link to an empty folder", [] { std::filesystem::create_directory_symlink("elsewhere", "run"); },
       "elsewhere", {}},
      {"replaced by a link to a folder holding such a file",
       [] {
         std::ofstream("elsewhere/here.dat") << "theirs\n";
         std::filesystem::create_directory_symlink("elsewhere", "run");
       },
       "elsewhere", {"here.dat"}},
      {"renamed, and a new empty folder made", [] { std::filesystem::create_directory("run"); }, "run", {}},
      {"renamed, and nothing made", [] {}, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(e.path());
    reset_stores();
    fill_store({{1, 1, 2, {3.0}}, {1, 2, 1, {4.0}}}, {"x"});
    std::filesystem::create_directory("run");
    std::filesystem::create_directory("elsewhere");
    write("run/here.dat", "as read\n");
    DATASET.DATANAME = "run/here.dat";
    DATASET.ONDISKID = file_identity(resolve_name("run/here.dat"));  // as the load takes it
    DATASET.DATACHANGED = true;
    std::filesystem::rename("run", "run-old");
    c.change();
    for (int save = 1; save <= 2; ++save) {
      SCOPED_TRACE(save);
      ScriptConsole script;
      EXPECT_FALSE(save_data_set(false));
      EXPECT_TRUE(DATASET.DATACHANGED);
      const std::vector<std::string> kept = kept_texts_in("");
      ASSERT_EQ(kept.size(), 1u);
      EXPECT_EQ(kept[0].rfind("here.dat.kept-", 0), 0u) << kept[0];
      EXPECT_EQ(read(kept[0]), data);
      EXPECT_EQ(after_error(script),
                std::vector<std::string>{
                    " Not saved: run/here.dat was changed by another program since this run read it: its folder is no "
                    "longer the one it was read from; nothing was written through it, and the new text is " +
                    std::string(save == 1 ? "in " + kept[0] + "." : "already in " + kept[0] + ", kept earlier.")});
    }
    EXPECT_EQ(read("run-old/here.dat"), "as read\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("run-old"), std::filesystem::directory_iterator()), 1);
    if (*c.reached != '\0') {
      std::vector<std::string> there;
      for (const auto& e : std::filesystem::directory_iterator(c.reached))
        there.push_back(e.path().filename().string());
      EXPECT_EQ(there, c.there);
    }
    if (!c.there.empty()) {
      EXPECT_EQ(read("elsewhere/here.dat"), "theirs\n");
    }
  }
}

// What another program does at one step of a save: the name the step hands
// over made a symbolic or hard link to "secret", what it named removed.
WriteStep raced_at = WriteStep::Temporary;
bool raced_hard = false;
void racing_step(WriteStep step, int dir, const char* name) {
  if (step != raced_at) return;
  unlinkat(dir, name, 0);
  const std::string secret = std::filesystem::absolute("secret").string();
  if (raced_hard)
    linkat(AT_FDCWD, secret.c_str(), dir, name, 0);
  else
    symlinkat(secret.c_str(), dir, name);
}

TEST_F(DataWriter, ASaveIsCalledSavedOnlyWhenTheNameHoldsTheNewTextAndTheBackupTheEarlier) {
  // Every step of the save raced, with a symbolic and a hard link, with and
  // without an older backup: "saved" is said only where the name holds the
  // new text and the backup the text read; otherwise "Not saved" is said and
  // the text read is still on disk (under the name or as the backup), the
  // older backup too unless the backup took the text read, "secret" is as it
  // was, and the new text is kept.
  const std::string data = "$NVAR:  1\n 1     1     2       3.0000000 \n 1     2     1       4.0000000 \n";
  int saved_count = 0, refused_count = 0;
  for (const WriteStep step :
       {WriteStep::Temporary, WriteStep::BackupStep, WriteStep::Backup, WriteStep::Check, WriteStep::Rename}) {
    for (const bool hard : {false, true}) {
      for (const bool older : {false, true}) {
        SCOPED_TRACE(static_cast<int>(step) * 100 + hard * 10 + older);
        raced_at = step;
        raced_hard = hard;
        ScriptConsole script;
        const bool saved = save_meddled(older, racing_step);
        EXPECT_EQ(read("secret"), "secret\n");
        const bool said_saved = script.log_text().find("Changed file saved") != std::string::npos;
        EXPECT_EQ(saved, said_saved);
        auto regular = [](const char* name) {
          return std::filesystem::is_regular_file(std::filesystem::symlink_status(name));
        };
        if (said_saved) {
          ++saved_count;
          EXPECT_TRUE(regular("here.dat") && read("here.dat") == data);
          EXPECT_TRUE(regular("here.BAK") && read("here.BAK") == "as read\n");
          continue;
        }
        ++refused_count;
        const std::vector<std::string> lines = after_error(script);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].starts_with(" Not saved: ")) << lines[0];
        const bool data_read = regular("here.dat") && read("here.dat") == "as read\n";
        const bool backup_read = regular("here.BAK") && read("here.BAK") == "as read\n";
        EXPECT_TRUE(data_read || backup_read) << lines[0];
        if (older && !backup_read) {
          EXPECT_TRUE(regular("here.BAK") && read("here.BAK") == "older\n") << lines[0];
        }
        const std::vector<std::string> kept = kept_texts("here.dat");
        ASSERT_EQ(kept.size(), 1u) << lines[0];
        EXPECT_EQ(read(kept[0]), data);
        EXPECT_NE(lines[0].find(" the new text is in " + kept[0] + "."), std::string::npos) << lines[0];
      }
    }
  }
  EXPECT_EQ(saved_count, 0);
  EXPECT_EQ(refused_count, 20);
}

// What another program does in the second family below: to the name a step
// hands over, or to the data file's or the backup's name.
enum class Meddle { StepSymlink, StepHardLink, StepNewFile, StepRemoved, DataSymlink, DataNewFile, BackupSymlink };
Meddle meddling = Meddle::StepSymlink;
void meddling_step(WriteStep step, int dir, const char* name) {
  if (step != raced_at) return;
  const std::string secret = std::filesystem::absolute("secret").string();
  auto replace_with = [&](int at, const char* leaf, Meddle how) {
    unlinkat(at, leaf, 0);
    if (how == Meddle::StepSymlink || how == Meddle::DataSymlink || how == Meddle::BackupSymlink) {
      symlinkat(secret.c_str(), at, leaf);
    } else if (how == Meddle::StepHardLink) {
      linkat(AT_FDCWD, secret.c_str(), at, leaf, 0);
    } else if (how == Meddle::StepNewFile || how == Meddle::DataNewFile) {
      const int fd = openat(at, leaf, O_WRONLY | O_CREAT | O_EXCL, 0600);
      if (fd >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(fd, "theirs\n", 7);
        close(fd);
      }
    }
  };
  switch (meddling) {
    case Meddle::DataSymlink:
    case Meddle::DataNewFile:
      replace_with(AT_FDCWD, "here.dat", meddling);
      break;
    case Meddle::BackupSymlink:
      replace_with(AT_FDCWD, "here.BAK", meddling);
      break;
    default:
      replace_with(dir, name, meddling);
  }
}

TEST_F(DataWriter, NoMeddlingAtAnyStepMakesASaveSayItSavedWhatItDidNot) {
  // Every step of the save before its end, each with every kind of meddling
  // (the step's own name, or the data file's or the backup's name, replaced
  // by a link, a hard link, a file of another program's, or removed), with
  // and without an older backup. "saved" is said only where the name holds
  // the new text and the backup the text read; otherwise the new text is
  // kept and named, or the data file is said to be as it was and is (the
  // text is still in memory, to be saved again);
  // "secret" is never written; the text read stays on disk
  // unless the other program itself took the data file's name; and what the
  // other program put at the data file's name stays there.
  const std::string data = "$NVAR:  1\n 1     1     2       3.0000000 \n 1     2     1       4.0000000 \n";
  auto regular = [](const char* name) { return std::filesystem::is_regular_file(std::filesystem::symlink_status(name)); };
  for (const WriteStep step :
       {WriteStep::Temporary, WriteStep::BackupStep, WriteStep::Backup, WriteStep::Check, WriteStep::Rename}) {
    for (const Meddle how : {Meddle::StepSymlink, Meddle::StepHardLink, Meddle::StepNewFile, Meddle::StepRemoved,
                             Meddle::DataSymlink, Meddle::DataNewFile, Meddle::BackupSymlink}) {
      for (const bool older : {false, true}) {
        SCOPED_TRACE(static_cast<int>(step) * 100 + static_cast<int>(how) * 10 + older);
        raced_at = step;
        meddling = how;
        ScriptConsole script;
        const bool saved = save_meddled(older, meddling_step);
        EXPECT_EQ(read("secret"), "secret\n");
        EXPECT_EQ(saved, script.log_text().find("Changed file saved") != std::string::npos);
        EXPECT_EQ(saved, !DATASET.DATACHANGED);
        // The backup's name taken once the backup has it is the other
        // program's doing, as after the save's end.
        const bool backup_taken_later = how == Meddle::BackupSymlink && step != WriteStep::Temporary &&
                                        step != WriteStep::BackupStep;
        if (saved) {
          EXPECT_TRUE(regular("here.dat") && read("here.dat") == data);
          if (backup_taken_later) {
            EXPECT_TRUE(std::filesystem::is_symlink("here.BAK"));
          } else {
            EXPECT_TRUE(regular("here.BAK") && read("here.BAK") == "as read\n");
          }
          continue;
        }
        const std::vector<std::string> lines = after_error(script);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].starts_with(" Not saved: ")) << lines[0];
        // The new text kept and named, or (a step that could not be made)
        // the data file as it was, said so.
        const std::vector<std::string> kept = kept_texts("here.dat");
        ASSERT_LE(kept.size(), 1u) << lines[0];
        if (kept.empty()) {
          const std::string as_was = " Not saved: here.dat and here.BAK are as they were.";
          const std::string backed = " Not saved: here.dat is as it was; here.BAK is now a copy of it.";
          EXPECT_TRUE(lines[0] == as_was || lines[0] == backed) << lines[0];
          EXPECT_TRUE(regular("here.dat") && read("here.dat") == "as read\n");
          if (lines[0] == backed) {
            EXPECT_TRUE(regular("here.BAK") && read("here.BAK") == "as read\n");
          }
        } else {
          EXPECT_EQ(read(kept[0]), data);
          EXPECT_NE(lines[0].find(" the new text is in " + kept[0] + "."), std::string::npos) << lines[0];
        }
        const bool data_taken = how == Meddle::DataSymlink || how == Meddle::DataNewFile;
        if (how == Meddle::DataSymlink) {
          EXPECT_TRUE(std::filesystem::is_symlink("here.dat")) << lines[0];
        } else if (how == Meddle::DataNewFile) {
          EXPECT_TRUE(regular("here.dat") && read("here.dat") == "theirs\n") << lines[0];
        }
        if (!data_taken) {
          const bool data_read = regular("here.dat") && read("here.dat") == "as read\n";
          const bool backup_read = regular("here.BAK") && read("here.BAK") == "as read\n";
          EXPECT_TRUE(data_read || backup_read) << lines[0];
        }
      }
    }
  }
}

TEST_F(DataWriter, SaveCommandAsksAboutDiagonals) {
  fill_store({{1, 1, 2, {3.0}}, {1, 2, 1, {4.0}}}, {"x"});
  write("here.dat", "old\n");
  DATASET.DATANAME = "here.dat";
  bool diagout = false;
  ScriptConsole script("y\n");
  SAVE_COMMAND(diagout);
  EXPECT_TRUE(diagout);
  std::string question = "Add diagonals to file?";
  question.resize(80, ' ');
  EXPECT_EQ(script.screen_lines()[0], question);
  EXPECT_EQ(script.screen_lines()[1], " (default=no)");
  EXPECT_EQ(ScriptConsole::split_lines(read("here.dat")).size(), 5u);  // count line, 2 records, 2 self-pairs
}

TEST_F(DataWriter, OnlySelfPairValuesReadFromTheFileAreWrittenBack) {
  // Person 2's self-pair record was read; persons 1 and 3 have values in
  // DIAGS that the file never had (zeros, or another file's).
  fill_store({{1, 1, 2, {12}}, {1, 1, 3, {13}}, {1, 2, 1, {21}}, {1, 2, 3, {23}}, {1, 3, 1, {31}}, {1, 3, 2, {32}}},
             {"x"});
  set_self_records({{1, 2, {200}}});
  DATASET.DIAGS(1, 1) = 0.0;
  DATASET.DIAGS(3, 1) = 300.0;
  std::vector<std::string> lines = ScriptConsole::split_lines(written(false, true));
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[1], " 1     1     1     -99.0000000 ");
  EXPECT_EQ(lines[5], " 1     2     2     200.0000000 ");
  EXPECT_EQ(lines[9], " 1     3     3     -99.0000000 ");
}

TEST_F(DataWriter, TheStoreHoldsSelfValuesOnlyWhileOneOfItsVariablesHasOne) {
  // Two variables; person 2 has a self record unless a case says otherwise.
  // Each case says whether the data set holds a self value (worked out by
  // hand from the cells set).
  struct Case {
    const char* what;
    bool record2;                               // person 2 has a self record
    std::vector<double> cells;                  // its values of variables 1 and 2
    int nvars;
    bool holds;
  };
  const double miss = -99.0;
  const Case cases[] = {
      {"a value in the first variable", true, {200.0, miss}, 2, true},
      {"a value in the second variable only", true, {miss, 5.0}, 2, true},
      {"a value of zero is a value", true, {0.0, miss}, 2, true},
      {"only missing codes", true, {miss, miss}, 2, false},
      {"the value lies past the store's variables (dropped)", true, {miss, 5.0}, 1, false},
      {"no self-pair record", false, {200.0, 5.0}, 2, false},
      {"a value that is not finite", true, {std::numeric_limits<double>::infinity(), miss}, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DATASET.reset();
    DATAOPTS.MISSVAL = miss;
    fill_store({{1, 1, 2, {1.0, 2.0}}, {1, 2, 1, {3.0, 4.0}}}, {"x", "y"});
    if (c.record2) {
      set_self_records({{1, 2, c.cells}});
    } else {
      set_self_records({});
    }
    DATASET.DIAGS(1, 1) = 100.0;  // person 1 has no self-pair record: never counted
    DYADSTOR.NVARS = c.nvars;
    EXPECT_EQ(store_holds_self_values(), c.holds);
  }
  // A self value kept apart (a person's self record held twice) is one too.
  DATASET.reset();
  fill_store({{1, 1, 2, {1.0}}, {1, 2, 1, {3.0}}}, {"x"});
  set_self_records({{1, 2, {miss}}, {1, 2, {7.0}}});
  EXPECT_FALSE(DATASET.DIAGREAD[2]);
  EXPECT_TRUE(store_holds_self_values());
}

TEST_F(DataWriter, EachPersonsSelfPairIsWrittenOnceWhateverTheOrder) {
  struct Case {
    const char* name;
    std::vector<Rec> records;
    std::vector<std::string> lines;  // identifiers of each line, "ego alter"
  };
  const Case cases[] = {
      // Egos 2, 1, 3: the first ego's record opens the group, person 1's
      // (left without a place) follows the group's last record.
      {"egos out of order",
       {{1, 2, 1, {0}}, {1, 2, 3, {0}}, {1, 1, 2, {0}}, {1, 1, 3, {0}}, {1, 3, 1, {0}}, {1, 3, 2, {0}}},
       {"2 2", "2 1", "2 3", "1 2", "1 3", "3 1", "3 2", "3 3", "1 1"}},
      // Egos interleaved: person 2's place is between records of person 1.
      {"egos interleaved",
       {{1, 1, 2, {0}}, {1, 2, 1, {0}}, {1, 1, 3, {0}}, {1, 3, 1, {0}}},
       {"1 1", "1 2", "2 1", "2 2", "1 3", "3 1", "3 3"}},
      // Person 2 under groups 1 and 2: no number is its own, and it gets none.
      {"a person under two numbers",
       {{1, 1, 2, {0}}, {1, 2, 1, {0}}, {2, 2, 3, {0}}, {2, 3, 2, {0}}},
       {"1 1", "1 2", "2 1", "2 3", "3 2", "3 3"}},
      // One number for two classes (persons 1-2, then 5-6 after group 2):
      // each class's self records go with its own records.
      {"one number for two classes",
       {{1, 1, 2, {0}}, {1, 2, 1, {0}}, {2, 3, 4, {0}}, {2, 4, 3, {0}}, {1, 5, 6, {0}}, {1, 6, 5, {0}}},
       {"1 1", "1 2", "2 1", "2 2", "3 3", "3 4", "4 3", "4 4", "5 5", "5 6", "6 5", "6 6"}},
      // An eliminated group: person 3 is an alter only.
      {"alter only",
       {{1, 1, 2, {0}}, {1, 1, 3, {0}}, {1, 2, 1, {0}}, {2, 4, 5, {0}}, {2, 5, 4, {0}}},
       {"1 1", "1 2", "1 3", "2 1", "2 2", "3 3", "4 4", "4 5", "5 4", "5 5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fill_store(c.records, {"x"});
    std::vector<std::string> lines = ScriptConsole::split_lines(written(false, true));
    std::vector<std::string> ids;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      std::istringstream in(lines[i]);
      int g = 0, e = 0, a = 0;
      in >> g >> e >> a;
      ids.push_back(std::to_string(e) + " " + std::to_string(a));
    }
    EXPECT_EQ(ids, c.lines);
  }
}

TEST_F(DataWriter, ABackupFileSavedKeepsItsOwnBackup) {
  fill_store({{1, 1, 2, {3.0}}, {1, 2, 1, {4.0}}}, {"x"});
  write("study.BAK", "the earlier version\n");
  ScriptConsole script;
  EXPECT_FALSE(SAVEFILE(false, "study.BAK", DATASET.VARNAME.data(), false).IERR);
  EXPECT_EQ(read("study.BAK.BAK"), "the earlier version\n");
  EXPECT_EQ(read("study.BAK"), "$NVAR:  1\n 1     1     2       3.0000000 \n 1     2     1       4.0000000 \n");
}

TEST_F(DataWriter, AStoreReadInPartIsSavedOnlyWhenTheUserSaysSo) {
  const std::string question =
      " Only 3 records of the file were read; saving replaces the file with them. Save anyway?";
  struct Case {
    const char* answer;
    bool saved;
  };
  for (Case c : {Case{"\n", false}, Case{"n\n", false}, Case{"x\n", false}, Case{"y\n", true}, Case{"Yes\n", true}}) {
    SCOPED_TRACE(c.answer);
    reset_stores();
    fill_store({{1, 1, 2, {3.0}}, {1, 2, 1, {4.0}}}, {"x"});
    write("part.dat", "the whole file\n");
    DATASET.DATANAME = "part.dat";
    DATASET.PARTLOAD = true;
    DATASET.LINESREAD = 3;
    DATASET.DATACHANGED = true;
    bool diagout = false;
    ScriptConsole script(std::string(c.answer) + "\n");
    SAVE_COMMAND(diagout);
    EXPECT_EQ(script.screen_lines()[0], question);
    EXPECT_EQ(script.screen_lines()[1], " (default=no)");
    EXPECT_EQ(script.log_lines()[0], question);
    EXPECT_EQ(read("part.dat") == "the whole file\n", !c.saved);
    EXPECT_EQ(DATASET.DATACHANGED, !c.saved);
    EXPECT_EQ(DATASET.PARTLOAD, !c.saved);  // once saved, the file is what the store holds
  }
  // A store read whole is saved without the question.
  reset_stores();
  fill_store({{1, 1, 2, {3.0}}, {1, 2, 1, {4.0}}}, {"x"});
  ScriptConsole script;
  EXPECT_TRUE(partial_save_confirmed());
  EXPECT_EQ(script.screen_text(), "");
}

}  // namespace
}  // namespace kebo::testing
