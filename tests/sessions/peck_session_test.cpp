// The PECK command as a user meets it: the dialogue, a batch run of a status
// model over two networks, the group models, model 3's fixed b, the partial
// order after a partition, model 12's variable, the simplex with a restart,
// typed trial parameters, the group check and its fallback, the result files,
// and the dialogue's refusals. Expected parameters come from R's optim
// (tests/sessions/reference/peck_models.R) or by hand, never from the program.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "data/dyadstore.h"
#include "data/settings.h"
#include "options.h"
#include "support/numeric.h"
#include "support/session.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

constexpr int M = -99;  // missing

// Network 1: six persons 101..106 in teams 1, 1, 2, 2, 1, 2; network 2:
// eight persons 201..208 in teams 1, 2, 3, 1, 2, 3, 1, 2. RANK: 1 row person
// above, 2 equal, 3 column person above. ONE puts everybody in team 1; GAP
// uses teams 1 and 3 only; NEG holds a negative value.
const std::vector<std::vector<int>> NET1 = {{M, 1, 1, M, 1, 1}, {2, M, 1, 2, 1, 1}, {1, 1, M, 2, 2, 1},
                                            {2, 3, 3, M, 2, 1}, {3, M, 3, 2, M, 1}, {2, 2, 3, 2, 3, M}};
const std::vector<std::vector<int>> NET2 = {
    {M, 2, 1, 2, 1, 1, 1, 1}, {2, M, 1, 2, 1, 1, 2, M}, {2, 2, M, 2, 3, M, 1, 3}, {1, 2, 3, M, 1, 2, 1, 2},
    {3, 3, 3, 2, M, 2, 2, 2}, {3, 3, 3, 2, 3, M, 1, 2}, {M, 3, 3, 2, 2, 3, M, 1}, {3, 2, 2, 1, 3, 1, 2, M}};
const std::vector<int> TEAM1 = {1, 1, 2, 2, 1, 2};
const std::vector<int> TEAM2 = {1, 2, 3, 1, 2, 3, 1, 2};

std::string fixture() {
  std::ostringstream out;
  out << "$NVAR:  5\nGroup Ego Alter RANK TEAM ONE GAP NEG\n";
  auto group = [&](int g, const std::vector<std::vector<int>>& net, const std::vector<int>& team, int first_id) {
    const int n = static_cast<int>(net.size());
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        if (i == j) continue;
        out << g << ' ' << first_id + i << ' ' << first_id + j << ' ' << net[i][j] << ' ' << team[i] << " 1 "
            << (team[i] == 1 ? 1 : 3) << ' ' << (i == 0 && j == 1 ? -1 : 1) << '\n';
      }
  };
  group(1, NET1, TEAM1, 101);
  group(2, NET2, TEAM2, 201);
  return out.str();
}

SessionResult peck(const std::string& typed, const std::string& settings = "") {
  Session s;
  s.files = {{"peck.dat", fixture()}};
  if (!settings.empty()) s.files["KEBO.STS"] = settings;
  s.input = (settings.empty() ? "" : "n\n") + std::string("peck.dat\n\nPECK\n") + typed + "EXIT\n\n";
  return run_session(s);
}

// The answers of the command's opening in a batch run with TEAM over both
// networks, the results file on, up to and including the model number.
std::string batch_with_team(int model) { return "RANK\ny\nTEAM\nn\nn\ny\n" + std::to_string(model) + "\n"; }
// An interactive run without groups over network 1 alone.
std::string network_one(int model) { return "RANK\nn\ny\ny\n1\n" + std::to_string(model) + "\n"; }

// The number that follows `label` on the first line holding it at or after `pos`; pos moves past it.
double number_after(const std::string& log, std::size_t& pos, const std::string& label) {
  const std::size_t at = log.find(label, pos);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no " << label;
    return NAN;
  }
  pos = at + label.size();
  return std::strtod(log.c_str() + pos, nullptr);
}

// The values of the n person lines ("  id:  value") after `header`.
std::vector<double> person_values(const std::string& log, std::size_t& pos, const std::string& header, int n) {
  std::vector<double> v;
  std::size_t at = log.find("\n " + header + "\n", pos == 0 ? 0 : pos - 1);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no " << header;
    return v;
  }
  at = log.find('\n', at + 1) + 1;
  for (int k = 0; k < n; ++k) {
    const std::size_t colon = log.find(':', at);
    v.push_back(std::strtod(log.c_str() + colon + 1, nullptr));
    at = log.find('\n', colon) + 1;
  }
  pos = at;
  return v;
}

void expect_values(const std::vector<double>& got, const std::vector<double>& want, double tol) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], tol) << k;
}

// Printed to four decimals; the fit is accurate to about 1e-5.
constexpr double SHOWN = 1.2e-4;

TEST(Peck, ModelZeroInABatchRunMatchesR) {
  SessionResult r = peck(batch_with_team(0) + "\n\n");
  EXPECT_EQ(r.status, 0);
  const std::string log = r.log();
  std::size_t pos = log.find(" Analysis of network number  1\n");
  ASSERT_NE(pos, std::string::npos);
  // R: peck_models.R, model 0.
  EXPECT_NEAR(number_after(log, pos, " Final likelihood:"), 23.076263, 2e-5);
  expect_values(person_values(log, pos, "Single-normed:", 6),
                {0.943378, 0.508287, 0.826044, -0.277957, -0.461370, -1.538382}, SHOWN);
  expect_values(person_values(log, pos, "Normed:", 6), {0.445336, 0.239945, 0.389947, -0.131214, -0.217797, -0.726217},
                SHOWN);
  EXPECT_NEAR(number_after(log, pos, " slope m:"), 2.118351, SHOWN);
  EXPECT_NEAR(number_after(log, pos, " constant b:"), 0.686938, SHOWN);
  // Group means of the centred statuses, by hand from R's: teams 1 (101, 102, 105) and 2.
  EXPECT_NEAR(number_after(log, pos, " Mean status for group  1:"), (0.943378 + 0.508287 - 0.461370) / 3, 2e-5);
  const std::size_t second = log.find(" Analysis of network number  2\n");
  ASSERT_GT(second, pos);
  pos = second;
  EXPECT_NEAR(number_after(log, pos, " Final likelihood:"), 46.191025, 2e-5);
  expect_values(person_values(log, pos, "Single-normed:", 8),
                {1.256378, 1.023295, 0.210359, 0.140725, -0.460701, -0.851277, -1.080273, -0.238506}, SHOWN);
  EXPECT_NEAR(number_after(log, pos, " constant b:"), 0.814934, SHOWN);
  // Three teams in network 2.
  EXPECT_NE(log.find(" Mean status for group  3:", pos), std::string::npos);
  // The results file is named after the variable; no scores file was asked for.
  EXPECT_EQ(r.files.count("RANK-Results.Dat"), 1u);
  EXPECT_EQ(r.files.count("RANK.Ind"), 0u);
  // A batch run asks the once-per-command question at the first network only.
  std::size_t asked = 0;
  for (std::size_t at = r.screen.find("Are you doing something unusual"); at != std::string::npos;
       at = r.screen.find("Are you doing something unusual", at + 1))
    ++asked;
  EXPECT_EQ(asked, 1u);
}

