// Shared pieces of the data-file tests: a fresh folder per test, clean
// stores, and the main program's reader call.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "app/load_questions.h"
#include "data/datafile.h"
#include "data/dyadstore.h"
#include "kebo_limits.h"
#include "options.h"
#include "support/file_text.h"
#include "support/temp_folder.h"

namespace kebo::testing {

// What one GETDATA call returned besides the store.
struct ReadOutcome {
  int lines = 0;
  UnreadValues unread;
  FileIdentity read_id;  // the file read, on the read's own look
  LoadOutcome outcome = LoadOutcome::Refused;
  LoadFacts facts;
};

class DataFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.emplace("data");
    reset_stores();
  }
  void TearDown() override {
    folder_.reset();
    reset_stores();
  }
  static void reset_stores() {
    DYADSTOR.reset();
    DATAOPTS.reset();
    DATASET.reset();
    reset_all_options();
  }
  static void write(const std::string& name, const std::string& text) { std::ofstream(name) << text; }
  static std::string read(const std::string& name) { return testing::text_of(name); }
  // The main program's load of `name` (its count questions answered from
  // the script), the load's facts and picture of its file put in place as
  // it puts them;
  // `maxrec` stands in for the store's capacity of records. Under `known`,
  // the store's counts are the ones offered.
  static ReadOutcome get_data(const std::string& name, bool known = false, int maxrec = MAXDYADS) {
    DyadStor& st = DYADSTOR;
    DataSet& ds = DATASET;
    ReadOutcome r;
    ds.DATANAME = name;
    LoadRequest request;
    request.MAXREC = maxrec;
    request.KNOWN = known;
    request.KNOWN_LINES = st.NDYADS;
    request.KNOWN_VARS = st.NVARS;
    request.DATANAME = ds.DATANAME;
    LoadReport report = GETDATA(request, ds.OUTSHORT, store_arrays());
    if (report.outcome == LoadOutcome::Whole || report.outcome == LoadOutcome::Part) {
      put_load_facts(report.facts);
      put_loaded_file(std::move(report.file));
    } else {
      st.NDYADS = 0;
      if (report.outcome == LoadOutcome::NoVariables) st.NVARS = 0;
    }
    r.facts = report.facts;
    r.outcome = report.outcome;
    r.lines = report.lines;
    r.unread = report.unread;
    r.read_id = report.read_id;
    return r;
  }

 private:
  std::optional<TempFolder> folder_;
};

}  // namespace kebo::testing
