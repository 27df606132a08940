// PECK menu items 11, 13, 14 and 15 as a user meets them: the Bradley-Terry
// statuses (R: reference/bradley_terry.R), the combinatorial hierarchy's
// shares without and with categories and its records (Python:
// reference/hierarchy_session.py, exact fractions), and the spatial
// influence model's report blocks, records and questions.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/session.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

int count_occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

SessionResult run(const std::string& file, const std::string& data, const std::string& typed) {
  Session s;
  s.files = {{file, data}};
  s.input = file + "\n\nPECK\n" + typed + "EXIT\n\n";
  return run_session(s);
}

// Three groups of three persons; a record's value is how often its ego beat its alter.
// Group 2 misses 6 > 5; in group 3 person 7 never lost; group 4 has two persons
// and group 5 no win at all. In group 6 the reference (person 17) beat everyone; in
// group 7 persons 18 and 19 beat 20 and 21 every time.
const std::string BT = R"($NVAR:  1
Group Ego Alter WINS
1 1 2 2
1 1 3 1
1 2 1 3
1 2 3 1
1 3 1 5
1 3 2 4
2 4 5 2
2 4 6 1
2 5 4 3
2 5 6 1
2 6 4 5
2 6 5 -99
3 7 8 2
3 7 9 1
3 8 7 0
3 8 9 1
3 9 7 0
3 9 8 4
4 10 11 2
4 11 10 1
5 12 13 0
5 13 12 0
6 14 15 2
6 14 16 1
6 14 17 0
6 15 14 1
6 15 16 1
6 15 17 0
6 16 14 1
6 16 15 2
6 16 17 0
6 17 14 3
6 17 15 1
6 17 16 2
7 18 19 2
7 18 20 2
7 18 21 1
7 19 18 1
7 19 20 1
7 19 21 2
7 20 18 0
7 20 19 0
7 20 21 1
7 21 18 0
7 21 19 0
7 21 20 3
)";

TEST(Spatial, BradleyTerryStatusesGroupByGroup) {
  // Main variable, no split, all groups at once, all groups, results kept on, item 11, no defaults.
  SessionResult r = run("bt.dat", BT, "WINS\nn\nn\nn\n\n11\n\n");
  EXPECT_EQ(r.status, 0);
  // R: reference/bradley_terry.R (glm(y ~ 0 + X, family = binomial, weights = v)); the
  // standard deviations by hand over the statuses and the reference's 0.
  EXPECT_TRUE(has_blocks(
      r.log(), {{" Status for person   1:  -1.6776", " Status for person   2:  -1.3183",
                 " Standard deviation of this group:     0.72", " -2LH Chi-Sq:    17.15100 at      4 df => p=0.001807"},
                {" Status for person   1:  -1.0608", " Status for person   2:  -0.1722",
                 " Standard deviation of this group:     0.46", " -2LH Chi-Sq:    14.25376 at      3 df => p=0.002579"},
                {" Status for person   1:        . not estimable", " Status for person   2:  -1.3863",
                 " Standard deviation of this group:     0.69", " -2LH Chi-Sq:     5.00402 at      1 df => p=0.025288"},
                // By hand: b1 = ln 2, -2LL = -2 (2 ln 2/3 + ln 1/3), SD = b1 / 2;
                // R: pchisq(3.819085, 1, lower.tail = FALSE).
                {" Status for person   1:   0.6931", " Standard deviation of this group:     0.35",
                 " -2LH Chi-Sq:     3.81909 at      1 df => p=0.050672"},
                {" Analysis of network number  5",
                 " DCTGLM: no row has all its values and a positive frequency; no estimates."},
                // Every status is against the reference, person 4. Group 6: glm on every row sends all
                // three to about -20; -2LL and its degrees of freedom from the 6 rows among persons 1..3
                // (2 contrasts). Group 7: glm sends persons 1 and 2 to about +20 and person 3 to
                // log(1/3); -2LL from the pairs 1-2 and 3-4 (4 rows, 2 contrasts). R: reference/bradley_terry.R.
                {" Analysis of network number  6"},
                {" Status for person   1:        . not estimable", " Status for person   2:        . not estimable",
                 " Status for person   3:        . not estimable",
                 " No status can be estimated against the reference person   4: the wins cut it off.",
                 // No status is estimated: the standard deviation of none is missing.
                 " Standard deviation of this group:        .", " -2LH Chi-Sq:    10.41076 at      4 df => p=0.034049"},
                {" Analysis of network number  7"},
                {" Status for person   1:        . not estimable", " Status for person   2:        . not estimable",
                 " Status for person   3:  -1.0986", " Standard deviation of this group:     0.55",
                 " -2LH Chi-Sq:     8.31777 at      2 df => p=0.015625"}}));
  EXPECT_NE(r.screen.find(" DCTGLM: no row has all its values and a positive frequency; no estimates."),
            std::string::npos);
  EXPECT_NE(r.screen.find(" Status for person   1:        . not estimable"), std::string::npos);
  // Every group is named under its header, on the screen too.
  for (int g = 1; g <= 7; ++g)
    EXPECT_NE(r.screen.find(" Analysis of network number  " + std::to_string(g)), std::string::npos) << g;
  EXPECT_EQ(count_occurrences(r.log(), " No status can be estimated"), 1);
}