TEST(Peck, GroupModelsWithTeamsMatchR) {
  struct Case {
    int model;
    int network;        // the network whose maximum R finds inside
    double objective;   // R: peck_models.R
    const char* label;  // a parameter line of the model, or ""
    double value;
  };
  const Case cases[] = {
      {1, 1, 21.068902, " constant c:", -1.413775},
      {1, 2, 46.155179, " constant c:", -0.120463},
      {2, 2, 45.289361, "", 0},
      {4, 1, 20.187877, "", 0},
      {6, 2, 46.188987, " Group # 1:  Multiplicative Slope Parameter:", 1.039055},
      {7, 1, 21.711938, " Propensity to equality for group  2:", 1.415586},
      {7, 2, 45.780683, " Propensity to equality for group  3:", 0.618104},
      {8, 1, 19.810092, " C parameter for group  1:", -2.125306},
      {8, 2, 43.353848, " Propensity to equality for group  2:", 1.478783},
      {9, 1, 21.544607, "    1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model * 10 + c.network);
    SessionResult r = peck(batch_with_team(c.model) + "\n\n");
    const std::string log = r.log();
    std::size_t pos = log.find(" Analysis of network number  " + std::to_string(c.network) + "\n");
    ASSERT_NE(pos, std::string::npos);
    // Model 4's objective is flat near its maximum: the minimiser stops close to it.
    EXPECT_NEAR(number_after(log, pos, " Final likelihood:"), c.objective, c.model == 4 ? 1e-4 : 2e-5);
    if (*c.label != '\0' && c.model != 9) {
      EXPECT_NEAR(number_after(log, pos, c.label), c.value, SHOWN);
    }
    if (c.model == 9) {
      // Group 1's b to other groups and within: R 0.148308, -0.349244.
      const std::size_t row = log.find("\n    1            ", pos);
      ASSERT_NE(row, std::string::npos);
      double b_other = 0, b_within = 0;
      std::istringstream(log.substr(row + 6, 50)) >> b_other >> b_within;
      EXPECT_NEAR(b_other, 0.148308, SHOWN);
      EXPECT_NEAR(b_within, -0.349244, SHOWN);
    }
  }
}

TEST(Peck, ModelThreeKeepsTheTypedB) {
  SessionResult r = peck(batch_with_team(3) + "\n\n0.5\n");
  const std::string log = r.log();
  // Asked once, at the first network; both networks keep b at 0.5, and
  // each network's log says so.
  const std::vector<std::string> told = {" Fitting model with fixed intercept", " Fixing b to  0.5"};
  EXPECT_TRUE(has_blocks(log, {{" Analysis of network number  1"}, told, {" Analysis of network number  2"}, told}));
  std::size_t pos = log.find(" Analysis of network number  1\n");
  EXPECT_NEAR(number_after(log, pos, " constant b:"), 0.5, 1e-12);
  EXPECT_NEAR(number_after(log, pos, " constant b:"), 0.5, 1e-12);
  // The question itself only once, on the screen.
  const std::size_t asked = r.screen.find("Fix to what number?");
  ASSERT_NE(asked, std::string::npos);
  EXPECT_EQ(r.screen.find("Fix to what number?", asked + 1), std::string::npos);
}

TEST(Peck, PartialOrderFitsOnlyComparablePairs) {
  // The options at the first network: stop at two lines, least Q* merges.
  const std::string options = "y\ny\n2\nn\nn\nn\nn\ny\nn\nn\nn\n";
  SessionResult r = peck(batch_with_team(5) + "\n\n" + options);
  const std::string log = r.log();
  std::size_t pos = log.find(" Analysis of network number  1\n");
  ASSERT_NE(pos, std::string::npos);
  // R: model 0's likelihood without the pairs (1,4), (4,1), (4,5), (5,4).
  EXPECT_NEAR(number_after(log, pos, " Final likelihood:"), 20.264423, 2e-5);
  EXPECT_NEAR(number_after(log, pos, " constant b:"), 0.288689, SHOWN);
  EXPECT_TRUE(has_blocks(log, {{"  101   104    0.0000     1.0000     0.0000 --Missing and apriori equal"},
                               {"  104   101    0.0000     1.0000*    0.0000 --A priori equal"}}));
  // The second network is partitioned and fitted without a question.
  EXPECT_NE(log.find(" Final likelihood:", log.find(" Analysis of network number  2\n")), std::string::npos);
  EXPECT_EQ(r.screen.find("Partion matrix first?"), std::string::npos);
}

// The values of variable `column` (1 = RANK) of the group's records in the saved data file.
std::vector<double> saved_column(const std::string& file, int column, int group = 1) {
  std::vector<double> v;
  std::istringstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    int g = 0, ego = 0, alter = 0;
    if (!(f >> g >> ego >> alter) || g != group) continue;
    double x = 0;
    for (int k = 1; k <= column; ++k) f >> x;
    v.push_back(x);
  }
  return v;
}

TEST(Peck, ModelTwelveLeavesItsVariableAndOffersNoSave) {
  // Network 1 alone, in a batch run (the once-per-command question at the first fit only).
  const std::string opening = "RANK\nn\nn\ny\n1\n12\n\n\n";
  SessionResult r = peck(opening + "SAVE\n\n");
  const std::vector<double> m12 = saved_column(r.files["peck.dat"], 6);
  ASSERT_EQ(m12.size(), 30u);
  // R: peck_models.R, model 0 without each ego; record (I, J) holds J's status.
  const double without[6][5] = {
      {1.010768, 1.182988, -0.243256, -0.086412, -1.864088}, {1.010768, 1.182988, -0.086412, -0.243256, -1.864088},
      {1.503094, 0.764062, -0.166207, -0.434991, -1.665958}, {0.780212, 0.305907, 0.586911, -0.426660, -1.246369},
      {0.530082, 0.229489, 0.661841, -0.278664, -1.142749},  {0.867994, 0.388965, 0.473122, -0.600522, -1.129559}};
  for (int e = 0; e < 6; ++e)
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(m12[static_cast<std::size_t>(e * 5 + k)], without[e][k], 5e-5) << e << k;
  std::size_t asked = 0;
  for (std::size_t at = r.screen.find("Are you doing something unusual"); at != std::string::npos;
       at = r.screen.find("Are you doing something unusual", at + 1))
    ++asked;
  EXPECT_EQ(asked, 1u);

  SessionResult quiet = peck(opening);
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.log().find("Data file has been changed"), std::string::npos);
  EXPECT_NE(quiet.log().find(" Session ended relatively normally"), std::string::npos);
}

