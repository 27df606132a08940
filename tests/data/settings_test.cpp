#include "data/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "data/dyadstore.h"
#include "options.h"
#include "platform/console.h"
#include "platform/text_tokens.h"
#include "support/few_descriptors.h"
#include "support/file_text.h"
#include "support/temp_folder.h"
#include "support/text.h"
#include "support/without_proc.h"

namespace kebo {
namespace {

namespace fs = std::filesystem;

// A settings file written by hand from the item table, with a value apart
// from the built-in one wherever that can be seen.
const char* const HAND_FILE =
    "'my data.DAT'\n"
    "T 1234 0.02 -9 T T F T 144 T F T 7 F 1 F F T 2.5 30 F\n"                           // items 2-22
    "0.1 0.05 0.01 0.005 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"                             // item 23
    "4 T 2 9 T T F 9000 T F T F T F T T F T T T F T\n"                                  // items 24-45
    "1e-8 100 500 F T T T 3 50 0.0001 T T 200 F T T T 5 T 50 T T T F\n"                 // items 46-69
    "T T T T F F T 0.1 T F T T 2 4 250 1.1 0.2 1.3 0.4 1.6 0.7 2.8 6.9 T 0.5 12 7.5\n"  // 70-96
    "F F T\n";                                                                          // items 97-99

class Settings : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    reset_all_options();
    DATAOPTS.reset();
    DATASET.DATANAME.clear();
    DATASET.ONDISKNAME.clear();
    DATASET.NVARREAD = 0;
    DATASET.NRECREAD = 15000;
    DATASET.DIAGPRESERVED = false;
    DYADSTOR.NDYADS = 15000;
    DYADSTOR.NVARS = 0;
    SETTINGS_STATE.reset();
  }
  // TEXT read as the start-up's first read takes it: the settings in place,
  // the data set's facts taken.
  static SettingsRead read(const std::string& text) {
    std::istringstream in(text);
    const SettingsReading reading = read_settings(in);
    take_settings_facts(reading.facts);
    return reading.read;
  }
};

TEST_F(Settings, ReadsEveryItemInItsPlace) {
  ASSERT_EQ(read(HAND_FILE), SettingsRead::Complete);
  EXPECT_EQ(DATASET.DATANAME, "my data.DAT");
  EXPECT_TRUE(MAINOPTS.VARPERM);
  EXPECT_EQ(MAINOPTS.NFIXPERM, 1234);
  EXPECT_EQ(MAINOPTS.PERMTOL, 0.02);
  EXPECT_EQ(DATAOPTS.MISSVAL, -9.0);
  EXPECT_EQ(DATASET.NRECREAD, 144);  // the file's counts, kept apart from the store's
  EXPECT_EQ(DATASET.NVARREAD, 7);
  EXPECT_EQ(DYADSTOR.NDYADS, 15000);
  EXPECT_EQ(DYADSTOR.NVARS, 0);
  EXPECT_EQ(GLMOPTS.INFOPT, 1);
  EXPECT_EQ(MAINOPTS.ARROWWID, 30.0);
  EXPECT_EQ(MAINOPTS.CRITVALS[0], 0.1);
  EXPECT_EQ(MAINOPTS.CRITVALS[3], 0.005);
  EXPECT_EQ(MAINOPTS.CRITVALS[19], 0.0);
  EXPECT_EQ(MAINOPTS.NCRIT, 4);
  EXPECT_EQ(GLMOPTS.IMSLLEV, 2);
  EXPECT_EQ(MAINOPTS.RESERVED27, 9);
  EXPECT_TRUE(MAINOPTS.COMPRESSDATA);  // item 28 (T) decides over item 12 (F)
  EXPECT_TRUE(DATAOPTS.DIAGMISS);
  EXPECT_EQ(MAINOPTS.MAXPERM, 9000);
  EXPECT_TRUE(MODOPTS.HANDLE);
  EXPECT_TRUE(SIMPOPTS.FOLLOW);
  EXPECT_EQ(SIMPOPTS.DS_TOL, 1e-8);
  EXPECT_EQ(PECKOPTS.CGMAXIT, 250);  // item 84 decides over item 47
  EXPECT_EQ(SIMPOPTS.DS_ITER, 500);
  EXPECT_EQ(MAINOPTS.STARTMETHOD, 3);
  EXPECT_EQ(GLMOPTS.MAXIT, 50);
  EXPECT_EQ(GLMOPTS.CONVTOL, 0.0001);
  EXPECT_EQ(MAINOPTS.MINPERM, 200);
  EXPECT_EQ(MAINOPTS.BLOCKVAR, 5);
  EXPECT_EQ(MODOPTS.BIGBETA, 50.0);
  EXPECT_FALSE(MODOPTS.CONSTANT);
  EXPECT_FALSE(DATAOPTS.SAMEPAR);
  EXPECT_EQ(MAINOPTS.ERRPARM, 0.1);
  EXPECT_FALSE(MAINOPTS.PATHPROMPT);
  EXPECT_TRUE(MAINOPTS.ASSUMEDOS);
  EXPECT_EQ(MAINOPTS.MINMOVE, 2.0);
  EXPECT_EQ(MAINOPTS.NMOVE, 4);
  EXPECT_EQ(LAYOUT.TENSA, 1.1);
  EXPECT_EQ(LAYOUT.SLOWFAC, 6.9);
  EXPECT_TRUE(MAINOPTS.USENODENAMES);
  EXPECT_EQ(LAYOUT.POWINC, 0.5);
  EXPECT_EQ(LAYOUT.MAXCOLL, 12);
  EXPECT_EQ(LAYOUT.COMPRESS, 7.5);
  EXPECT_FALSE(DATASET.DIAGPRESERVED);
  EXPECT_FALSE(MAINOPTS.MENU);
  EXPECT_TRUE(MAINOPTS.FIXALL);
}