// A group of six whose last person has no comparison at all: the last person
// who has one, person 5, is the reference, as R's glm finds on the same design
// (person 6's rows have weight 0, so person 5's column is aliased).
TEST(Spatial, BradleyTerryWhenTheLastPersonHasNoComparison) {
  std::string data = "$NVAR:  1\nGroup Ego Alter WINS\n";
  const int wins[6][6] = {{0, 2, 1, 3, 0, 0}, {1, 0, 2, 1, 1, 0}, {2, 1, 0, 2, 1, 0},
                          {1, 1, 0, 0, 0, 0}, {2, 3, 1, 2, 0, 0}, {0, 0, 0, 0, 0, 0}};
  for (int e = 1; e <= 6; ++e) {
    for (int a = 1; a <= 6; ++a) {
      if (a == e) continue;
      data += "1 " + std::to_string(e) + " " + std::to_string(a) + " " + std::to_string(wins[e - 1][a - 1]) + "\n";
    }
  }
  SessionResult r = run("bt6.dat", data, "WINS\nn\n11\n\n");
  EXPECT_EQ(r.status, 0);
  // R: reference/bradley_terry.R, group 8 (statuses -1.362213 -1.335229 -0.847704 -2.447620,
  // sd 0.795645 over them and person 5's 0, -2LL 30.35087 on 13 df, p 0.004191).
  const std::string moved =
      " Person 6 has no comparison with anyone; the statuses are against person 5, the last person who has one.";
  EXPECT_TRUE(has_blocks(r.log(), {{" Analysis of network number  1", moved, " Status for person   1:  -1.3622",
                                     " Status for person   2:  -1.3352", " Status for person   3:  -0.8477",
                                     " Status for person   4:  -2.4476",
                                     " Status for person   6:        . not estimable",
                                     " Standard deviation of this group:     0.80",
                                     " -2LH Chi-Sq:    30.35087 at     13 df => p=0.004191"}}))
      << r.log();
  EXPECT_NE(r.screen.find(moved), std::string::npos);
  EXPECT_EQ(r.log().find("No status can be estimated"), std::string::npos);
}

// Group 1: four persons (categories 3, 3, 4, 4); group 2: ten persons
// (categories 3 for 11..15, 4 for 16..20), its 90 values from
// ../spatial/reference/hierarchy_exact.py. CAT is the ego's category, ACAT the alter's.
std::string hierarchy_data() {
  const std::vector<int> g1 = {2, 0, 1, 0, 1, 0, 3, 0, 1, 0, 1, 1};
  const std::vector<int> g2 = {0, 1, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0,
                               1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                               0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0,
                               0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0};
  std::ostringstream out;
  out << "$NVAR:  3\nGroup Ego Alter VAL CAT ACAT\n";
  auto group = [&](int g, int n, int first, const std::vector<int>& values) {
    std::size_t k = 0;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        if (i == j) continue;
        out << g << ' ' << first + i << ' ' << first + j << ' ' << values[k++] << ' ' << (i < n / 2 ? 3 : 4) << ' '
            << (j < n / 2 ? 3 : 4) << '\n';
      }
  };
  group(1, 4, 1, g1);
  group(2, 10, 11, g2);
  return out.str();
}