TEST(Peck, ModelTwelveRefillsItsOwnVariableAndTakesAFreeName) {
  // The file's fifth variable is named M12Aparm: model 12 leaves it alone and
  // takes M12Apar2, which a second run fills again.
  std::string data = fixture();
  data.replace(data.find(" NEG\n"), 5, " M12Aparm\n");
  Session s;
  s.files = {{"peck.dat", data}};
  const std::string opening = "RANK\nn\nn\ny\n1\n12\n\n\n";
  s.input = "peck.dat\n\nPECK\n" + opening + "PECK\n" + opening + "LIST\nVIEW\nM12APAR2\n\n\n\nSAVE\n\nEXIT\n\n";  // VIEW waits after each page
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  const std::string took = " M12Aparm is the name of another variable; the statuses of model 12 go into M12Apar2.";
  const std::string again = " The statuses of model 12 replace those of group 1 in M12Apar2.";
  EXPECT_TRUE(has_blocks(r.log(), {{took}, {again}}));
  EXPECT_NE(r.screen.find(took + "\n"), std::string::npos);
  EXPECT_NE(r.screen.find(again + "\n"), std::string::npos);
  EXPECT_NE(r.screen.find(">RANK\nTEAM\nONE\nGAP\nM12APARM\nM12APAR2\n  \n"), std::string::npos);  // LIST
  const std::string& saved = r.files["peck.dat"];
  EXPECT_TRUE(saved.starts_with("$NVAR:  6\nGroup    Ego      Alter    RANK     TEAM     ONE      GAP      M12Aparm "
                                "M12Apar2  \n"));
  // The file's own M12Aparm keeps its values (NEG: -1 on record (101, 102), 1 elsewhere).
  const std::vector<double> own = saved_column(saved, 5);
  ASSERT_EQ(own.size(), 30u);
  for (std::size_t k = 0; k < own.size(); ++k) EXPECT_EQ(own[k], k == 0 ? -1.0 : 1.0) << k;
  // R: peck_models.R, model 0 without each ego; record (I, J) holds J's status.
  const double without[6][5] = {
      {1.010768, 1.182988, -0.243256, -0.086412, -1.864088}, {1.010768, 1.182988, -0.086412, -0.243256, -1.864088},
      {1.503094, 0.764062, -0.166207, -0.434991, -1.665958}, {0.780212, 0.305907, 0.586911, -0.426660, -1.246369},
      {0.530082, 0.229489, 0.661841, -0.278664, -1.142749},  {0.867994, 0.388965, 0.473122, -0.600522, -1.129559}};
  const std::vector<double> m12 = saved_column(saved, 6);
  ASSERT_EQ(m12.size(), 30u);
  for (int e = 0; e < 6; ++e)
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(m12[static_cast<std::size_t>(e * 5 + k)], without[e][k], 5e-5) << e << k;
  // VIEW by the new name shows the new values: record (101, 102) first.
  const std::size_t table = r.log().find(" Grp  Ego  Alter");
  ASSERT_NE(table, std::string::npos);
  const std::size_t head_end = r.log().find('\n', table);
  EXPECT_NE(r.log().substr(table, head_end - table).find("M12Apar2"), std::string::npos);
  std::istringstream row(r.log().substr(head_end + 1));
  double g = 0, ego = 0, alter = 0, value = 0;
  row >> g >> ego >> alter >> value;
  EXPECT_EQ(ego, 101);
  EXPECT_EQ(alter, 102);
  EXPECT_NEAR(value, without[0][0], 5e-5);
}

// R: peck_models.R, model 0 on network 1 without each ego; record (I, J)
// holds J's status.
constexpr double WITHOUT[6][5] = {
    {1.010768, 1.182988, -0.243256, -0.086412, -1.864088}, {1.010768, 1.182988, -0.086412, -0.243256, -1.864088},
    {1.503094, 0.764062, -0.166207, -0.434991, -1.665958}, {0.780212, 0.305907, 0.586911, -0.426660, -1.246369},
    {0.530082, 0.229489, 0.661841, -0.278664, -1.142749},  {0.867994, 0.388965, 0.473122, -0.600522, -1.129559}};

void expect_network_one_statuses(const std::vector<double>& m12) {
  ASSERT_EQ(m12.size(), 30u);
  for (int e = 0; e < 6; ++e)
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(m12[static_cast<std::size_t>(e * 5 + k)], WITHOUT[e][k], 5e-5) << e << k;
}

// Model 12 in a batch run over the one group chosen.
std::string model_twelve_on(int group) { return "RANK\nn\nn\ny\n" + std::to_string(group) + "\n12\n\n\n"; }

TEST(Peck, ModelTwelveNeverWritesAUsersVariableOfItsName) {
  // Model 12's M12Aparm is dropped and the user makes a copy of TEAM under
  // that name: the next model 12 leaves it alone and makes M12Apar2.
  Session s;
  s.files = {{"peck.dat", fixture()}};
  s.input = "peck.dat\n\nPECK\n" + model_twelve_on(1) + "DROP\nM12Aparm\nCREATE\n\nM12Aparm\n$TEAM\nEND\n\n\nPECK\n" +
            model_twelve_on(1) + "SAVE\n\nEXIT\n\n";
  SessionResult r = run_session(s);
  ASSERT_EQ(r.status, 0) << r.screen;
  const std::string took = " M12Aparm is the name of another variable; the statuses of model 12 go into M12Apar2.";
  EXPECT_TRUE(has_blocks(r.log(), {{took}}));
  EXPECT_EQ(r.log().find("The statuses of model 12 replace"), std::string::npos);
  const std::string& saved = r.files["peck.dat"];
  EXPECT_TRUE(saved.starts_with("$NVAR:  7\nGroup    Ego      Alter    RANK     TEAM     ONE      GAP      NEG      "
                                "M12Aparm M12Apar2  \n"))
      << saved;
  // The user's M12Aparm is TEAM: each ego's team on his records (fixture()).
  for (int g = 1; g <= 2; ++g) {
    const std::vector<int>& team = g == 1 ? TEAM1 : TEAM2;
    std::vector<double> want;
    for (int t : team) want.insert(want.end(), team.size() - 1, t);
    EXPECT_EQ(saved_column(saved, 6, g), want) << g;
  }
  expect_network_one_statuses(saved_column(saved, 7));
}

TEST(Peck, ModelTwelveOnAnotherGroupReplacesOnlyThatGroupsStatuses) {
  // Network 1, then (after DROP of a variable before M12Aparm, which moves it
  // one place on) network 2 into the same variable: network 1's statuses stay.
  Session s;
  s.files = {{"peck.dat", fixture()}};
  s.input = "peck.dat\n\nPECK\n" + model_twelve_on(1) + "DROP\nGAP\nPECK\n" + model_twelve_on(2) +
            "SAVE\n\nEXIT\n\n";
  SessionResult r = run_session(s);
  ASSERT_EQ(r.status, 0) << r.screen;
  const std::string replaced = " The statuses of model 12 replace those of group 2 in M12Aparm.";
  EXPECT_TRUE(has_blocks(r.log(), {{" Analysis of network number  2"}, {replaced}}));
  EXPECT_NE(r.screen.find(replaced + "\n"), std::string::npos);
  EXPECT_EQ(r.log().find("M12Apar2"), std::string::npos);
  const std::string& saved = r.files["peck.dat"];
  EXPECT_TRUE(
      saved.starts_with("$NVAR:  5\nGroup    Ego      Alter    RANK     TEAM     ONE      NEG      M12Aparm  \n"))
      << saved;
  expect_network_one_statuses(saved_column(saved, 5, 1));
  // Network 2's 56 records hold statuses now (none missing).
  const std::vector<double> second = saved_column(saved, 5, 2);
  ASSERT_EQ(second.size(), 56u);
  for (std::size_t k = 0; k < second.size(); ++k) EXPECT_NE(second[k], M) << k;
}

