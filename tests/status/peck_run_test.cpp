// One status-model run over one network: the network passed over, the
// fallbacks of the group models, model 12's left-out ego and the overflow
// lines, in a batch run after its first network (nothing is asked).
#include "status/peck_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "fit/simplex.h"
#include "lines/partopts.h"
#include "options.h"
#include "platform/console.h"
#include "status/peck_fit.h"
#include "status/peck_results_print.h"
#include "status/peck_state.h"
#include "status/stores.h"
#include "status_testing.h"
#include "support/numeric.h"

namespace kebo::testing {
namespace {

bool has(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }

class PeckRun : public StatusTest {
 protected:
  void SetUp() override {
    StatusTest::SetUp();
    PECKOPTS.reset();
    PARTOPTS.reset();
    SIMPOPTS.reset();
    SIMPFLAGS.reset();
    inmatrix.fill(MISS);
    for (int i = 0; i < NETDIM; ++i) ids[static_cast<std::size_t>(i)] = 101 + i;
    aparam.fill(7.0);
  }
  void TearDown() override {
    PECKOPTS.reset();
    PARTOPTS.reset();
    StatusTest::TearDown();
  }
  void network(const std::vector<std::vector<int>>& rows, const std::vector<int>& groups = {}) {
    call.N = static_cast<int>(rows.size());
    for (int i = 1; i <= call.N; ++i)
      for (int j = 1; j <= call.N; ++j)
        inmatrix[static_cast<std::size_t>(i - 1 + (j - 1) * NETDIM)] = rows[i - 1][j - 1];
    for (std::size_t k = 0; k < groups.size(); ++k) codes[k] = groups[k];
    call.GPKNOWN = !groups.empty();
  }
  bool run(int model) {
    call.INMATRIX = inmatrix.data();
    call.INGROUP = codes.data();
    call.PECKEGO = ids.data();
    call.MODEL = model;
    call.NETNUM = 3;
    call.BATCH = true;
    call.UNUSUAL = false;
    call.MISSVAL = MISS;
    return PECK(call, aparam.data());
  }
  std::array<int, NETDIM * NETDIM> inmatrix{};
  std::array<int, NETDIM> ids{}, codes{};
  std::array<double, 200> aparam{};
  PeckCall call;
  ScriptConsole sc;
};

// Four persons with an optimum inside (tests/status/reference/status_model0.R).
const std::vector<std::vector<int>> FOUR = {{MISS, 1, 1, 2}, {2, MISS, 2, 1}, {3, 1, MISS, 3}, {3, 2, 2, MISS}};

TEST_F(PeckRun, GroupModelWithoutGroupCodesFitsTheBasicModel) {
  struct Case {
    int model;
    const char* basic_line;  // the basic model's parameter line
  };
  for (const Case c : {Case{7, " constant b:"}, Case{4, " constant b:"}, Case{8, " constant c:"}}) {
    SCOPED_TRACE(c.model);
    sc.clear_output();
    network(FOUR);
    EXPECT_TRUE(run(c.model));
    EXPECT_TRUE(has(sc.screen_text(), " No group information read\n"));
    EXPECT_TRUE(has(sc.log_text(), c.basic_line));
    EXPECT_FALSE(has(sc.log_text(), "Group b parameters."));
    EXPECT_FALSE(has(sc.log_text(), "GROUP MEAN"));
    // R (status_model0.R): model 0's objective 10.126876 when the basic model is 0.
    if (c.model != 8) {
      EXPECT_TRUE(has(sc.log_text(), " Final likelihood:     10.12688\n"));
    }
  }
}

TEST_F(PeckRun, FailedGroupCheckSkipsOrFallsBack) {
  network(FOUR, {1, 1, 1, 1});  // one group only
  EXPECT_FALSE(run(8));
  EXPECT_TRUE(has(sc.log_text(), " There are not persons from two groups present\n Fitting skipped\n"));
  EXPECT_FALSE(has(sc.log_text(), "Final likelihood"));
  EXPECT_EQ(aparam[0], 7.0);  // unchanged

  sc.clear_output();
  PECKOPTS.FITBASIC = true;
  EXPECT_TRUE(run(8));
  EXPECT_TRUE(has(sc.log_text(), " Group Model Suppressed\n"));
  EXPECT_TRUE(has(sc.log_text(), " constant c:"));  // model 8 falls back to model 1
  EXPECT_FALSE(has(sc.log_text(), "GROUP MEAN"));   // and uses no group codes
  EXPECT_FALSE(has(sc.log_text(), " GP"));          // not even in the data echo
}

TEST_F(PeckRun, NetworksThatCannotBeFittedArePassedOverWithOneLine) {
  network({{MISS}});
  EXPECT_FALSE(run(0));
  EXPECT_TRUE(has(sc.log_text(), " Network 3 has fewer than two persons; it is not fitted.\n"));

  sc.clear_output();
  network({{MISS, 1}, {3, MISS}});
  call.EGOPOS = 1;
  EXPECT_FALSE(run(12));  // two persons less the ego
  EXPECT_TRUE(has(sc.log_text(), "fewer than two persons"));

  sc.clear_output();
  network({{MISS, 0, 4}, {MISS, MISS, MISS}, {5, MISS, MISS}});
  call.EGOPOS = 0;
  EXPECT_FALSE(run(0));
  EXPECT_TRUE(has(sc.log_text(), " No pair of network 3 can be counted; it is not fitted.\n"));
  EXPECT_EQ(aparam[0], 7.0);
}

TEST_F(PeckRun, ModelTwelveLeavesTheEgoOut) {
  // Person 3 of five is left out; the other four are the four-person network.
  network({{MISS, 1, 3, 1, 2}, {2, MISS, 1, 2, 1}, {1, 3, MISS, 2, 2}, {3, 1, 1, MISS, 3}, {3, 2, 3, 2, MISS}});
  call.EGOPOS = 3;
  EXPECT_TRUE(run(12));
  // The echo shows the four persons left (ego's row and column gone).
  EXPECT_TRUE(has(sc.log_text(), "  1|* 1 1 2 \n  2|2 * 2 1 \n  3|3 1 * 3 \n  4|3 2 2 * \n"));
  // R (status_model0.R): A = (2.652767, 1, 0.686855, 1), centred by hand (mean 1.334906).
  const double centred[] = {1.317861, -0.334906, -0.648051, -0.334906};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(near(aparam[static_cast<std::size_t>(i)], centred[i], 2e-5)) << i;
  // Persons are named by their ids, the ego's (103) among them no more.
  EXPECT_TRUE(has(sc.log_text(), "  104:"));
  EXPECT_FALSE(has(sc.log_text(), "  103:"));
}

TEST_F(PeckRun, OneSidedOutcomesOverflowWithAndWithoutHandling) {
  // Person 2 is below person 1 and equal to person 3, who is equal to 1:
  // the fit runs off toward a perfect fit.
  network({{MISS, 1, 2}, {3, MISS, 2}, {2, 2, MISS}});
  call.HANDLE = false;
  EXPECT_TRUE(run(0));
  EXPECT_TRUE(has(sc.screen_text(), " Stopped due to overflow\n"));
  EXPECT_TRUE(has(sc.log_text(), " Stopped due to overflow, probably some perfect fit\n"));
  EXPECT_TRUE(has(sc.log_text(), " Stopped, at iteration "));

  sc.clear_output();
  call.HANDLE = true;
  EXPECT_TRUE(run(0));
  EXPECT_TRUE(has(sc.screen_text(), " Handled overflow.\n"));
  EXPECT_TRUE(has(sc.log_text(), " Handled overflow\n"));
}

TEST_F(PeckRun, ShortcutsLeaveEveryLineAsThePlainRunGivesIt) {
  // A command's run of every model over two generated networks in three
  // groups (12 persons with a tenth of the cells missing, 9 in two separate
  // chains) and over four persons, one above everyone, whose fits run into
  // the overflow guard (with and without handling), then model 12's sweep
  // over the first, with the results step, the derivative listing, the
  // standard errors' trace and the results file: with the shortcuts on (the
  // command's tables kept, the rank from the inner products, the
  // minimiser's reused evaluations, the mirrored odds, the layout's own
  // gradient) every screen and log line, record and status is the plain
  // run's.
  const NetworkShape shapes[] = {{"12", 12, 11, 0.1, false, 0}, {"9, two chains", 9, 12, 0.0, true, 0}};
  struct Net {
    std::vector<std::vector<int>> rows;
    std::vector<int> groups;
  };
  std::vector<Net> nets;
  for (const NetworkShape& s : shapes) {
    load_generated(s);
    Net n;
    for (int i = 1; i <= s.n; ++i) {
      n.rows.emplace_back();
      for (int j = 1; j <= s.n; ++j) n.rows.back().push_back(PECKCOM.matrix(i, j));
      n.groups.push_back(PECKCOM.group(i));
    }
    nets.push_back(n);
  }
  const Net guard{{{MISS, 1, 1, 1}, {3, MISS, 2, 2}, {3, 2, MISS, 2}, {3, 2, 2, MISS}}, {1, 1, 2, 2}};
  auto command = [&](bool on, bool listings) {
    reset_status_stores();
    PECKOPTS.reset();
    PARTOPTS.reset();
    status_shortcuts() = on ? StatusShortcuts{} : StatusShortcuts::plain();
    PECKOPTS.PRTDERIV = listings;
    PECKOPTS.PRTSEFRM = listings;
    PECKRUN.FIXEDB = 0.75;
    // The partial order reduces by the least-Q* rule down to two lines, fitting after each step.
    PARTOPTS.MINQAGG = true;
    PARTOPTS.STOPATN = true;
    PARTOPTS.NSTOPLIN = 2;
    // The partitioning's pauses each take an empty line.
    ScriptConsole script(std::string(4000, '\n'));
    std::ostringstream records;
    PeckRowTables tables;
    call.TABLES = on ? &tables : nullptr;
    call.GPRESULTS = true;
    call.RESULTS = &records;
    call.RESULTS_STEP = [](const PeckFitOutcome& fit) {
      bool ierr = false;
      PECKRESULTS(fit, ierr);
    };
    std::vector<double> statuses;
    for (int model : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) {
      for (const Net& n : nets) {
        network(n.rows, n.groups);
        call.EGOPOS = 0;
        statuses.push_back(run(model));
        statuses.insert(statuses.end(), aparam.begin(), aparam.begin() + call.N);
      }
      for (bool handle : {false, true}) {
        network(guard.rows, guard.groups);
        call.EGOPOS = 0;
        call.HANDLE = handle;
        statuses.push_back(run(model));
        statuses.insert(statuses.end(), aparam.begin(), aparam.begin() + call.N);
        call.HANDLE = false;
      }
    }
    network(nets[0].rows);
    for (int ego = 1; ego <= call.N; ++ego) {
      call.EGOPOS = ego;
      statuses.push_back(run(12));
      statuses.insert(statuses.end(), aparam.begin(), aparam.begin() + call.N - 1);
    }
    status_shortcuts() = StatusShortcuts{};
    return std::make_tuple(script.screen_text(), script.log_text(), records.str(), statuses);
  };
  // With the derivative listing and the standard errors' trace, and without
  // them (the standard errors then read the rows in the tables).
  std::string log_on;
  for (bool listings : {true, false}) {
    SCOPED_TRACE(listings ? "listings" : "no listings");
    const auto [screen_on, on_log, records_on, statuses_on] = command(true, listings);
    const auto [screen_off, log_off, records_off, statuses_off] = command(false, listings);
    EXPECT_EQ(screen_on, screen_off);
    EXPECT_EQ(on_log, log_off);
    EXPECT_EQ(records_on, records_off);
    ASSERT_EQ(statuses_on.size(), statuses_off.size());
    for (std::size_t k = 0; k < statuses_on.size(); ++k)
      EXPECT_EQ(std::memcmp(&statuses_on[k], &statuses_off[k], sizeof(double)), 0) << k;
    EXPECT_EQ(has(on_log, "ATRAN * (FSTAR*A)"), listings);
    log_on = on_log;
  }
  // The run did what it is meant to: most fits with their results, and
  // underidentified ones (the separate chains).
  std::size_t fits = 0, under = 0;
  for (std::size_t at = log_on.find("Rank of matrix"); at != std::string::npos;
       at = log_on.find("Rank of matrix", at + 1))
    ++fits;
  for (std::size_t at = log_on.find("Model underidentified"); at != std::string::npos;
       at = log_on.find("Model underidentified", at + 1))
    ++under;
  EXPECT_GE(fits, 30u);  // models 1, 7 and 9 stop at the iteration limit on some networks: no results
  EXPECT_GE(under, 8u);
  EXPECT_TRUE(has(log_on, " Stopped due to overflow, probably some perfect fit\n"));
  EXPECT_TRUE(has(log_on, " Handled overflow\n"));
}

TEST_F(PeckRun, EachTableShortcutAloneAndARankThatFallsBackMatchThePlainRun) {
  // One command over two generated networks of 12 persons in three groups
  // (the second without any cell of person 5, whose status column is then
  // all zeros), models 0 and 8, with the results step and its file, the
  // command's tables kept across the fits. Every fit on the first network has
  // one entry of its derivative rows made tiny (1e-150), so the rank cannot be
  // taken from the inner products and the Gram-Schmidt passes run on the rows
  // themselves, which they overwrite: the tables must then no longer be
  // trusted by their pattern. Each shortcut alone, all of them, and all but
  // one of the three shortcuts of the tables give every line, record and
  // status of the plain run, to the bit.
  const NetworkShape shapes[] = {{"12", 12, 11, 0.1, false, 0}, {"12, person 5 absent", 12, 13, 0.1, false, 5}};
  std::vector<std::vector<std::vector<int>>> rows;
  std::vector<std::vector<int>> groups;
  for (const NetworkShape& s : shapes) {
    load_generated(s);
    rows.emplace_back();
    groups.emplace_back();
    for (int i = 1; i <= s.n; ++i) {
      rows.back().emplace_back();
      for (int j = 1; j <= s.n; ++j) rows.back().back().push_back(PECKCOM.matrix(i, j));
      groups.back().push_back(PECKCOM.group(i));
    }
  }
  struct Outcome {
    std::string screen, log, records;
    std::vector<double> statuses;
    int fallbacks = 0;  // fits whose tables were marked untrusted after the results step
  };
  auto command = [&](const StatusShortcuts& shortcuts) {
    reset_status_stores();
    PECKOPTS.reset();
    const ShortcutsScope scope(shortcuts);
    ScriptConsole script(std::string(400, '\n'));
    std::ostringstream records;
    PeckRowTables tables;
    call.TABLES = &tables;
    call.GPRESULTS = true;
    call.RESULTS = &records;
    Outcome out;
    bool tiny = false;
    call.RESULTS_STEP = [&tiny, &out](const PeckFitOutcome& fit) {
      if (tiny && fit.DERIV2 != nullptr) {
        // The first nonzero entry of the first row.
        for (int j = 1; j <= PECKCOM.NFREE; ++j) {
          double& v = fit.DERIV2[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(fit.LD)];
          if (v == 0.0) continue;
          v = std::copysign(1e-150, v);
          break;
        }
      }
      const bool clean = fit.PATTERN != nullptr && fit.PATTERN->CLEAN;
      bool ierr = false;
      PECKRESULTS(fit, ierr);
      if (tiny && clean && !fit.PATTERN->CLEAN) ++out.fallbacks;
    };
    for (int model : {0, 8}) {
      for (std::size_t k = 0; k < rows.size(); ++k) {
        network(rows[k], groups[k]);
        call.EGOPOS = 0;
        tiny = k == 0;
        out.statuses.push_back(run(model));
        out.statuses.insert(out.statuses.end(), aparam.begin(), aparam.begin() + call.N);
      }
    }
    out.screen = script.screen_text();
    out.log = script.log_text();
    out.records = records.str();
    return out;
  };
  const Outcome plain = command(StatusShortcuts::plain());
  // The plain run fitted and tested both networks: a rank line per fit.
  std::size_t ranks = 0;
  for (std::size_t at = plain.log.find("Rank of matrix"); at != std::string::npos;
       at = plain.log.find("Rank of matrix", at + 1))
    ++ranks;
  EXPECT_EQ(ranks, 4u);

  std::vector<ShortcutSetting> settings = {{"all shortcuts", StatusShortcuts{}}};
  const StatusShortcuts none = StatusShortcuts::plain();
  const std::pair<const char*, bool StatusShortcuts::*> switches[] = {
      {"kept tables", &StatusShortcuts::KEEP_TABLES},     {"sparse rank", &StatusShortcuts::SPARSE_RANK},
      {"rows in place", &StatusShortcuts::ROWS_IN_PLACE}, {"reused evaluations", &StatusShortcuts::REUSE_EVALUATIONS},
      {"mirrored odds", &StatusShortcuts::MIRRORED_ODDS}, {"layout gradient", &StatusShortcuts::LAYOUT_GRADIENT}};
  for (const auto& [name, member] : switches) {
    StatusShortcuts alone = none;
    alone.*member = true;
    settings.push_back({name, alone});
  }
  for (std::size_t k = 0; k < 3; ++k) {
    StatusShortcuts but = StatusShortcuts{};
    but.*switches[k].second = false;
    settings.push_back({switches[k].first, but});
    settings.back().name = k == 0 ? "all but kept tables" : (k == 1 ? "all but sparse rank" : "all but rows in place");
  }
  for (const ShortcutSetting& setting : settings) {
    SCOPED_TRACE(setting.name);
    const Outcome on = command(setting.shortcuts);
    EXPECT_EQ(on.screen, plain.screen);
    EXPECT_EQ(on.log, plain.log);
    EXPECT_EQ(on.records, plain.records);
    ASSERT_EQ(on.statuses.size(), plain.statuses.size());
    for (std::size_t k = 0; k < on.statuses.size(); ++k) EXPECT_TRUE(same_bits(on.statuses[k], plain.statuses[k])) << k;
    // Where the rank is taken from the inner products over a pattern, both
    // fits on the first network fell back to the passes over the rows.
    if (setting.shortcuts.SPARSE_RANK) {
      EXPECT_EQ(on.fallbacks, 2);
    }
  }
}

}  // namespace
}  // namespace kebo::testing