TEST_F(Settings, AnUnreadableItemAndEveryLaterOneKeepTheirValues) {
  ASSERT_EQ(read("test.DAT\nT X 0.02\n"), SettingsRead::Partial);
  EXPECT_EQ(DATASET.DATANAME, "test.DAT");
  EXPECT_TRUE(MAINOPTS.VARPERM);
  EXPECT_EQ(MAINOPTS.NFIXPERM, 3000);
  EXPECT_EQ(MAINOPTS.PERMTOL, static_cast<double>(0.005F));
}

TEST_F(Settings, ADataFileNameWithControlCharactersIsNamedEscapedAndNotTaken) {
  // Written as it is (a blank, a TAB or a carriage return quoted, so that a
  // carriage return that fills the field's last column does not end the line
  // and get lost), read back refused: the name
  // as it was before the read stays, and one line shows the name read with
  // its control characters escaped. The other items are read.
  const std::pair<std::string, std::string> cases[] = {
      {"tab\tname.DAT", "tab\\x09name.DAT"},
      {std::string(79, 'a') + "\r", std::string(79, 'a') + "\\x0D"},
      {"\x1b]0;title\x07x.dat", "\\x1B]0;title\\x07x.dat"},
  };
  for (const auto& [name, shown] : cases) {
    SCOPED_TRACE(shown);
    reset();
    ASSERT_EQ(read(HAND_FILE), SettingsRead::Complete);
    DATASET.DATANAME = name;
    std::ostringstream written;
    write_settings(written);
    EXPECT_EQ(written.str().find(name), written.str()[0] == '\'' ? 1u : 0u);
    reset();
    DATASET.DATANAME = "before.dat";
    std::istringstream in(written.str());
    std::vector<std::string> notes;
    const SettingsReading reading = read_settings(in, nullptr, &notes);
    ASSERT_EQ(reading.read, SettingsRead::Complete);
    EXPECT_EQ(reading.facts.DATANAME, "before.dat");
    EXPECT_EQ(MAINOPTS.NFIXPERM, 1234);
    EXPECT_EQ(notes, std::vector<std::string>{" Item 1 of KEBO.STS, the data file's name, holds control characters: " +
                                              shown + "; it is not taken as a data file's name."});
  }
}