// Three networks for model 12's later runs: groups 1 and 3 are network 1
// (persons 101..106 and 301..306), group 2 is network 2. RANK as above; REV
// swaps outcomes 1 and 3; NONE is 0 everywhere (no pair can be counted);
// MIX is REV in group 1 and 0 in groups 2 and 3.
std::string m12_fixture() {
  std::ostringstream out;
  out << "$NVAR:  4\nGroup Ego Alter RANK REV NONE MIX\n";
  auto group = [&](int g, const std::vector<std::vector<int>>& net, int first_id) {
    const int n = static_cast<int>(net.size());
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        if (i == j) continue;
        const int v = net[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
        const int rev = v >= 1 && v <= 3 ? 4 - v : v;
        out << g << ' ' << first_id + i << ' ' << first_id + j << ' ' << v << ' ' << rev << " 0 " << (g == 1 ? rev : 0)
            << '\n';
      }
  };
  group(1, NET1, 101);
  group(2, NET2, 201);
  group(3, NET1, 301);
  return out.str();
}

// Model 12 of `var` in a batch run over one chosen group, or (group 0) over
// every group without group results.
std::string model_twelve_of(const std::string& var, int group) {
  if (group == 0) return var + "\nn\nn\nn\nn\n12\n\n\n";
  return var + "\nn\nn\ny\n" + std::to_string(group) + "\n12\n\n\n";
}

TEST(Peck, ALaterModelTwelveReplacesOnlyTheGroupsItFitted) {
  // The statuses of the reversed network 1 are those of network 1 negated
  // (R: peck_models.R, "model 12 reversed network 1").
  std::vector<double> reversed;
  for (const auto& row : WITHOUT)
    for (double a : row) reversed.push_back(-a);
  const std::string none_replaced = " No group's statuses in M12Aparm were replaced.";
  const std::string replaced_1 = " The statuses of model 12 replace those of group 1 in M12Aparm.";
  const std::string left_1 = " Group 1 is left as it was in M12Aparm: none of its fits gave statuses.";
  const std::string left_2_3 = " Groups 2 and 3 are left as they were in M12Aparm: none of their fits gave statuses.";
  struct Case {
    const char* what;
    std::string first, later;                // the two PECK runs
    std::vector<std::string> lines;          // after the later run, in order (screen and log)
    std::vector<std::string> absent;         // lines the later run must not print
    std::vector<double> group1;              // M12Aparm of group 1 after the later run
    bool others_as_before;                   // groups 2 and 3 keep the first run's values
  };
  std::vector<double> network_one;
  for (const auto& row : WITHOUT) network_one.insert(network_one.end(), std::begin(row), std::end(row));
  const std::vector<Case> cases = {
      {"fit, then a refit that fails", model_twelve_of("RANK", 1), model_twelve_of("NONE", 1),
       {none_replaced, left_1}, {replaced_1}, network_one, false},
      {"fit, then a refit with other statuses", model_twelve_of("RANK", 1), model_twelve_of("REV", 1),
       {replaced_1}, {none_replaced, left_1, "are left as they were"}, reversed, false},
      {"three groups, one refitted", model_twelve_of("RANK", 0), model_twelve_of("MIX", 0), {replaced_1, left_2_3},
       {none_replaced, left_1}, reversed, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.files = {{"m12.dat", m12_fixture()}};
    // SAVE after each run: the backup holds the first run's values.
    s.input = "m12.dat\n\nPECK\n" + c.first + "SAVE\n\nPECK\n" + c.later + "SAVE\n\nEXIT\n\n";
    SessionResult r = run_session(s);
    ASSERT_EQ(r.status, 0) << r.screen;
    const std::string later = r.log().substr(r.log().rfind(" *** PECK MENU ***"));
    std::vector<std::vector<std::string>> blocks;
    for (const std::string& l : c.lines) {
      blocks.push_back({l});
      EXPECT_NE(r.screen.find(l + "\n"), std::string::npos) << l;
    }
    EXPECT_TRUE(has_blocks(later, blocks)) << later;
    for (const std::string& l : c.absent) EXPECT_EQ(r.log().find(l), std::string::npos) << l;
    const std::string& saved = r.files["m12.dat"];
    const std::string& before = r.files["m12.BAK"];
    ASSERT_TRUE(saved.starts_with("$NVAR:  5\n")) << saved;
    const std::vector<double> g1 = saved_column(saved, 5, 1);
    ASSERT_EQ(g1.size(), c.group1.size());
    // The conjugate gradients stop within about 5e-5 of R's maximum (seen: 5.2e-5 from its own start).
    for (std::size_t k = 0; k < g1.size(); ++k) EXPECT_NEAR(g1[k], c.group1[k], 1e-4) << k;
    if (c.others_as_before) {
      // Group 3 is network 1 again; group 2's 56 values are those of the
      // first run, none missing.
      expect_network_one_statuses(saved_column(saved, 5, 3));
      const std::vector<double> g2 = saved_column(saved, 5, 2);
      EXPECT_EQ(g2, saved_column(before, 5, 2));
      ASSERT_EQ(g2.size(), 56u);
      for (double v : g2) EXPECT_NE(v, M);
    }
    // The user's variables are as they were.
    for (int v = 1; v <= 4; ++v)
      for (int g = 1; g <= 3; ++g) EXPECT_EQ(saved_column(saved, v, g), saved_column(before, v, g)) << v << ' ' << g;
  }
}

TEST(Peck, SimplexWithOneRestart) {
  // Not unusual, no partition, the simplex; restart once.
  SessionResult r = peck(network_one(0) + "\n\n\nS\ny\nn\n");
  const std::string screen = r.screen;
  // The method question has its prompt.
  EXPECT_NE(screen.find(" Method to use (C=Conjugate gradient; S=Simplex) ?\n ? "), std::string::npos);
  std::size_t first = screen.find(" Parameter # 1:");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(screen.find(" Parameter # 1:", first + 1), std::string::npos);
  EXPECT_TRUE(has_blocks(
      r.log(),
      {{" Method to use (C=Conjugate gradient;S=Simplex) S"}, {" Restart algorithm? y"}, {" Restart algorithm? n"}}));
  std::size_t pos = 0;
  EXPECT_NEAR(number_after(r.log(), pos, " Final likelihood:"), 23.076263, 2e-5);  // R: model 0, network 1
}

TEST(Peck, TrialParametersGiveTheirProbabilities) {
  // Unusual: no Monte Carlo, fake parameters; no partition; statuses 1 .. 0, b 0.5.
  SessionResult r = peck(network_one(0) + "\ny\nn\ny\n\n1\n.8\n.6\n.4\n.2\n0\nn\n0.5\n");
  const std::string log = r.log();
  // By hand: d = 0.2 and d = 1 with b = 0.5; the chi-square of the cooked model over the observed pairs.
  EXPECT_TRUE(has_blocks(log, {{" Single-normed:", "  101:    0.5000", "  102:    0.3000"},
                               {" constant b:    0.5000"},
                               {"    1     2    0.3311*    0.4469     0.2219 "},
                               {"    1     6    0.5741*    0.3482     0.0777 "},
                               {" Likelihood Chi-Sq of Cooked Model:   52.17410"}}));
  EXPECT_EQ(log.find("Final likelihood"), std::string::npos);
}

TEST(Peck, GroupCheckFailsWithAndWithoutTheBasicModel) {
  // ONE: everybody in team 1.
  const std::string typed = "RANK\ny\nONE\nn\nn\ny\n8\n\n\n";
  SessionResult off = peck(typed);
  EXPECT_TRUE(has_blocks(off.log(), {{" ********** WARNING ************",
                                      " There are not persons from two groups present", " Fitting skipped"},
                                     {" Analysis of network number  2"},
                                     {" Fitting skipped"}}));
  EXPECT_EQ(off.log().find("Final likelihood"), std::string::npos);

  SessionResult on = peck(typed, settings_file([] { PECKOPTS.FITBASIC = true; }));
  std::size_t pos = on.log().find(" Group Model Suppressed\n");
  ASSERT_NE(pos, std::string::npos);
  // Model 8 falls back to model 1. R: peck_models.R, model 1.
  EXPECT_NEAR(number_after(on.log(), pos, " Final likelihood:"), 21.068902, 2e-5);
  EXPECT_NEAR(number_after(on.log(), pos, " constant c:"), -1.413775, SHOWN);

  // GAP: teams 1 and 3, no team 2: refused for model 7.
  SessionResult gap = peck("RANK\ny\nGAP\nn\nn\ny\n7\n\n\n");
  EXPECT_TRUE(has_blocks(gap.log(), {{" No person is in Group 2."}, {" Fitting skipped"}}));
}

TEST(Peck, DialogueRefusals) {
  // 168: a negative value ends the command before any other question.
  SessionResult neg = peck("NEG\n");
  EXPECT_TRUE(has_blocks(
      neg.log(), {{numbered_line(168, "This variable has impermissable negative values given the current model.")}}));
  EXPECT_EQ(neg.screen.find("Split into groups"), std::string::npos);

  // 141 for 16, then 11 fits the Bradley-Terry model.
  SessionResult menu = peck("RANK\nn\nn\nn\ny\n16\n11\n\n");
  const std::string invalid = numbered_line(141, "Invalid Model number");
  // The answer is echoed as read, in 45 columns.
  EXPECT_TRUE(has_blocks(menu.log(), {{padded("  ? 16", 49), invalid}, {" *** PECK MENU ***"}, {padded("  ? 11", 49)}}));
  EXPECT_NE(menu.log().find(" Standard deviation of this group:"), std::string::npos);

  // 149: ego categories 1..3 (RANK) and alter categories 1..1 (ONE); the menu
  // again; then 13 without categories runs the test.
  // (The test runs on ONE, whose cells enumerate quickly.)
  SessionResult hier = peck("ONE\nn\nn\nn\ny\n13\n\ny\nRANK\nONE\n13\n\nn\n");
  EXPECT_TRUE(has_blocks(
      hier.log(),
      {{numbered_line(149, "Something wrong with type variables.")}, {" *** PECK MENU ***"}, {" Analysis of Gp# 1"}}));

  // 14: power 0 refused (101), 0.5 accepted with a remark; dimensions 0 refused, 7 reduced (135), then 2.
  SessionResult spatial = peck("RANK\nn\nn\nn\ny\n14\n\n\n\n0\n0.5\n0\n7\n2\nC\n\nC\n");
  EXPECT_TRUE(has_blocks(spatial.log(), {{numbered_line(101, "This must be a postive number.")},
                                         {" Well, that's pretty silly, but, whatever."},
                                         {numbered_line(101, "This must be a postive number.")},
                                         {numbered_line(135, "More than the maximum KEBO handles; reduced."),
                                          " Number of horizontal dimensions reduced to 5"},
                                         {" Analysis of network number  1"}}));
}

TEST(Peck, TheMenuShowsTheModelEnterRuns) {
  // The default is shown under the menu: 0 at first, then the number
  // accepted last. A number refused with error 141 is not kept: the menu
  // offers again what it offered before, a model Enter runs.
  struct Case {
    const char* name;
    const char* typed;
    std::vector<std::string> shown;  // the defaults under the menus, in order
  };
  const Case cases[] = {
      {"16 at the first menu", "RANK\nn\nn\nn\ny\n16\nEXIT\n", {"0", "0"}},
      {"-1, then 99", "RANK\nn\nn\nn\ny\n-1\n99\nEXIT\n", {"0", "0", "0"}},
      // 13 refused with error 149 (categories 1..3 and 1..1): the menu
      // offers 13; 16 then leaves 13 offered.
      {"16 after 13 and error 149", "ONE\nn\nn\nn\ny\n13\n\ny\nRANK\nONE\n16\nEXIT\n", {"0", "13", "13"}},
  };
  const std::string menu_end = "(15) Horizontal Spatial Influence Model\n (default=";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionResult r = peck(c.typed);
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> shown;
    for (std::size_t at = r.screen.find(menu_end); at != std::string::npos; at = r.screen.find(menu_end, at + 1)) {
      const std::size_t from = at + menu_end.size();
      shown.push_back(r.screen.substr(from, r.screen.find(')', from) - from));
    }
    EXPECT_EQ(shown, c.shown) << r.screen;
  }
}

