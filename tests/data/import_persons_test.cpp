// IMPORT appending to data: row and column k of a group's matrix are the
// group's k-th person in ascending identifier order, whatever the gaps
// between identifiers, for the cells and for each person's self value, and
// a series with a missing file leaves the files after it on their own
// groups' persons.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/data_testing.h"
#include "data/dyadstore.h"
#include "data/import.h"
#include "platform/console.h"

namespace kebo {
namespace {

class ImportPersons : public testing::DataFolder {
 protected:
  void SetUp() override {
    DataFolder::SetUp();
    IMPORT_MEMORY.reset();
  }
};

// A store of one variable over GROUPS (each a list of ascending person
// identifiers), records in the standard order; the value of a record is
// 1000 * group + 10 * (k of ego) + (k of alter).
void store_of(const std::vector<std::vector<int>>& groups) {
  DyadStor& st = DYADSTOR;
  int d = 0;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const auto& persons = groups[g];
    for (std::size_t i = 0; i < persons.size(); ++i) {
      for (std::size_t j = 0; j < persons.size(); ++j) {
        if (i == j) continue;
        ++d;
        st.COMID[static_cast<std::size_t>(d)] = static_cast<int>(g) + 1;
        st.EGO[static_cast<std::size_t>(d)] = persons[i];
        st.ALTER[static_cast<std::size_t>(d)] = persons[j];
        st.VARS(1, d) = 1000.0 * static_cast<double>(g + 1) + 10.0 * static_cast<double>(i + 1) +
                        static_cast<double>(j + 1);
      }
    }
    st.COMTOT[g + 1] = static_cast<int>(persons.size());
    DATASET.GROUPIN[g + 1] = true;
  }
  st.NDYADS = d;
  st.NVARS = 1;
  st.NGROUPS = static_cast<int>(groups.size());
  DATASET.VARNAME[1] = "old";
  st.CAPSNAME[1] = "OLD";
  DATASET.NODATA = false;
}

// The matrix file of a group of N persons, diagonals present: cell (i, j)
// is 100 * group + 10 * i + j, the diagonal cell 500 + 100 * group + i.
std::string matrix(int group, int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      text += (j > 1 ? " " : "") + std::to_string(i == j ? 500 + 100 * group + i : 100 * group + 10 * i + j);
    }
    text += "\n";
  }
  return text;
}

TEST_F(ImportPersons, RowKIsTheKthPersonAndASeriesWithAMissingFileKeepsEachGroupsOwnSelfValues) {
  struct Case {
    const char* what;
    std::vector<std::vector<int>> groups;
  };
  const Case cases[] = {
      // Group 2's file is missing: group 3's rows are its own persons, not the
      // rows read before them (3) nor the first group's.
      {"consecutive identifiers", {{1, 2, 3}, {4, 5}, {6, 7, 8}}},
      {"identifiers with gaps", {{101, 105, 110}, {201, 202}, {301, 305, 306}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_stores();
    store_of(c.groups);
    write("sv1.dat", matrix(1, 3));
    write("sv3.dat", matrix(3, 3));
    std::filesystem::remove("sv2.dat");
    // Append; series sv up to group 3; diagonals present and preserved.
    ScriptConsole script("A\ny\nsv\n3\ny\ny\n");
    bool ierr = false;
    ASSERT_EQ(IMPORT(ierr), ImportEnd::Appended) << script.log_text();
    EXPECT_FALSE(ierr);
    ASSERT_EQ(DYADSTOR.NVARS, 2);
    const double miss = DATAOPTS.MISSVAL;
    for (int d = 1; d <= DYADSTOR.NDYADS; ++d) {
      SCOPED_TRACE(d);
      // The old variable's code gives the group and the persons' places.
      const int code = static_cast<int>(DYADSTOR.VARS(1, d));
      const int g = code / 1000, i = code / 10 % 10, j = code % 10;
      EXPECT_EQ(DYADSTOR.VARS(2, d), g == 2 ? miss : 100.0 * g + 10.0 * i + j);
    }
    for (std::size_t g = 0; g < c.groups.size(); ++g) {
      for (std::size_t i = 0; i < c.groups[g].size(); ++i) {
        const int person = c.groups[g][i];
        SCOPED_TRACE(person);
        const double self = g == 1 ? miss : 500.0 + 100.0 * static_cast<double>(g + 1) + static_cast<double>(i + 1);
        EXPECT_EQ(DATASET.DIAGS(person, 2), self);
        EXPECT_EQ(DATASET.DIAGREAD[static_cast<std::size_t>(person)], g != 1);
      }
    }
  }
}

TEST_F(ImportPersons, AFileLargerThanItsGroupIsRefusedWhateverItsIdentifiers) {
  store_of({{101, 105, 110}});
  write("sv1.dat", matrix(1, 4));
  ScriptConsole script("A\ny\nsv\n1\ny\ny\n");
  bool ierr = false;
  EXPECT_EQ(IMPORT(ierr), ImportEnd::Unchanged);
  EXPECT_TRUE(ierr);
  EXPECT_EQ(DYADSTOR.NVARS, 1);
}

}  // namespace
}  // namespace kebo