TEST_F(Settings, ADataFileNameThatStartsAsAByteOrderMarkReadsBackWhole) {
  // Written at the very start of the file, such a name would be taken for
  // the mark and dropped, and every later item read one place off: it is
  // quoted, and reads back as it was, with every other item.
  for (const std::string& name : {std::string("\xEF\xBB\xBF"), std::string("\xEF\xBB\xBFstudy.dat")}) {
    reset();
    ASSERT_EQ(read(HAND_FILE), SettingsRead::Complete);
    DATASET.DATANAME = name;
    std::ostringstream written;
    write_settings(written);
    EXPECT_EQ(written.str().rfind("'" + name + "'", 0), 0u);
    reset();
    std::istringstream in(written.str());
    const SettingsReading reading = read_settings(in);
    ASSERT_EQ(reading.read, SettingsRead::Complete);
    EXPECT_EQ(reading.facts.DATANAME, name);
    EXPECT_EQ(MAINOPTS.NFIXPERM, 1234);
  }
}

TEST_F(Settings, RecordTwoStartsOnTheLineAfterRecordOne) {
  std::string text = HAND_FILE;
  // Without record 2: every item of record 1 is taken, 97 to 99 keep theirs.
  std::string only_first = text.substr(0, text.rfind("F F T\n"));
  ASSERT_EQ(read(only_first), SettingsRead::Partial);
  EXPECT_EQ(LAYOUT.COMPRESS, 7.5);
  EXPECT_TRUE(MAINOPTS.MENU);
  // Extra values after item 96 on its line are skipped.
  std::string extra = only_first;
  extra.insert(extra.size() - 1, " T T T");
  extra += "F F T\n";
  reset();
  ASSERT_EQ(read(extra), SettingsRead::Complete);
  EXPECT_FALSE(MAINOPTS.MENU);
  EXPECT_TRUE(MAINOPTS.FIXALL);
}

// HAND_FILE with the value of one item of record 1 replaced (for item 23 the
// critical value `crit`, from 1), all of record 1 after the name on one line.
std::string hand_file_with(int item, const std::string& value, int crit = 1) {
  std::istringstream in(HAND_FILE);
  std::string name, line, record2;
  std::getline(in, name);
  std::vector<std::string> values;  // items 2..96, item 23 as 20 values
  for (int k = 1; k <= 5 && std::getline(in, line); ++k) {
    std::istringstream words(line);
    for (std::string w; words >> w;) values.push_back(w);
  }
  std::getline(in, record2);
  const int at = item <= 22 ? item - 2 : item == 23 ? 21 + crit - 1 : item + 17;
  values.at(static_cast<std::size_t>(at)) = value;
  std::string text = name + "\n";
  for (const std::string& v : values) text += v + " ";
  return text + "\n" + record2 + "\n";
}