TEST(Peck, EnterAfterARefusedModelNumberRunsTheModelOffered) {
  // 16 is refused with error 141; Enter then runs model 0, the one the menu
  // offers, as 0 typed would (R: peck_models.R, model 0, networks 1 and 2).
  SessionResult r = peck("RANK\ny\nTEAM\nn\nn\ny\n16\n\n\n\n");
  EXPECT_EQ(r.status, 0);
  const std::string log = r.log();
  EXPECT_TRUE(has_blocks(log, {{padded("  ? 16", 49), numbered_line(141, "Invalid Model number")},
                               {" *** PECK MENU ***"},
                               {padded("  ? ", 49)}}));
  std::size_t pos = log.find(" Analysis of network number  1\n");
  ASSERT_NE(pos, std::string::npos) << log;
  EXPECT_NEAR(number_after(log, pos, " Final likelihood:"), 23.076263, 2e-5);
  pos = log.find(" Analysis of network number  2\n", pos);
  ASSERT_NE(pos, std::string::npos) << log;
  EXPECT_NEAR(number_after(log, pos, " Final likelihood:"), 46.191025, 2e-5);
  const std::size_t refused = log.find("Invalid Model number");
  EXPECT_EQ(log.find("Invalid Model number", refused + 1), std::string::npos);  // Enter is not refused
}