TEST(Spatial, HierarchySharesWithoutAndWithCategories) {
  const std::string data = hierarchy_data();
  // One cell per group. Python: reference/hierarchy_session.py.
  SessionResult whole = run("hier.dat", data, "VAL\nn\nn\nn\n\n13\n\nn\n");
  EXPECT_EQ(whole.status, 0);
  EXPECT_TRUE(has_blocks(whole.log(), {{" Analysis of Gp# 1"},
                                       {" p-value (proportion <): 0.3308  proportion>: 0.5067 proportion =0.1625"},
                                       {" Analysis of Gp# 2"},
                                       {" p-value (proportion <): 0.1945  proportion>: 0.7588 proportion =0.0467"}}));
  // The records: group, ego category, alter category, P<, P>.
  std::istringstream rec(whole.files["VAL-Results.Dat"]);
  int g = 0, i = 0, j = 0;
  double below = 0, above = 0;
  rec >> g >> i >> j >> below >> above;
  EXPECT_EQ(g, 1);
  EXPECT_EQ(i, 1);
  EXPECT_EQ(j, 1);
  EXPECT_NEAR(below, 0.330824, 1e-6);
  EXPECT_NEAR(above, 0.506717, 1e-6);

  // Categories 3 and 4 become 1 and 2; cells keyed (ego, alter).
  SessionResult cells = run("hier.dat", data, "VAL\nn\nn\nn\n\n13\n\ny\nCAT\nACAT\n");
  EXPECT_EQ(cells.status, 0);
  EXPECT_TRUE(has_blocks(cells.log(), {{" Analysis of Gp# 1"},
                                       {" p-value (proportion <): 0.0000  proportion>: 0.5000 proportion =0.5000"},
                                       {" p-value (proportion <): 0.2500  proportion>: 0.0000 proportion =0.7500"},
                                       {" p-value (proportion <): 0.0156  proportion>: 0.7969 proportion =0.1875"},
                                       {" p-value (proportion <): 0.5000  proportion>: 0.0000 proportion =0.5000"},
                                       {" Analysis of Gp# 2"}}));
  std::istringstream rec2(cells.files["VAL-Results.Dat"]);
  std::string line;
  std::vector<std::string> first;
  for (int k = 0; k < 4 && std::getline(rec2, line); ++k) first.push_back(line.substr(0, 7));
  EXPECT_EQ(first, (std::vector<std::string>{" 1 1 1 ", " 1 1 2 ", " 1 2 1 ", " 1 2 2 "}));
}

// Group 1: five persons 101..105, person 105 without ties and one missing
// cell; group 2: four persons 201..204. TIE is dichotomous, CNT counts.
const std::string SPATIAL_DATA = [] {
  const std::vector<std::vector<int>> tie1 = {
      {0, 1, 1, 0, 1}, {1, 0, 1, -99, 0}, {0, 1, 0, 1, 1}, {1, 0, 1, 0, 1}, {0, 0, 0, 0, 0}};
  const std::vector<std::vector<int>> cnt1 = {
      {0, 3, 1, 0, 2}, {1, 0, 4, -99, 0}, {0, 2, 0, 1, 3}, {2, 0, 1, 0, 1}, {1, 0, 2, 1, 0}};
  const std::vector<std::vector<int>> tie2 = {{0, 1, 0, 1}, {1, 0, 1, 1}, {0, 0, 0, 1}, {1, 1, 0, 0}};
  const std::vector<std::vector<int>> cnt2 = {{0, 2, 0, 1}, {1, 0, 3, 1}, {0, 1, 0, 2}, {4, 1, 0, 0}};
  std::ostringstream out;
  out << "$NVAR:  2\nGroup Ego Alter TIE CNT\n";
  auto group = [&](int g, int first, const auto& tie, const auto& cnt) {
    const int n = static_cast<int>(tie.size());
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        if (i != j) out << g << ' ' << first + i << ' ' << first + j << ' ' << tie[i][j] << ' ' << cnt[i][j] << '\n';
  };
  group(1, 101, tie1, cnt1);
  group(2, 201, tie2, cnt2);
  return out.str();
}();

// The defaults dialogue: the common (11) and simplex (4) defaults kept, then
// conjugate iterations, echo, hierarchy print, individual scores (yes), ids,
// degrees of freedom, standard-error trace, Bradley-Terry debug, predicted
// probabilities, derivatives, basic model.
const std::string SCORES_ON = std::string(15, '\n') + "\n\n\ny\n\n\n\n\n\n\n\n";