TEST_F(Settings, CountsAndTolerancesOutOfRangeKeepTheirValuesAndAreNamed) {
  // Each row changes one value of HAND_FILE (whose values all lie in range).
  // In range: the file's value is taken and nothing is said. Out of range:
  // the value before the read (the built-in one here) is kept and one line
  // names the item, the value and the rule; the other items are the file's.
  struct Case {
    int item;
    const char* value;
    std::function<double()> setting;
    double taken;      // the setting after the read
    const char* line;  // nullptr: none
  };
  const auto NFIXPERM = [] { return static_cast<double>(MAINOPTS.NFIXPERM); };
  const auto CGMAXIT = [] { return static_cast<double>(PECKOPTS.CGMAXIT); };
  const auto BIGBETA = [] { return MODOPTS.BIGBETA; };
  const auto NCRIT = [] { return static_cast<double>(MAINOPTS.NCRIT); };
  const std::vector<Case> cases = {
      {3, "1", NFIXPERM, 1, nullptr},
      {3, "10000000", NFIXPERM, 10000000, nullptr},
      {3, "0", NFIXPERM, 3000,
       " Item 3 of KEBO.STS, the number of permutations, is 0, but the number must be positive; 3000 is kept."},
      {3, "2147483647", NFIXPERM, 3000,
       " Item 3 of KEBO.STS, the number of permutations, is 2147483647, but the number must be at most 10000000; "
       "3000 is kept."},
      {4, "-0.5", [] { return MAINOPTS.PERMTOL; }, static_cast<double>(0.005F),
       " Item 4 of KEBO.STS, the tolerance for p-values, is -0.5, but the number must be positive; 0.005 is kept."},
      {4, "1e-300", [] { return MAINOPTS.PERMTOL; }, 1e-300, nullptr},
      {24, "21", NCRIT, 2,
       " Item 24 of KEBO.STS, the number of critical values, is 21, but the number must lie between 0 and 20; 2 is "
       "kept."},
      {24, "-3", NCRIT, 2,
       " Item 24 of KEBO.STS, the number of critical values, is -3, but the number must lie between 0 and 20; 2 is "
       "kept."},
      {24, "0", NCRIT, 0, nullptr},
      {31, "0", [] { return static_cast<double>(MAINOPTS.MAXPERM); }, 75000,
       " Item 31 of KEBO.STS, the absolute maximum number of permutations, is 0, but the number must be positive; "
       "75000 is kept."},
      {46, "0", [] { return SIMPOPTS.DS_TOL; }, static_cast<double>(1.0E-11F),
       " Item 46 of KEBO.STS, the tolerance of the simplex and conjugate gradients, is 0, but the number must be "
       "positive; 1E-11 is kept."},
      // Items 47 and 84 hold one value, and 84 decides.
      {47, "-5", CGMAXIT, 250, nullptr},
      {84, "-5", CGMAXIT, 400,
       " Item 84 of KEBO.STS, the maximum iterations for the conjugate algorithm, is -5, but the number must be "
       "positive; 400 is kept."},
      {48, "2147483647", [] { return static_cast<double>(SIMPOPTS.DS_ITER); }, 3000,
       " Item 48 of KEBO.STS, the maximum iterations for the simplex algorithm, is 2147483647, but the number must "
       "be at most 10000000; 3000 is kept."},
      {54, "0", [] { return static_cast<double>(GLMOPTS.MAXIT); }, 30,
       " Item 54 of KEBO.STS, the maximum iterations for logit/probit, is 0, but the number must be positive; 30 is "
       "kept."},
      {55, "-0.001", [] { return GLMOPTS.CONVTOL; }, static_cast<double>(0.001F),
       " Item 55 of KEBO.STS, the convergence criterion for logit/probit, is -0.001, but the number must be "
       "positive; 0.001 is kept."},
      {58, "-2", [] { return static_cast<double>(MAINOPTS.MINPERM); }, 500,
       " Item 58 of KEBO.STS, the minimum number of permutations, is -2, but the number must be positive; 500 is "
       "kept."},
      {65, "0", BIGBETA, 100,
       " Item 65 of KEBO.STS, the largest value KEBO should allow, is 0, but the number must be positive; 100 is "
       "kept."},
      {65, "700.5", BIGBETA, 100,
       " Item 65 of KEBO.STS, the largest value KEBO should allow, is 700.5, but the number must be at most 700; 100 "
       "is kept."},
      {65, "700", BIGBETA, 700, nullptr},
      {83, "121", [] { return static_cast<double>(MAINOPTS.NMOVE); }, 3,
       " Item 83 of KEBO.STS, the number of nodes to move at once, is 121, but the number must lie between 0 and "
       "120; 3 is kept."},
      {83, "0", [] { return static_cast<double>(MAINOPTS.NMOVE); }, 0, nullptr},
      {95, "-1", [] { return static_cast<double>(LAYOUT.MAXCOLL); }, 10,
       " Item 95 of KEBO.STS, the maximum number of collisions, is -1, but the number must lie between 0 and "
       "10000000; 10 is kept."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.item) + ": " + c.value);
    reset();
    std::istringstream in(hand_file_with(c.item, c.value));
    std::vector<std::string> lines;
    ASSERT_EQ(read_settings(in, nullptr, &lines).read, SettingsRead::Complete);
    EXPECT_EQ(c.setting(), c.taken);
    EXPECT_EQ(lines, c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
    EXPECT_TRUE(settings_in_range());
    // The rest is the file's.
    EXPECT_EQ(MAINOPTS.NFIXPERM == 1234, c.item != 3);
    EXPECT_EQ(LAYOUT.MAXCOLL == 12, c.item != 95);
  }
}

