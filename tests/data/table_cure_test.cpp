// A cure is kept only where the cured file, read again, holds every value
// of the file where it was: tables whose cured file loads and holds as many
// values as the file, but values moved to another variable, identifiers
// read as values, two labels made one group or one person made two, are
// refused; cures that keep every value stay named.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "data/data_table.h"
#include "data/record_layout.h"
#include "data/table_cure.h"

namespace kebo {
namespace {

DataTable table_of(const std::string& text) {
  std::istringstream in(text);
  return read_data_table(in, 1000);
}

// The cure the reader names for TEXT read as records of NVARS values: its
// table's fault's, else its layout's.
TableCure named_cure(const DataTable& t, int nvars) {
  const TableFault f = t.fault.kind != TableFault::None ? t.fault : lay_out_records(t, nvars).fault;
  return f.cure.kind != TableCure::None ? f.cure : cure_of(t, f, nvars);
}

TableCure cure_of_kind(TableCure::Kind kind, int column = 0, int span = 1) {
  TableCure cure;
  cure.kind = kind;
  cure.column = column;
  cure.span = span;
  return cure;
}

// Each file's cured text reads and lays out without a fault, and holds as
// many values that are not missing as the file's lines hold in their value
// columns (counted by hand beside each; where the cured records run over
// lines no count is taken), yet its values are not the file's.
TEST(TableCure, ACureWhoseValuesMoveOrMergeIsRefusedWhereTheCountsAgree) {
  struct Case {
    const char* what;
    std::string text;
    TableCure cure;
    int nvars;
  };
  const Case cases[] = {
      // Dropping the first column leaves lines of 3 items under a count of
      // 3 values: each record runs over two lines and reads the second
      // line's group, ego and alter as its values (1 1 2 | 1 2 1), where
      // the file's lines hold no value at all.
      {"a count line that reads a cured line's identifiers as values", "$NVAR:  3\n1 1 1 2\n2 1 2 1\n3 1 1 3\n4 1 3 1\n",
       cure_of_kind(TableCure::DropColumn), 3},
      // "class A" + "B" and "class" + "A B" are two labels, both numbered 1
      // by joining their words: 3 values each side (5, 6 and 7).
      {"a label numbering that merges two labels",
       "group ego alter talk\n\"class A\" B 1 2 5\nclass \"A B\" 2 1 6\n\"class A\" B 1 3 7\n",
       cure_of_kind(TableCure::NumberGroups, 0, 2), 1},
      // Group 1 written 1 and 1.0: Anna is numbered 1 on the first line and
      // 4 on the second, two persons of group 1 where the file has one; 2
      // values each side (5 and 6).
      {"a person numbering that makes one person two", "group,ego,alter,talk\n1,Anna,Bert,5\n1.0,Bert,Anna,6\n",
       cure_of_kind(TableCure::NumberPersons, 1), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DataTable t = table_of(c.text);
    ASSERT_FALSE(t.rows.empty());
    // The cured text loads as records: only the values' places refuse it.
    std::istringstream cured(cured_text(t, c.cure));
    const DataTable read = read_data_table(cured, 1000);
    ASSERT_EQ(read.fault.kind, TableFault::None) << cured_text(t, c.cure);
    ASSERT_EQ(lay_out_records(read, c.nvars).fault.kind, TableFault::None) << cured_text(t, c.cure);
    EXPECT_FALSE(cure_loads(t, c.cure, c.nvars)) << cured_text(t, c.cure);
  }
}

TEST(TableCure, TheReaderNamesNoCureThatLosesOrMovesValues) {
  struct Case {
    const char* what;
    std::string text;
    int nvars;
    TableFault::Kind fault;
  };
  const Case cases[] = {
      // Records over two lines (1,1,2 / 5,,7), one without an ego: the
      // lines dropped for an identifier missing are the records' second
      // lines too (5,,7 and 6,,8), and the two first lines left make one
      // record whose values are the second record's identifiers.
      {"records over lines, one without an ego", "$NVAR:  3\n1,1,2\n5,,7\n1,2,1\n6,,8\n1,,\n,,\n", 3,
       TableFault::EmptyId},
      // Person codes under a group written 1 and 1.0 (one group): numbered
      // apart, Anna and Bert are each two persons.
      {"person codes under a group written two ways", "group,ego,alter,talk\n1,Anna,Bert,5\n1.0,Bert,Anna,6\n", 1,
       TableFault::PersonCodes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DataTable t = table_of(c.text);
    const TableFault f = t.fault.kind != TableFault::None ? t.fault : lay_out_records(t, c.nvars).fault;
    EXPECT_EQ(f.kind, c.fault);
    EXPECT_EQ(named_cure(t, c.nvars).kind, TableCure::None);
  }
}

TEST(TableCure, ACureThatKeepsEveryValueIsNamed) {
  struct Case {
    const char* what;
    std::string text;
    int nvars;
    TableCure::Kind cure;
  };
  const Case cases[] = {
      {"row numbers, a value missing", "X,group,ego,alter,friend\n1,1,1,2,1\n2,1,2,1,-99\n3,2,3,4,1\n4,2,4,3,0\n", 1,
       TableCure::DropColumn},
      {"group labels", "group,ego,alter,friend\nA,1,2,1\nA,2,1,0\nB,3,4,1\nB,4,3,\n", 1, TableCure::NumberGroups},
      {"group labels with a blank", "group ego alter friend\nclass A 1 2 1\nclass A 2 1 -99\nclass B 3 4 1\nclass B 4 3 0\n",
       1, TableCure::NumberGroups},
      {"person codes", "group,ego,alter,friend\n1,Anna,Bert,1\n1,Bert,Anna,0\n2,Carl,Dora,1\n2,Dora,Carl,1\n", 1,
       TableCure::NumberPersons},
      {"the group column last", "ego,alter,friend,group\n1,2,1,1\n2,1,0,1\n3,4,1,2\n4,3,-99,2\n", 1,
       TableCure::MoveColumnFirst},
      {"a list of ties", "group,ego,alter\n1,1,2\n1,1,3\n1,2,1\n2,4,5\n2,5,4\n", 1, TableCure::ValueColumnOfOnes},
      {"a row of totals", "group,ego,alter,friend\n1,1,2,1\n1,2,1,0\nTotal,,,1\n", 1, TableCure::RemoveLines},
      {"a nomination left blank", "group,ego,alter,friend\n1,1,2,1\n1,1,NA,NA\n1,2,1,0\n", 1,
       TableCure::DropRecordsWithoutId},
      // Records over two lines under a title: removed, the lines left are
      // read as they stand.
      {"a title over records over lines", "Friendship study\ngroup ego alter friend talk\n1 1 2\n1 5\n1 2 1\n0 3\n", 2,
       TableCure::RemoveLines},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(named_cure(table_of(c.text), c.nvars).kind, c.cure);
  }
}

TEST(TableCure, ARecordDroppedAmongRecordsOverLinesIsAWholeOneWithoutValues) {
  // Records of 3 values over two lines of 3 items; the last record, on one
  // line of 6 items, has no ego. Dropped with its values all missing, the
  // lines left are the records as they stand; dropped with 9 9 9, three
  // values are lost.
  const std::string records = "$NVAR:  3\n1,1,2\n5,6,7\n1,2,1\n6,7,8\n";
  const TableCure cure = cure_of_kind(TableCure::DropRecordsWithoutId);
  EXPECT_TRUE(cure_loads(table_of(records + "1,,3,,,\n"), cure, 3));
  EXPECT_FALSE(cure_loads(table_of(records + "1,,3,9,9,9\n"), cure, 3));
  // A second line of a record without an ego is no record: dropped, the
  // record's first line is read with the next record's.
  EXPECT_FALSE(cure_loads(table_of(records + "1,1,3\n,5,\n1,3,1\n7,8,9\n1,2,3\n"), cure, 3));
}

TEST(TableCure, GroupLabelsWithABlankAfterRowNumbersKeepTheirValuesWhereOneIsMissing) {
  // Row numbers, then labels of two words, ego, alter and one value (-99
  // on the second line): the values are the items after the alter, 1, -99,
  // 1 and 0, three of them not missing on either side.
  const DataTable t =
      table_of("row group label ego alter friend\n1 class A 1 2 1\n2 class A 2 1 -99\n3 class B 3 4 1\n4 class B 4 3 0\n");
  TableCure cure = cure_of_kind(TableCure::NumberGroups, 0, 2);
  cure.first_dropped = true;
  EXPECT_TRUE(cure_loads(t, cure, 1)) << cured_text(t, cure);
  EXPECT_EQ(cured_text(t, cure), "group ego alter friend\n1 1 2 1\n1 2 1 -99\n2 3 4 1\n2 4 3 0\n");
}

}  // namespace
}  // namespace kebo