TEST(Spatial, FullModelOnDichotomousDataFittedTwice) {
  // Stop for questions; item 14 with the defaults (scores on); diagonal left out, p fixed at 2;
  // group 1: one dimension, conjugate gradients, fitted again, then not; group 2 once.
  SessionResult r =
      run("sp.dat", SPATIAL_DATA, "TIE\nn\ny\nn\n\n14\ny\n" + SCORES_ON + "\n\n\n1\nC\ny\nC\nn\n1\nC\nn\n");
  EXPECT_EQ(r.status, 0);
  const std::string log = r.log();
  EXPECT_TRUE(
      has_blocks(log, {{" Fitting version for dichotomous data."},
                       {" Method to use (C=Conjugate gradient;S=Simplex) C", " Using Conjugate Gradient Technique...."},
                       {" There were   1 missing observations.", " which is  5.0% of total."},
                       {" Person parameters:", " Expansiveness (alpha) Parameters:"},
                       {" Vertical Position Parameters:  Single-normed:"},
                       {" Horizontal Position Parameters:  Single-normed", " Row      Dim 1  ", "-----------------"},
                       {" Other parameters:", " Association Parameter:    2.0000"},
                       {" Predicted probabilities.", "   i     j     i-->j       ", "---------------------------"},
                       // By hand: 11 ties and 8 non-ties: 11 ln(11/19) + 8 ln(8/19).
                       {" Likelihood of Null Model:  -12.93196"},
                       {" Using Conjugate Gradient Technique...."},
                       {" Analysis of network number  2"}}));
  // The pair with the missing code is noted.
  EXPECT_NE(log.find("--Missing"), std::string::npos);
  EXPECT_EQ(count_occurrences(r.screen, " Fit same group again? (default no)"), 3);
  // Records: network, position, id, alpha, vertical single- and double-normed, one horizontal.
  std::istringstream ind(r.files["TIE.Ind"]);
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(ind, line)) lines.push_back(line);
  ASSERT_EQ(lines.size(), 14u);  // 5 twice, then 4
  std::istringstream first(lines[0]);
  std::vector<std::string> fields;
  for (std::string f; first >> f;) fields.push_back(f);
  ASSERT_EQ(fields.size(), 7u);
  EXPECT_EQ(fields[0], "1");
  EXPECT_EQ(fields[1], "1");
  EXPECT_EQ(fields[2], "101");
}

TEST(Spatial, HorizontalModelOnCountsWithTheDiagonal) {
  // All groups at once; item 15; diagonal fitted, p free; two dimensions, conjugate gradients.
  SessionResult r = run("sp.dat", SPATIAL_DATA, "CNT\nn\nn\nn\n\n15\n\nn\nn\n2\nC\n2\nC\n");
  EXPECT_EQ(r.status, 0);
  const std::string log = r.log();
  EXPECT_TRUE(has_blocks(log, {{" Fitting version for count data."},
                               {" Horizontal Position Parameters:  Single-normed", " Row      Dim 1    Dim 2  ",
                                "--------------------------"},
                               {" Analysis of network number  2"}}));
  EXPECT_EQ(log.find("Vertical Position Parameters"), std::string::npos);
  EXPECT_EQ(log.find("Likelihood of Null Model"), std::string::npos);
  EXPECT_EQ(r.screen.find("Fit same group again?"), std::string::npos);
  // Positive counts are ties; only the missing-coded cell is noted.
  EXPECT_EQ(count_occurrences(log, "--Missing"), 1);
  EXPECT_NE(log.find("    1     2    "), std::string::npos);
}

TEST(Spatial, SimplexHoldsAFixedPowerAndMovesAZeroAlpha) {
  // All groups at once; item 14, diagonal left out, p fixed at 2; the simplex on both networks.
  SessionResult r = run("sp.dat", SPATIAL_DATA, "TIE\nn\nn\nn\n\n14\n\n\n\n\n1\nS\n1\nS\n");
  EXPECT_EQ(r.status, 0);
  const std::string log = r.log();
  EXPECT_EQ(count_occurrences(log, " Association Parameter:    2.0000"), 2);
  EXPECT_EQ(r.screen.find("Restart algorithm?"), std::string::npos);  // a batch run
  EXPECT_NE(r.screen.find(" Parameter # 1:"), std::string::npos);
  // Person 105 made no tie: its alpha starts at 0 and the simplex moves it.
  const std::size_t at = log.find("  105:  ");
  ASSERT_NE(at, std::string::npos);
  EXPECT_NE(log.substr(at, 17), "  105:    0.0000");
}