TEST_F(Settings, ACriticalValueInUseOutOfRangeKeepsTheCriticalValuesAndTheirCount) {
  // HAND_FILE has 4 critical values in use (0.1 0.05 0.01 0.005).
  struct Case {
    int crit;  // which value is replaced
    const char* value;
    int ncrit;
    double first;
    const char* line;
  };
  const Case cases[] = {
      {1, "0", 2, static_cast<double>(0.05F),
       " Item 23 of KEBO.STS, critical value 1, is 0, but the number must be positive; the critical values and their "
       "count are kept as they were."},
      {4, "1.5", 2, static_cast<double>(0.05F),
       " Item 23 of KEBO.STS, critical value 4, is 1.5, but the number must be at most 1; the critical values and "
       "their count are kept as they were."},
      {1, "1", 4, 1.0, nullptr},
      {5, "7", 4, 0.1, nullptr},  // not in use
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    reset();
    std::istringstream in(hand_file_with(23, c.value, c.crit));
    std::vector<std::string> lines;
    ASSERT_EQ(read_settings(in, nullptr, &lines).read, SettingsRead::Complete);
    EXPECT_EQ(MAINOPTS.NCRIT, c.ncrit);
    EXPECT_EQ(MAINOPTS.CRITVALS[0], c.first);
    EXPECT_EQ(lines, c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
  }
  // A count of 20 over four values and sixteen zeros puts zeros in use.
  reset();
  std::istringstream in(hand_file_with(24, "20"));
  std::vector<std::string> lines;
  read_settings(in, nullptr, &lines);
  EXPECT_EQ(MAINOPTS.NCRIT, 2);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with(" Item 23 of KEBO.STS, critical value 5, is 0, but the number must be positive;"));
}

TEST_F(Settings, WritingThenReadingGivesEveryItemBack) {
  for (std::string name : {std::string("test.DAT"), std::string("my data.DAT"), std::string(), std::string("a,b/c.DAT"),
                           std::string("it's.DAT"), std::string(80, 'a')}) {
    SCOPED_TRACE(name);
    reset();
    ASSERT_EQ(read(HAND_FILE), SettingsRead::Complete);
    DATASET.DATANAME = name;
    DATASET.NVARREAD = 7;  // the file's variable count, which item 14 carries
    std::ostringstream first;
    write_settings(first);
    reset();
    ASSERT_EQ(read(first.str()), SettingsRead::Complete);
    EXPECT_EQ(DATASET.DATANAME, name);
    EXPECT_EQ(DATASET.NVARREAD, 7);
    std::ostringstream second;
    write_settings(second);
    EXPECT_EQ(first.str(), second.str());
  }
  // The built-in single-precision values come back exactly.
  reset();
  std::ostringstream out;
  write_settings(out);
  MAINOPTS.PERMTOL = 0;
  SIMPOPTS.DS_TOL = 0;
  GLMOPTS.CONVTOL = 0;
  MAINOPTS.CRITVALS[0] = 0;
  ASSERT_EQ(read(out.str()), SettingsRead::Complete);
  EXPECT_EQ(MAINOPTS.PERMTOL, 0.004999999888241291);
  EXPECT_EQ(SIMPOPTS.DS_TOL, 9.999999960041972e-12);
  EXPECT_EQ(GLMOPTS.CONVTOL, 0.0010000000474974513);
  EXPECT_EQ(MAINOPTS.CRITVALS[0], 0.05000000074505806);
}