TEST(Peck, ExitLeavesTheMenuAndTheGroupListAsksAgain) {
  // EXIT (any case) at the PECK MENU leaves the command: no model runs.
  for (const char* word : {"EXIT", "exit"}) {
    SCOPED_TRACE(word);
    SessionResult r = peck("RANK\nn\nn\nn\ny\n" + std::string(word) + "\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(has_blocks(r.log(), {{padded("  ? " + std::string(word), 49), "  ", " *** MAIN MENU ***"}})) << r.log();
    EXPECT_EQ(r.log().find("Value unchanged"), std::string::npos);
    EXPECT_EQ(r.screen.find("Value unchanged"), std::string::npos);
    EXPECT_EQ(r.log().find(" Analysis of network"), std::string::npos);
  }
  // EXIT at the typed group list: error 192 and the group question again;
  // no chooses both groups, so the results-file question follows.
  SessionResult r = peck("RANK\nn\nn\ny\nEXIT\nn\ny\nEXIT\n");
  EXPECT_TRUE(has_blocks(r.log(), {{" ignore end of line (don't press <CR> until all done).", numbered_line(192, "Group entry error."), padded("Do only some groups?", 80)},
                                   {padded("Write group level results to file?", 80)},
                                   {" *** PECK MENU ***"}}))
      << r.log();
}

TEST(Peck, ARememberedMainVariableIsOfferedOnlyWhenItCanBeTaken) {
  // NEG is refused (negative values); the next PECK does not offer it, so
  // Enter cannot meet the refusal again. RANK, taken, is offered next time.
  SessionResult r = peck("NEG\nPECK\nRANK\nn\nn\nn\ny\nEXIT\nPECK\n\nn\nn\nn\ny\nEXIT\n");
  EXPECT_EQ(r.status, 0);
  const std::string select = padded(" Select a main variable to use.", 43);
  const std::string reuse = " Press <CR> to re-use the following (or enter new):";
  EXPECT_TRUE(has_blocks(r.log(), {{select, "  > " + padded("NEG", 17)},
                                   {numbered_line(168, "This variable has impermissable negative values given the "
                                                       "current model.")},
                                   {select, "  > " + padded("RANK", 17)},
                                   {select, reuse, " " + padded("RANK", 60), "  > " + padded("", 17)}}))
      << r.log();
  EXPECT_EQ(r.log().find(reuse + "\n NEG"), std::string::npos);
}

// The answers of the defaults dialogue: the common (11) and simplex (4)
// defaults kept, then conjugate iterations, echo, hierarchy print, individual
// scores (yes), ids, degrees of freedom, standard-error trace, Bradley-Terry
// debug, predicted probabilities (no), derivatives, basic model.
const std::string DEFAULTS = std::string(15, '\n') + "\n\n\ny\n\n\n\n\nn\n\n\n";

TEST(Peck, DefaultsAreSavedAndScoresWrittenPerPerson) {
  SessionResult r = peck("RANK\ny\nTEAM\nn\nn\ny\n0\ny\n" + DEFAULTS + "\n");
  EXPECT_EQ(r.log().find(" Predicted probabilities."), std::string::npos);
  ASSERT_EQ(r.files.count("RANK.Ind"), 1u);
  const std::string ind = r.files["RANK.Ind"];
  // One record per person: network, position, id, centred and normed status, team (R: model 0).
  std::istringstream in(ind);
  int net = 0, i = 0, id = 0, team = 0;
  double single = 0, normed = 0;
  in >> net >> i >> id >> single >> normed >> team;
  EXPECT_EQ(net, 1);
  EXPECT_EQ(i, 1);
  EXPECT_EQ(id, 101);
  EXPECT_NEAR(single, 0.943378, 2e-5);
  EXPECT_NEAR(normed, 0.445336, 2e-5);
  EXPECT_EQ(team, 1);
  std::size_t records = 0;
  for (char ch : ind) records += ch == '\n';
  EXPECT_EQ(records, 14u);  // 6 + 8 persons

  // The next run reads the saved settings back: no probability table. The
  // scores file is asked for anew in every command.
  SessionResult next = peck(batch_with_team(0) + "\n\n", r.files["KEBO.STS"]);
  EXPECT_NE(next.log().find(" Final likelihood:"), std::string::npos);
  EXPECT_EQ(next.log().find(" Predicted probabilities."), std::string::npos);
  EXPECT_EQ(next.files.count("RANK.Ind"), 0u);
}

TEST(Peck, DefaultsRefuseCountsAndTolerancesOutOfRangeAndAskAgain) {
  // The common defaults: convergence criterion 0, then Enter; logit/probit
  // iterations -5, then Enter. The simplex: tolerance 0.0, then Enter;
  // evaluations 2147483647, then Enter. The conjugate gradients: 0, -5 and
  // 10000001, then 250. The rest as in DEFAULTS.
  const std::string common = "\n\n\n0\n\n-5\n\n" + std::string(6, '\n');
  const std::string simplex = "0.0\n\n2147483647\n\n\n\n";
  const std::string conjugate = "0\n-5\n10000001\n250\n";
  SessionResult r = peck("RANK\ny\nTEAM\nn\nn\ny\n0\ny\n" + common + simplex + conjugate + DEFAULTS.substr(16) + "\n");
  EXPECT_EQ(r.status, 0);
  const std::string POS = " The number must be positive; the current value is kept.";
  const std::string MOST = " The number must be at most 10000000; the current value is kept.";
  const std::string CG = "Maximum iterations for Conjugate algorithm?";
  EXPECT_TRUE(has_blocks(r.log(), {{POS, " Convergence criterion for logit/probit currently: 0.00100000"},
                                   {POS, " Maximum iterations for logit/probit currently:       30"},
                                   {POS, " Tolerance for root-finding & ML algorithms: .0000000000100"},
                                   {MOST, " Maximum iterations for Simplex algorithm:      3000"},
                                   {CG, "Press <CR> to keep current value of 400...", "  ? " + padded("0", 80), POS,
                                    CG, "Press <CR> to keep current value of 400...", "  ? " + padded("-5", 80), POS,
                                    CG, "Press <CR> to keep current value of 400...",
                                    "  ? " + padded("10000001", 80), MOST, CG,
                                    "Press <CR> to keep current value of 400...", "  ? " + padded("250", 80)}}));
  EXPECT_NE(r.log().find(" Final likelihood:"), std::string::npos);  // the fit follows
  // The settings saved hold the values kept and the one taken.
  std::istringstream in(r.files["KEBO.STS"]);
  reset_all_options();
  read_settings(in);
  EXPECT_EQ(PECKOPTS.CGMAXIT, 250);
  EXPECT_EQ(GLMOPTS.MAXIT, 30);
  EXPECT_EQ(SIMPOPTS.DS_ITER, 3000);
  EXPECT_EQ(GLMOPTS.CONVTOL, static_cast<double>(0.001F));
  reset_all_options();
}

TEST(Peck, AResultFileNamedLikeTheDataInUseIsNotWritten) {
  // The run of DefaultsAreSavedAndScoresWrittenPerPerson (results and scores
  // files) with the data file named as one of them: that file is refused with
  // MAKE's line and left as it was; the fit, its log and the other file go on.
  struct Case {
    const char* data;   // the data file's name, one of the result files
    const char* other;  // the result file still written
  };
  for (const Case& c : {Case{"RANK.Ind", "RANK-Results.Dat"}, Case{"RANK-Results.Dat", "RANK.Ind"}}) {
    SCOPED_TRACE(c.data);
    Session s;
    s.files = {{c.data, fixture()}};
    s.input = std::string(c.data) + "\n\nPECK\nRANK\ny\nTEAM\nn\nn\ny\n0\ny\n" + DEFAULTS + "\nEXIT\n\n";
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.files[c.data], fixture());
    const std::string refusal = " " + std::string(c.data) + " is a file of the data in use; it is not written over.";
    // R: peck_models.R, model 0 (as in ModelZeroInABatchRunMatchesR).
    EXPECT_TRUE(
        has_blocks(r.log(), {{refusal}, {" Analysis of network number  1"}, {" Final likelihood:     23.07626"}}))
        << r.log();
    EXPECT_NE(r.log().find(" Analysis of network number  2"), std::string::npos);
    EXPECT_NE(r.files[c.other], "");
  }
}

