// What the run writes is read by no one who could not read what it read:
// the files it makes (MAKE's matrices, a data file IMPORT made and SAVE
// wrote) and its log get no group or others' bits where a file it read kept
// the group or the others out. The owner's own bits stay.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>

#include "support/session.h"

namespace kebo::testing {
namespace {

// The file mode mask of these runs, given back after each.
class Mask {
 public:
  explicit Mask(mode_t mask) : was_(umask(mask)) {}
  ~Mask() { umask(was_); }
  Mask(const Mask&) = delete;
  Mask& operator=(const Mask&) = delete;

 private:
  mode_t was_;
};

// One group of three persons with one variable.
const std::string STUDY =
    "$NVAR:  1\n"
    "Group Ego Alter tie\n"
    "1 1 2 1\n1 1 3 0\n1 2 1 0\n1 2 3 1\n1 3 1 0\n1 3 2 0\n";

struct Case {
  unsigned read;  // the mode of the file read
  unsigned made;  // the mode of each file the run makes under the mask 022 (0644 without a read), by hand
};
// Group and others each keep their bits only where they could read.
const Case CASES[] = {{0644, 0644}, {0640, 0640}, {0604, 0604}, {0600, 0600}, {0400, 0600}, {0664, 0644}};

TEST(FileModes, MakesRawMatricesAndTheLogNoWiderThanTheDataFileRead) {
  Mask mask(022);
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.read);
    Session s;
    s.files = {{"study.dat", STUDY}};
    s.modes = {{"study.dat", c.read}};
    s.input = "study.dat\n\nMAKE RAW\n\ntie\n\nEXIT\n\n";
    SessionResult r = run_session(s);
    ASSERT_EQ(r.files.count("TIE1.dat"), 1u) << r.screen;
    EXPECT_EQ(r.files["TIE1.dat"], "0 1 0 \n0 0 1 \n0 0 0 \n");
    EXPECT_EQ(r.modes["TIE1.dat"], c.made);
    // The log was made before the data were read, and narrowed then.
    EXPECT_EQ(r.modes[r.log_name], c.made);
    EXPECT_EQ(r.modes["study.dat"], c.read);  // the file read keeps its own
  }
}

TEST(FileModes, ADataFileImportedFromMatricesIsSavedNoWiderThanTheMatrices) {
  // A new data file made from a matrix file only (no data file loaded).
  Mask mask(022);
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.read);
    Session s;
    s.files = {{"tie1.dat", "0 1 2\n3 0 4\n5 6 0\n"}};
    s.modes = {{"tie1.dat", c.read}};
    s.input = "$NONE\nIMPORT\nout\ny\ntie\n1\n\n\nSAVE\n\nEXIT\n\n";
    SessionResult r = run_session(s);
    ASSERT_EQ(r.files.count("out.dat"), 1u) << r.screen;
    EXPECT_NE(r.files["out.dat"].find(" 1     3     2       6.0000000 \n"), std::string::npos) << r.files["out.dat"];
    EXPECT_EQ(r.modes["out.dat"], c.made);
    EXPECT_EQ(r.modes[r.log_name], c.made);
  }
}

}  // namespace
}  // namespace kebo::testing