TEST_F(Settings, ItemsTenAndFourteenCarryTheCountsOfTheDataFile) {
  // The store's counts (records without self-pair lines, after squaring;
  // variables after CREATE) are not what the file holds: items 10 and 14 are
  // written from the file's record lines and variables, and read back there.
  DATASET.NRECREAD = 156;
  DATASET.NVARREAD = 3;
  DYADSTOR.NDYADS = 132;
  DYADSTOR.NVARS = 5;
  std::ostringstream out;
  write_settings(out);
  DATASET.NRECREAD = 0;
  DATASET.NVARREAD = 0;
  ASSERT_EQ(read(out.str()), SettingsRead::Complete);
  EXPECT_EQ(DATASET.NRECREAD, 156);
  EXPECT_EQ(DATASET.NVARREAD, 3);
  EXPECT_EQ(DYADSTOR.NDYADS, 132);  // untouched
  EXPECT_EQ(DYADSTOR.NVARS, 5);
  // A run that reads no file writes the same counts back.
  std::ostringstream again;
  write_settings(again);
  EXPECT_EQ(again.str(), out.str());
  // A file that stops before item 10 leaves the counts alone.
  DATASET.NRECREAD = 7;
  read("'x.DAT' T 1234\n");
  EXPECT_EQ(DATASET.NRECREAD, 7);
  EXPECT_EQ(DATASET.NVARREAD, 3);
}

TEST_F(Settings, WrittenLinesHoldWholeValuesAndTheNameFieldIsEightyWide) {
  DATASET.DATANAME = "test.DAT";
  std::ostringstream out;
  write_settings(out);
  std::istringstream lines(out.str());
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "test.DAT" + std::string(72, ' '));
  std::vector<std::string> rest;
  while (std::getline(lines, line)) {
    EXPECT_LE(line.size(), 80u);
    rest.push_back(line);
  }
  ASSERT_GE(rest.size(), 2u);
  EXPECT_EQ(rest.back(), "F T F");  // record 2 alone on the last line
}

class SettingsFile : public Settings {
 protected:
  testing::TempFolder folder_{"sts"};
};

TEST_F(SettingsFile, MissingFileIsWarning73) {
  ScriptConsole script;
  EXPECT_EQ(read_settings_file().read, SettingsRead::Missing);
  std::string warning = " WARNING # 73: Settings file not found; defaults used.";
  warning.resize(95, ' ');
  EXPECT_EQ(script.screen_lines(), std::vector<std::string>{warning});
  EXPECT_EQ(script.log_lines(), std::vector<std::string>{warning});
}

TEST_F(SettingsFile, UnreadableFileIsWarning72) {
  std::ofstream(SETTINGS_FILE) << "x.DAT T 12 nonsense\n";
  ScriptConsole script;
  EXPECT_EQ(read_settings_file().read, SettingsRead::Partial);
  std::string warning = " WARNING # 72: Error Reading Settings File:  Not all settings preserved.";
  warning.resize(95, ' ');
  EXPECT_EQ(script.log_lines(),
            (std::vector<std::string>{warning, " Check for settings that have reverted to their defaults."}));
  EXPECT_EQ(MAINOPTS.NFIXPERM, 12);
}

TEST_F(SettingsFile, AFileThatCannotBeOpenedGivesNoNameToOfferAndIsNotWrittenOver) {
  // No descriptor left at the read: the file is there but gives nothing, so
  // no data file's name is offered (and none is said to be missing); the
  // cause is said, once, and that the built-in settings are used. No write
  // of the run replaces the file: the line says so instead.
  std::ofstream("d.dat") << "$NVAR:  1\n";
  DATASET.DATANAME = "d.dat";
  SAVESETS();
  reset();
  bool refused = true;
  {
    ScriptConsole warm;  // once with descriptors, so that the sanitizers' checks need none later
    EXPECT_EQ(read_settings_file(&refused).read, SettingsRead::Complete);
    EXPECT_FALSE(refused);
  }
  reset();
  ScriptConsole script;
  SettingsReading reading;
  {
    testing::FewDescriptors few(0);
    reading = read_settings_file(&refused);
  }
  EXPECT_EQ(reading.read, SettingsRead::Unreadable);
  EXPECT_EQ(trimmed(reading.facts.DATANAME), "");
  EXPECT_EQ(script.screen_lines(), (std::vector<std::string>{" KEBO.STS cannot be read: Too many open files.",
                                                             " The built-in settings are used."}));
  const std::string before = testing::text_of(SETTINGS_FILE);
  MAINOPTS.NFIXPERM = 99;
  script.clear_output();
  SAVESETS();
  EXPECT_EQ(testing::text_of(SETTINGS_FILE), before);
  EXPECT_EQ(script.screen_lines(), std::vector<std::string>{SETTINGS_NOT_KEPT});
  // A reading that reads it then lets the writes replace it again.
  EXPECT_EQ(read_settings_file().read, SettingsRead::Complete);
  MAINOPTS.NFIXPERM = 99;
  SAVESETS();
  EXPECT_NE(testing::text_of(SETTINGS_FILE), before);
}