TEST(Peck, ScoresOfTheWithinBetweenModelComeGroupByGroup) {
  SessionResult within = peck("RANK\ny\nTEAM\nn\nn\ny\n4\ny\n" + DEFAULTS + "\n");
  // Network 1: team 1 (101, 102, 105), then team 2 (103, 104, 106); each record holds
  // network, position, id, team, within status and its normed form, between status and its normed form.
  std::istringstream in(within.files["RANK.Ind"]);
  std::vector<int> ids, teams;
  std::string line;
  for (int k = 0; k < 6 && std::getline(in, line); ++k) {
    std::istringstream f(line);
    int net = 0, i = 0, id = 0, team = 0;
    f >> net >> i >> id >> team;
    ids.push_back(id);
    teams.push_back(team);
  }
  EXPECT_EQ(ids, (std::vector<int>{101, 102, 105, 103, 104, 106}));
  EXPECT_EQ(teams, (std::vector<int>{1, 1, 1, 2, 2, 2}));

  // The group slope model writes no records, and so no file.
  SessionResult slopes = peck("RANK\ny\nTEAM\nn\nn\ny\n6\ny\n" + DEFAULTS + "\n");
  EXPECT_EQ(slopes.files.count("RANK.Ind"), 0u);
}

TEST(Peck, APerfectFitOverflowsWithAndWithoutHandling) {
  // Person 2 is below person 1 and equal to person 3, who is equal to 1.
  const std::string tiny = "$NVAR:  1\nGroup Ego Alter RANK\n1 1 2 1\n1 1 3 2\n1 2 1 3\n1 2 3 2\n1 3 1 2\n1 3 2 2\n";
  for (bool handle : {false, true}) {
    SCOPED_TRACE(handle);
    Session s;
    s.files = {{"tiny.dat", tiny}, {"KEBO.STS", settings_file([handle] { MODOPTS.HANDLE = handle; })}};
    // Not unusual, no partition, conjugate gradients; then the main menu again.
    s.input = "n\ntiny.dat\n\nPECK\nRANK\nn\n0\n\n\n\nC\nLIST\nEXIT\n\n";
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0);
    if (!handle) {
      EXPECT_NE(r.screen.find(" Stopped due to overflow\n"), std::string::npos);
      EXPECT_TRUE(has_blocks(r.log(), {{" Stopped due to overflow, probably some perfect fit"}}));
      EXPECT_NE(r.log().find(" Stopped, at iteration "), std::string::npos);
    } else {
      EXPECT_NE(r.screen.find(" Handled overflow.\n"), std::string::npos);
      EXPECT_TRUE(has_blocks(r.log(), {{" Handled overflow"}}));
    }
    EXPECT_NE(r.log().find(" Likelihood of Null Model:"), std::string::npos);
    EXPECT_NE(r.log().find(" Session ended relatively normally"), std::string::npos);
  }
}

// Five persons 501..505 in one team: 501 won every comparison, 505 lost every
// one, 502..504 drew or split theirs (502 = 503, 503 above 504, 504 above 502).
std::string run_off_fixture() {
  const std::vector<std::vector<int>> net = {
      {M, 1, 1, 1, 1}, {3, M, 2, 3, 1}, {3, 2, M, 1, 1}, {3, 1, 3, M, 1}, {3, 3, 3, 3, M}};
  std::ostringstream out;
  out << "$NVAR:  2\nGroup Ego Alter RANK TEAM\n";
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j)
      if (i != j) out << "1 " << 501 + i << ' ' << 501 + j << ' ' << net[i][j] << " 1\n";
  return out.str();
}

TEST(Peck, ConvergedOnlyWhereTheMinimisersTestHeld) {
  const std::string stopped = " The fit stopped before the minimum; the estimates are not reliable.";
  const std::string far = " The gradient at the end of the fit is far from zero; the estimates are not reliable.";
  const std::string run_off =
      " Some statuses are not finite: some persons won, or lost, every comparison with the rest.";
  const std::string no_equal = " A b parameter is not finite: none of its pairs was equal.";
  struct Case {
    const char* name;
    bool run_off_data;               // run_off_fixture() in place of the usual networks
    std::function<void()> settings;  // null: the defaults
    std::string typed;
    bool converged;  // "Converged at iteration: " (else "Stopped, at iteration ")
    bool stop_line, far_line, run_off_line, no_equal_line;
    double optimum;  // R's minimum of the objective (0: none exists)
    double above;    // the final likelihood at least this far above it
  };
  // R: peck_models.R, model 0 on network 1: the minimum 23.076263.
  const double net1 = 23.076263;
  const Case cases[] = {
      {"simplex", false, nullptr, network_one(0) + "\n\n\nS\nn\n", true, false, false, false, false, net1, 0.0},
      {"conjugate gradients", false, nullptr, network_one(0) + "\n\n\nC\n", true, false, false, false, false, net1,
       0.0},
      // 40 evaluations, then "Keep going?" answered no.
      {"simplex stopped at its limit", false, [] { SIMPOPTS.DS_ITER = 40; }, network_one(0) + "\n\n\nS\nn\nn\n", false,
       true, false, false, false, net1, 0.1},
      {"conjugate gradients at their limit", false, [] { PECKOPTS.CGMAXIT = 2; }, network_one(0) + "\n\n\nC\n", false,
       true, false, false, false, net1, 1e-3},
      // A tolerance of 5% of the values: met far from the minimum.
      {"simplex with a loose tolerance", false, [] { SIMPOPTS.DS_TOL = 0.05; }, network_one(0) + "\n\n\nS\nn\n", true,
       false, true, false, false, net1, 0.1},
      // No minimum exists (R: the objective keeps falling as 501's status
      // grows; BFGS runs it to 30): 501's status rises without bound, 505's
      // falls. Under the partial order 502 and 503, the only equal pair, are
      // not comparable: no counted pair is equal and b runs off too. The
      // conjugate gradients stop at an overflow; the simplex meets its test.
      {"model 5, one person won and one lost every comparison", true, nullptr,
       "RANK\nn\n5\n" + std::string(19, '\n') + "C\n", false, true, false, true, true, 0.0, 0.0},
      {"model 0 by the simplex on the same network", true, nullptr, "RANK\nn\n0\n\n\n\nS\nn\n", true, false, false,
       true, false, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.files = {{"peck.dat", c.run_off_data ? run_off_fixture() : fixture()}};
    if (c.settings) s.files["KEBO.STS"] = settings_file(c.settings);
    s.input = (c.settings ? "n\n" : "") + std::string("peck.dat\n\nPECK\n") + c.typed + "EXIT\n\n";
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0);
    const std::string log = r.log();
    EXPECT_EQ(log.find(" Converged at iteration: ") != std::string::npos, c.converged);
    EXPECT_EQ(log.find(" Stopped, at iteration ") != std::string::npos, !c.converged);
    for (const auto& [line, want] :
         {std::pair{stopped, c.stop_line}, {far, c.far_line}, {run_off, c.run_off_line}, {no_equal, c.no_equal_line}}) {
      EXPECT_EQ(has_blocks(log, {{line}}), want) << line;
      EXPECT_EQ(r.screen.find(line + "\n") != std::string::npos, want) << line;
    }
    if (c.optimum > 0.0) {
      std::size_t pos = 0;
      const double final = number_after(log, pos, " Final likelihood:");
      if (c.above == 0.0)
        EXPECT_NEAR(final, c.optimum, 2e-5);
      else
        EXPECT_GT(final, c.optimum + c.above);
    }
    // The results are printed as before.
    EXPECT_NE(log.find(" Likelihood of Null Model:"), std::string::npos);
  }
}

}  // namespace
}  // namespace kebo::testing