// Two dichotomous networks of eight persons (reference/spatial_dichotomous_optim.R holds
// them as A and B): in the first, person 1 sends every tie and receives none.
const std::string DICHOTOMOUS = [] {
  const std::vector<std::string> rows = {
      "01111111", "00001000", "01001110", "01001100", "01000000", "01111001", "01011101", "01001000",
      "01110000", "10010000", "10010000", "11100000", "00000010", "01001011", "00001101", "10001110"};
  std::ostringstream out;
  out << "$NVAR:  1\nGroup Ego Alter TIE\n";
  for (int g = 0; g < 2; ++g)
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 8; ++j)
        if (i != j) out << g + 1 << ' ' << 8 * g + i + 1 << ' ' << 8 * g + j + 1 << ' ' << rows[8 * g + i][j] << '\n';
  return out.str();
}();

// The numbers after `label` on each line of `log` that holds it.
std::vector<double> values_after(const std::string& log, const std::string& label) {
  std::vector<double> v;
  for (std::size_t at = log.find(label); at != std::string::npos; at = log.find(label, at + 1))
    v.push_back(std::strtod(log.c_str() + at + label.size(), nullptr));
  return v;
}

TEST(Spatial, DichotomousFitsReachTheOptimumAndNeverEndAboveTheNullModel) {
  // optim (BFGS) on the model's likelihood: the best end from the program's start values and 60
  // random starts; the null model by hand. R: Rscript reference/spatial_dichotomous_optim.R K NET
  // (K the case in the order item 14 1 dim, item 15 2 dims, item 14 2 dims, item 15 1 dim).
  // BFGS stops at the likelihood's edges (probabilities at their bounds, and with p below 1 the
  // cusps where two persons share a coordinate), so optim's best bounds the minimum from above.
  struct Run {
    const char* name;
    std::string typed;            // item, defaults, quasi-dependence, p, dimensions and method per network
    std::array<double, 2> optim;  // optim's best -log-likelihood, each network
  };
  const std::vector<Run> runs = {
      {"item 14, 1 dim, p fixed at 2", "14\n\n\n\n\n1\nC\n1\nC\n", {4.4745, 7.0694}},
      {"item 14, 2 dims, p free", "14\n\n\nn\n2\nC\n2\nC\n", {3.7295, 5.3473}},
      {"item 15, 2 dims, p free", "15\n\n\nn\n2\nC\n2\nC\n", {9.0694, 6.3946}},
      {"item 15, 1 dim, p fixed at 2", "15\n\n\n\n\n1\nC\n1\nC\n", {16.6326, 11.2098}},
  };
  // By hand: 28 and 22 ties of 56 pairs: -(T ln(T/56) + (56-T) ln(1-T/56)).
  const std::array<double, 2> null_model = {38.81624, 37.52050};
  for (const Run& c : runs) {
    SCOPED_TRACE(c.name);
    SessionResult r = run("di.dat", DICHOTOMOUS, "TIE\nn\nn\nn\n\n" + c.typed);
    ASSERT_EQ(r.status, 0);
    const std::string log = r.log();
    const std::vector<double> final_value = values_after(log, " Final likelihood: ");
    const std::vector<double> null_line = values_after(log, " Likelihood of Null Model: ");
    ASSERT_EQ(final_value.size(), 2u);
    ASSERT_EQ(null_line.size(), 2u);
    for (std::size_t g = 0; g < 2; ++g) {
      EXPECT_NEAR(-null_line[g], null_model[g], 1e-5) << g + 1;
      EXPECT_LE(final_value[g], null_model[g]) << g + 1;
      EXPECT_LE(final_value[g], c.optim[g] + 0.5) << g + 1;
    }
    // These data fit almost perfectly: the conjugate gradients stop short and hand over, and an
    // end that is still short of a minimum is not called converged.
    EXPECT_NE(log.find(" The conjugate gradients stopped short of a minimum; variable-metric (BFGS) steps went on"),
              std::string::npos);
    // Gradient steps stop at the likelihood's edges; the simplex rounds from the best end go further.
    EXPECT_EQ(count_occurrences(log, " Rounds of the downhill simplex went on from the best end, each followed by "
                                     "variable-metric (BFGS) steps."),
              2);
    // (the line may name the reason: " The fit ended short of a minimum: some persons drift ...")
    EXPECT_EQ(count_occurrences(log, " The fit ended short of a minimum"),
              2 - count_occurrences(log, " Converged at iteration:"));
  }
}

}  // namespace
}  // namespace kebo::testing