// Where /proc cannot be used (a chroot, a minimal container), the settings
// file is rewritten all the same, and keeps its mode.
TEST_F(SettingsFile, IsRewrittenWhereProcCannotBeUsed) {
  SAVESETS();
  ASSERT_EQ(chmod(SETTINGS_FILE, 0640), 0);
  MAINOPTS.NFIXPERM = 99;
  ScriptConsole script;
  {
    testing::WithoutProc no_proc;
    SAVESETS();
    EXPECT_GE(testing::WithoutProc::asked(), 1);
  }
  EXPECT_EQ(script.screen_text(), "");
  reset();
  std::istringstream in(testing::text_of(SETTINGS_FILE));
  EXPECT_EQ(read_settings(in).read, SettingsRead::Complete);
  EXPECT_EQ(MAINOPTS.NFIXPERM, 99);
  struct stat st {};
  ASSERT_EQ(stat(SETTINGS_FILE, &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(SettingsFile, SaveThenReadAtTheNextStart) {
  std::ofstream("study.DAT") << "$NVAR:  1\n";  // the data file is on disk
  DATASET.DATANAME = "study.DAT";
  MAINOPTS.NFIXPERM = 99;
  SAVESETS();
  reset();
  ScriptConsole script;
  SettingsReading reading = read_settings_file();
  EXPECT_EQ(reading.read, SettingsRead::Complete);
  EXPECT_EQ(reading.facts.DATANAME, "study.DAT");
  EXPECT_EQ(MAINOPTS.NFIXPERM, 99);
  EXPECT_EQ(script.screen_text(), "");
  // A data-file name not on disk (an IMPORT's save name not yet written):
  // the settings go on naming the last file that was.
  take_settings_facts(reading.facts);
  DATASET.DATANAME = "new.dat";
  SAVESETS();
  reset();
  reading = read_settings_file();
  EXPECT_EQ(reading.read, SettingsRead::Complete);
  EXPECT_EQ(reading.facts.DATANAME, "study.DAT");
}

TEST_F(SettingsFile, ALineTooLongIsNamedAndTheRestKeepsItsValues) {
  // Items 1 to 3 on the first line, then a line of 2000 characters.
  std::ofstream(SETTINGS_FILE) << "x.DAT T 12\n" << std::string(2000, '1') << "\n";
  ScriptConsole script;
  EXPECT_EQ(read_settings_file().read, SettingsRead::Partial);
  std::string warning = " WARNING # 72: Error Reading Settings File:  Not all settings preserved.";
  warning.resize(95, ' ');
  EXPECT_EQ(script.log_lines(),
            (std::vector<std::string>{" Line 2 of KEBO.STS is longer than 1000 characters; it cannot be read.", warning,
                                      " Check for settings that have reverted to their defaults."}));
  EXPECT_EQ(MAINOPTS.NFIXPERM, 12);
}

TEST_F(SettingsFile, ValuesOutOfRangeAreNamedOnTheScreenAndInTheLog) {
  // Item 3 of 0, and a file that then stops at item 4 (warning 72 follows).
  std::ofstream(SETTINGS_FILE) << "x.DAT T 0 nonsense\n";
  ScriptConsole script;
  EXPECT_EQ(read_settings_file().read, SettingsRead::Partial);
  std::string warning = " WARNING # 72: Error Reading Settings File:  Not all settings preserved.";
  warning.resize(95, ' ');
  const std::string line =
      " Item 3 of KEBO.STS, the number of permutations, is 0, but the number must be positive; 3000 is kept.";
  const std::vector<std::string> expected = {line, warning, " Check for settings that have reverted to their defaults."};
  EXPECT_EQ(script.log_lines(), expected);
  EXPECT_EQ(script.screen_lines(), expected);
  EXPECT_EQ(MAINOPTS.NFIXPERM, 3000);
}

TEST_F(SettingsFile, ALaterReadSaysTheItemsNotReadKeepTheirValues) {
  MAINOPTS.PERMTOL = 0.25;  // changed during the run, before the file is read again
  DATASET.DATANAME = "run.dat";  // the run's own data file
  std::ofstream(SETTINGS_FILE) << "x.DAT T 12 nonsense\n";
  ScriptConsole script;
  bool refused = true;
  SETTINGS_STATE.KNOWN = SettingsFileKnown::Read;  // a reading of the run read it before
  SETTINGS_STATE.READ_ONCE = true;
  const SettingsReading reading = read_settings_file(&refused);
  EXPECT_FALSE(reading.FIRST);
  EXPECT_EQ(reading.read, SettingsRead::Partial);
  EXPECT_EQ(script.log_lines().back(), " Check for settings that were not read; they keep the values they had.");
  EXPECT_EQ(MAINOPTS.PERMTOL, 0.25);
  EXPECT_EQ(MAINOPTS.NFIXPERM, 12);
  // The file's facts come back as a value; the run's stay as they are.
  EXPECT_EQ(reading.facts.DATANAME, "x.DAT");
  EXPECT_EQ(DATASET.DATANAME, "run.dat");
  EXPECT_FALSE(refused);
}

TEST_F(SettingsFile, ARewriteReplacesTheFileWholeAndLeavesNoOtherFile) {
  std::ofstream(SETTINGS_FILE) << "old\n";
  MAINOPTS.NFIXPERM = 77;
  SAVESETS();
  std::ostringstream expected;
  write_settings(expected);
  EXPECT_EQ(testing::text_of(SETTINGS_FILE), expected.str());
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(".")) ++files;
  EXPECT_EQ(files, 1);
}

TEST_F(SettingsFile, ALinkToADeviceKeepsNoSettingsAndAnyOtherNonFileIsNotReplaced) {
  // KEBO.STS a link to a character device (a copy of /dev/null made here
  // when the test runs as root; otherwise /dev/null itself, which a user
  // cannot replace): nothing is written and nothing said, the device stays.
  // A link to a FIFO, a FIFO and a link to nothing: error 181 and the name;
  // each stays what it was and nothing is made beside it.
  std::string device = "/dev/null";
  if (geteuid() == 0 && mknod("null", S_IFCHR | 0666, makedev(1, 3)) == 0) device = "null";
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  struct Case {
    const char* what;
    std::function<void()> make;
    bool said;
  };
  const Case cases[] = {
      {"a link to a device", [&] { fs::create_symlink(device, SETTINGS_FILE); }, false},
      {"a link to a FIFO", [] { fs::create_symlink("pipe", SETTINGS_FILE); }, true},
      {"a FIFO", [] { ASSERT_EQ(mkfifo(SETTINGS_FILE, 0600), 0); }, true},
      {"a link to nothing", [] { fs::create_symlink("gone/KEBO.STS", SETTINGS_FILE); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(SETTINGS_FILE);
    c.make();
    const fs::file_type kind = fs::symlink_status(SETTINGS_FILE).type();
    std::vector<std::string> before;
    for (const auto& e : fs::directory_iterator(".")) before.push_back(e.path().filename().string());
    ScriptConsole script;
    SAVESETS();
    EXPECT_EQ(fs::symlink_status(SETTINGS_FILE).type(), kind);
    std::vector<std::string> after;
    for (const auto& e : fs::directory_iterator(".")) after.push_back(e.path().filename().string());
    EXPECT_EQ(after, before);
    EXPECT_TRUE(fs::is_character_file(device));
    EXPECT_TRUE(fs::is_fifo("pipe"));
    if (c.said) {
      EXPECT_EQ(script.log_lines(),
                (std::vector<std::string>{testing::numbered(" ERROR #181: Unable to save file; it may be in use."), " KEBO.STS"}));
    } else {
      EXPECT_TRUE(script.log_lines().empty());
      EXPECT_TRUE(script.screen_lines().empty());
    }
  }
}

}  // namespace
}  // namespace kebo