namespace kebo::testing {
namespace {

// The standard errors printed under `header` after `pos` (number, value lines).
std::vector<double> printed_errors(const std::string& log, std::size_t pos, const std::string& header) {
  std::vector<double> v;
  std::size_t at = log.find(header, pos);
  if (at == std::string::npos) return v;
  at = log.find('\n', log.find("------------------------------------", at)) + 1;
  for (;;) {
    const std::size_t end = log.find('\n', at);
    std::istringstream line(log.substr(at, end - at));
    int i = 0;
    double se = 0;
    if (!(line >> i >> se) || i != static_cast<int>(v.size()) + 1) break;
    v.push_back(se);
    at = end + 1;
  }
  return v;
}

TEST(Peck, StandardErrorsOfTheGroupAndAsymmetricModelsMatchR) {
  struct Case {
    int model;
    int network;
    std::vector<double> se;
  };
  // R: reference/peck_results_models.R, the networks with their teams: the inverse
  // of the expected information from numerical derivatives of the pair
  // probabilities at optim's fit.
  const Case cases[] = {
      // Model 2 on network 1 lies almost flat along one direction: network 2. (Model 4 is flat on
      // both networks; its fit stops at the iteration limit and so has no standard errors.)
      {2,
       2,
       {0.694218, 0.705605, 0.576801, 0.557889, 0.579869, 0.578489, 0.605356, 0.961166, 0.957106, 0.836059, 0.782949,
        0.814826, 0.891312, 0.940942, 0.786567}},
      {1, 1, {1.118619, 0.992052, 1.061418, 0.851247, 0.862518, 0.534470, 0.777311}},
      // Model 6 on network 1 has no maximum (group 1's slope grows): network 2.
      {6, 2, {0.965586, 0.879467, 0.583924, 0.569142, 0.552663, 0.589765, 0.709233, 0.343679, 0.665748, 0.687861}},
      {7, 1, {1.044173, 0.986999, 1.064488, 0.866994, 0.885858, 0.713246, 0.703074}},
      {8, 1, {1.265911, 1.271912, 1.241535, 0.973545, 1.171836, 0.905730, 0.976706, 1.525949, 1.397902}},
      {9, 1, {1.029341, 0.985209, 1.091331, 0.874034, 0.904567, 0.881016, 0.797605, 1.173180, 1.082563}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    SessionResult r = peck(batch_with_team(c.model) + "\n\n");
    const std::string log = r.log();
    const std::size_t pos = log.find(" Analysis of network number  " + std::to_string(c.network) + "\n");
    ASSERT_NE(pos, std::string::npos);
    const std::vector<double> se = printed_errors(log, pos, "Unnormed Parameters:");
    ASSERT_EQ(se.size(), c.se.size());
    for (std::size_t k = 0; k < se.size(); ++k) EXPECT_NEAR(se[k], c.se[k], 3e-4) << k;
    // Group codes take part: no normed list.
    EXPECT_EQ(log.find("Normed Parameters:"), std::string::npos);
  }
}

TEST(Peck, GroupResultsRecordVariants) {
  struct Case {
    int model;
    std::size_t fields1, fields2;  // networks 1 (2 teams) and 2 (3 teams)
  };
  // By hand: 16 fields, 10a but for models 7 to 9, the tail, MISSPCT.
  const Case cases[] = {{0, 23, 25}, {1, 20, 20}, {2, 23, 25}, {4, 21, 22},
                        {6, 23, 25}, {7, 24, 27}, {8, 26, 30}, {9, 26, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    SessionResult r = peck(batch_with_team(c.model) + (c.model == 3 ? "\n\n0.5\n" : "\n\n"));
    std::istringstream file(r.files["RANK-Results.Dat"]);
    std::vector<std::size_t> counts;
    std::vector<std::vector<double>> recs;
    for (std::string line; std::getline(file, line);) {
      std::istringstream in(line);
      recs.emplace_back();
      for (double v; in >> v;) recs.back().push_back(v);
      counts.push_back(recs.back().size());
    }
    ASSERT_EQ(counts, (std::vector<std::size_t>{c.fields1, c.fields2}));
    EXPECT_EQ(recs[0][0], 1.0);  // the network
    EXPECT_EQ(recs[1][0], 2.0);
    EXPECT_EQ(recs[0][9], static_cast<double>(c.model));  // the menu number
  }
}

TEST(Peck, DerivativeListingOfThirteenParametersInBlocks) {
  // Model 8 on network 2: 7 statuses, 3 group b and 3 group c parameters in
  // the long form ("L" keeps every other answer of the defaults dialogue).
  std::string keep;
  // Enter keeps the 25 answers before "In short form (S) or long form (L)?"
  // and the one after it, and the questions after the dialogue (a yes/no
  // question takes nothing but yes, no or Enter).
  for (int k = 0; k < 25; ++k) keep += "\n";
  keep += "L\n\n\n\n\n";
  SessionResult r = peck(batch_with_team(8) + "y\n" + keep, settings_file([] { PECKOPTS.PRTDERIV = true; }));
  const std::string log = r.log();
  const std::size_t two = log.find(" Analysis of network number  2\n");
  ASSERT_NE(two, std::string::npos);
  const std::string net2 = log.substr(two, log.find(" Checking for identifiability", two) - two);
  // Blocks of 6, 6 and 1 parameters; 53 counted pairs, three rows each, in every block.
  std::vector<std::size_t> widths;
  for (std::size_t at = net2.find("\n Gradient "); at != std::string::npos; at = net2.find("\n Gradient ", at + 1)) {
    std::istringstream in(net2.substr(at + 10, net2.find('\n', at + 1) - at - 10));
    std::size_t n = 0;
    for (double v; in >> v;) ++n;
    widths.push_back(n);
  }
  EXPECT_EQ(widths, (std::vector<std::size_t>{6, 6, 1}));
  const std::regex row("\n  [1-8], [1-8] [ABC] ");
  EXPECT_EQ(std::distance(std::sregex_iterator(net2.begin(), net2.end(), row), std::sregex_iterator()), 3 * 3 * 53);
}

TEST(Peck, ModelThreeLeavesItsFixedBOutOfTheResults) {
  // Network 1: 6 persons, 28 counted pairs (NOBS 56); p = 5 statuses, b fixed.
  SessionResult r = peck(batch_with_team(3) + "\n\n0.5\n");
  const std::string log = r.log();
  const std::size_t pos = log.find(" Analysis of network number  1\n");
  ASSERT_NE(pos, std::string::npos);
  EXPECT_NE(log.find(" Rank of matrix:  5\n", pos), std::string::npos);
  EXPECT_NE(log.find("with null model:", pos), std::string::npos);
  EXPECT_NE(log.find(" at   4 degrees of freedom.\n", pos), std::string::npos);  // 5 - 1
  EXPECT_NE(log.find(" at  51 degrees of freedom.\n", pos), std::string::npos);  // 56 - 5
  EXPECT_NE(log.find(" at  55 degrees of freedom.\n", pos), std::string::npos);  // 56 - 1
  EXPECT_EQ(printed_errors(log, pos, "Unnormed Parameters:").size(), 5u);
}

}  // namespace
}  // namespace kebo::testing
