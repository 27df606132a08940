// Dichotomous spatial fits on nine families of generated networks of 5 to 45
// persons, each fitted as a batch run fits it (conjugate gradients, then the
// stages of the strategy and the test of a minimum): the final value is
// within 0.5 of the best of R's optim over 25 starts (family A) or 20
// (families B to I), never above the null model, and each fit ends either
// converged or said to have ended short.
// Families A, B and C are drawn from the model itself (items 14 and 15, one
// and two dimensions, p fixed at 2 and free, a few cells missing):
// tests/sessions/reference/spatial_dichotomous_family.R writes their data files
// tests/sessions/data/fam*.dat, famb*.dat and famc*.dat. Family D holds shapes
// unlike the model's draws (two dense clusters, a star, core and periphery
// with the diagonal fitted, a near-chain, very sparse with isolates, very
// dense, many cells missing, mutual pairs; one to three dimensions; p fixed at
// 0.8, 1 and 2, and free): tests/sessions/reference/spatial_dichotomous_shapes.R
// writes tests/sessions/data/famd*.dat. D was drawn and run only after the
// strategy of two roads was final. Family E pairs the same shapes with other
// sizes, items, dimensions and powers (spatial_dichotomous_shapes.R E, data
// files fame*.dat); it was drawn and run only after the stages that look for
// lower valleys (group moves, runners-up, kicks) were final. Family F
// (spatial_dichotomous_shapes.R F, famf*.dat) pairs them once more with other
// sizes (6 to 40), items, dimensions and powers; it was drawn and run only
// after the stretches of the whole end and the moves of person 1 were final.
// Family G (G, famg*.dat) came after F, drawn while the steps along the
// stretch path were written; its fits were first looked at once the path's
// part in the test of a minimum was in place, and run again after the last
// change (the outward steps where the path falls on, which family A's 30
// persons prompted). Family H (H, famh*.dat) draws shapes of its own (ring
// lattices, near-bipartite networks, ties only upward in a ranking,
// small-world rings, nested cliques, half the cells missing, three ties in
// all); it was drawn and run only after the test of a minimum went on by its
// descents (tight BFGS, the simplex, single persons moved outward, pairs
// merged) and judged by the stretch with the diagonal factor to match.
// Family I (I, fami*.dat: a tree of ties to a parent, a grid on a plane, a
// one-way cycle, a few popular persons, three cliques of unequal sizes with
// bridges, two levels where only the lower sends) was drawn and run only
// after the fit's tasks ran side by side on several threads. Family J (J,
// famj*.dat: bow-ties, a core of 3 sending to a periphery, two chains with
// rungs, wheels, random networks at density 1/2, one person tied to all
// beside an isolate, three communities, ties only to the next rank) was
// drawn and run only after the test of a minimum's descents on a scaled
// vector and its moves of fixed size were final. Family L (L, faml*.dat:
// two stars joined through a leaf, a near-complete bipartite network, a
// triangular lattice, isolates beside a dense core, a club of 5 with everyone
// else tied to one member, an order with reversals, two long cycles, a
// 4-regular ring) was drawn and run only after the closing rounds went on by
// every descent and ran their probes side by side; cases 9 to 16 are cases 1
// to 8 with their persons numbered otherwise. Family M (M, famm*.dat) is two
// networks given, not drawn: three clusters with 13% of the cells missing and
// the diagonal fitted (item 15, p free), and blocks of equivalent persons
// with the diagonal fitted (item 14, p 2), on which the stretch of the end
// refitted from the rescaled factors and the end's own stopped at its first
// rise; each ends lower once the stretch is refitted along its whole walk.
//
// The fits of 15 persons and more take minutes under the sanitizers; a
// sanitizer build skips them (a Release build with the tests runs all).
//
// With KEBO_FAMILY_ENDS naming a folder, each fit also writes its end there
// as <case name>.end (the case, the printed final value and verdict, the
// fit's CPU seconds, p, the end itself uncentred, and the individual-scores records) for
// tests/sessions/reference/spatial_dichotomous_descents.R, which descends
// from each end with the model's likelihood written in R.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "options.h"
#include "platform/console.h"
#include "spatial/space_driver.h"
#include "spatial/space_params.h"
#include "spatial_scores_testing.h"
#include "status/stores.h"

namespace kebo::testing {
namespace {

struct FamilyCase {
  const char* name;
  const char* file;  // tests/sessions/data/<file>.dat
  int group, N, item, ndim;
  bool fixp;
  double optim;  // optim's best -log-likelihood over 25 (family A) or 20 (families B to H) starts
  double null;   // the null model's -log-likelihood (one tie probability for every scored pair)
  // Whether the fit reaches optim's best within 0.5 (see the list of cases).
  bool reached = true;
  double p = 2.0;      // p's value (fixed) or start (free)
  bool quasi = true;   // the diagonal excluded
  const char* logged = nullptr;  // a line the log holds (a stage that gained)
  // Whether the individual-scores records are read back and the model's
  // formula, written out in the tests, gives the printed value at them.
  bool records = false;
};

// The network of GROUP in FILE (records: group, ego, alter, tie), persons
// numbered 100 group + i, as a column-major 100 x 100 matrix.
std::vector<int> read_network(const std::string& file, int group) {
  std::ifstream in(std::string(KEBO_FAMILY_DATA) + "/" + file + ".dat");
  std::vector<int> m(static_cast<std::size_t>(NETDIM) * NETDIM, 0);
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  int g = 0, ego = 0, alter = 0, tie = 0;
  while (in >> g >> ego >> alter >> tie) {
    if (g != group) continue;  // a self record (ego = alter) is a diagonal cell
    const int i = ego - 100 * group, j = alter - 100 * group;
    m[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * NETDIM] = tie;
  }
  return m;
}

// The numbers after `label` on each line of `log` that holds it.
std::vector<double> values_after(const std::string& log, const std::string& label) {
  std::vector<double> v;
  for (std::size_t at = log.find(label); at != std::string::npos; at = log.find(label, at + 1))
    v.push_back(std::strtod(log.c_str() + at + label.size(), nullptr));
  return v;
}

// The rest of the line after the first `label` in `log` ("" where it holds none).
std::string text_after(const std::string& log, const std::string& label) {
  const std::size_t at = log.find(label);
  if (at == std::string::npos) return "";
  const std::size_t from = at + label.size();
  return log.substr(from, log.find('\n', from) - from);
}

// Writes the end of case C to FOLDER/<name>.end: the case, the printed final
// value, the verdict, the fit's CPU seconds, the fitted p at full precision,
// the stretch line's text after "The value printed still falls as " ("-"
// where the fit printed none), "claim" (1 where the line says that no descent
// from the end lowers the value by more than 0.001), the end itself as the fit ended (uncentred: the
// records are centred, and far out a centred layout loses the last digits of
// its differences), "delta" (the diagonal factor, where it is fitted) and one
// line "person i alpha a b(1) ... b(ndim)" a person (a is 0 in item 15), then
// the individual-scores records. Returns whether the file was written.
bool write_end(const std::string& folder, const FamilyCase& c, const std::string& log, double cpu, double p,
               const SpaceParams& end, const std::string& records) {
  const std::string stretch = text_after(log, " The value printed still falls as ");
  std::ofstream out(folder + "/" + c.name + ".end");
  out << std::setprecision(17);
  out << "name " << c.name << "\nfile " << c.file << "\ndata " << KEBO_FAMILY_DATA << "\ngroup " << c.group
      << "\nN " << c.N << "\nitem " << c.item << "\nndim " << c.ndim << "\nfixp " << (c.fixp ? 1 : 0) << "\nquasi "
      << (c.quasi ? 1 : 0) << "\nfinal " << text_after(log, " Final likelihood: ") << "\nverdict "
      << (count_of(log, " Converged at iteration:") == 1 ? "Converged" : "Stopped") << "\ncpu " << cpu << "\np " << p
      << "\nstretch " << (stretch.empty() ? std::string("-") : stretch) << "\nclaim "
      << (count_of(log, " The value printed is where the descents from the end stopped lowering it") +
                      count_of(log, "; no other descent from the end lowers it by more than 0.001.") >
                  0
              ? 1
              : 0);
  if (!c.quasi) out << "\ndelta " << end.delta(1);
  for (int i = 1; i <= c.N; ++i) {
    out << "\nperson " << i << " " << end.alpha(i) << " " << (c.item == 15 ? 0.0 : end.a(i));
    for (int d = 1; d <= c.ndim; ++d) out << " " << end.b(i, d);
  }
  out << "\nrecords\n" << records;
  out.close();
  return !out.fail();
}

// The fits of this many persons and more take minutes under the sanitizers.
constexpr int SANITIZED_MOST = 15;

#ifndef KEBO_SANITIZED
// Each network's final value (Release build) before the distance term was
// formed from its logarithm and the test of a minimum took on optim's
// simplex, the anchor's moves, group shifts and moves in turn: the same
// networks fitted by the build before them (the printed value). The new
// descents only ever go on from lower ends, so no network ends above its
// value here (give or take the printed rounding). The two circulants are
// left out: that build's ends there held only by pairs whose distance sums
// overflowed to a probability of 0 (192.84927 and 167.15510, 391.12 and
// 434.83 computed without overflow).
// Where the layout rescaled with every alpha and the diagonal factor
// refitted then led a fit on, lower, its entry is that lower end (the same
// Release build, two threads or one).
const std::map<std::string, double>& finals_before() {
  static const std::map<std::string, double> finals = {
    {"A_N10_item14_2dims_pfree", 5.545550},
    {"A_N10_item15_1dim_pfixed", 32.863770},
    {"A_N15_item14_1dim_pfree", 46.713450},
    {"A_N15_item15_2dims_pfixed", 102.773160},
    {"A_N20_item14_2dims_pfixed", 121.559930},
    {"A_N20_item15_1dim_pfree", 185.808900},
    {"A_N30_item14_1dim_pfixed", 279.230610},
    {"A_N30_item15_2dims_pfree", 416.829420},
    {"A_N40_item14_2dims_pfree", 632.287740},
    {"A_N40_item15_1dim_pfixed", 834.107050},
    {"A_N6_item14_1dim_pfixed", 0.021950},
    {"A_N6_item15_2dims_pfree", 0.423450},
    {"B_N10_item15_2dims_pfixed", 29.470750},
    {"B_N12_item14_2dims_pfree", 8.899600},
    {"B_N15_item15_1dim_pfixed", 88.782770},
    {"B_N20_item14_1dim_pfree", 130.059610},
    {"B_N25_item14_2dims_pfixed", 209.006320},
    {"B_N25_item15_1dim_pfree", 295.854220},
    {"B_N30_item15_1dim_pfixed", 471.191680},
    {"B_N35_item14_1dim_pfixed", 455.007740},
    {"B_N40_item14_2dims_pfree", 561.331440},
    {"B_N40_item15_2dims_pfree", 767.801550},
    {"B_N8_item14_1dim_pfixed", 21.093390},
    {"B_N8_item15_2dims_pfree", 5.739130},
    {"C_N12_item14_1dim_pfixed", 27.932870},
    {"C_N12_item15_1dim_pfixed", 61.595210},
    {"C_N16_item15_2dims_pfree", 71.566100},
    {"C_N18_item14_1dim_pfixed", 98.047150},
    {"C_N20_item15_2dims_pfree", 141.625850},
    {"C_N22_item15_1dim_pfixed", 239.297960},
    {"C_N25_item14_2dims_pfree", 183.221110},
    {"C_N28_item15_2dims_pfixed", 394.073850},
    {"C_N30_item14_2dims_pfixed", 363.445230},
    {"C_N35_item14_2dims_pfree", 435.394370},
    {"C_N35_item15_1dim_pfree", 640.149710},
    {"C_N9_item14_1dim_pfree", 15.199440},
    {"D01_N16_item14_2dims_p2_clusters", 30.198590},
    {"D02_N12_item15_1dim_p1_star", 19.377910},
    {"D03_N15_item14_2dims_pfree_coreperiphery_diagonal", 20.711050},
    {"D04_N20_item15_1dim_p2_chain", 44.456800},
    {"D05_N18_item14_3dims_p2_sparse", 21.342460},
    {"D06_N10_item15_2dims_p08_dense", 6.499870},
    {"D07_N22_item15_2dims_pfree_missing", 81.351770},
    {"D08_N10_item15_3dims_p2_mutual", 3.676110},
    {"D09_N14_item15_1dim_p1_clusters", 34.105270},
    {"D10_N5_item14_1dim_p08_star", 0.013720},
    {"D11_N45_item15_1dim_p2_clusters", 492.443960},
    {"D12_N30_item14_1dim_pfree_chain", 34.904560},
    {"E01_N24_item15_2dims_p1_clusters", 94.952790},
    {"E02_N15_item14_2dims_p2_star", 6.105890},
    {"E03_N20_item15_1dim_pfree_coreperiphery_diagonal", 111.306860},
    {"E04_N25_item14_1dim_p2_chain", 51.624370},
    {"E05_N12_item15_3dims_p08_sparse", 1.005270},
    {"E06_N16_item14_1dim_pfree_dense", 32.716750},
    {"E07_N18_item14_2dims_p2_missing", 54.198730},
    {"E08_N14_item14_2dims_p1_mutual", 17.652290},
    {"E09_N35_item14_1dim_p2_clusters", 263.714550},
    {"E10_N8_item15_3dims_p2_star", 7.274680},
    {"E11_N40_item15_2dims_p2_chain", 153.145990},
    {"E12_N30_item15_1dim_pfree_sparse", 170.467170},
    {"F01_N28_item14_1dim_p2_clusters", 151.337830},
    {"F02_N20_item15_2dims_pfree_star", 33.782090},
    {"F03_N12_item15_1dim_p2_coreperiphery_diagonal", 40.311880},
    {"F04_N15_item15_2dims_p1_chain", 31.701350},
    {"F05_N22_item14_2dims_p2_sparse", 58.410250},
    {"F06_N8_item15_1dim_p2_dense", 7.087650},
    {"F07_N30_item15_1dim_p08_missing", 273.584760},
    {"F08_N18_item15_1dim_pfree_mutual", 20.480000},
    {"F09_N40_item15_1dim_p2_clusters", 328.037600},
    {"F10_N10_item14_1dim_p1_star", 0.413280},
    {"F11_N6_item14_2dims_p2_mutual", 0.010480},
    {"F12_N35_item14_1dim_p2_chain", 76.584930},
    {"G01_N20_item15_3dims_p2_clusters", 69.084030},
    {"G02_N25_item14_1dim_p08_star", 37.894410},
    {"G03_N16_item14_2dims_p2_coreperiphery_diagonal", 39.717860},
    {"G04_N12_item14_3dims_pfree_chain", 1.087800},
    {"G05_N14_item15_1dim_p1_sparse", 9.626960},
    {"G06_N20_item15_2dims_p2_dense", 77.538800},
    {"G07_N15_item14_1dim_pfree_missing", 8.718760},
    {"G08_N12_item15_2dims_p08_mutual", 3.835330},
    {"G09_N32_item14_1dim_p2_clusters", 204.330130},
    {"G10_N22_item15_1dim_pfree_chain", 34.392350},
    {"G11_N7_item14_3dims_p1_star", 0.042550},
    {"G12_N26_item15_2dims_p2_missing", 202.638690},
    {"H01_N12_item15_1dim_p15_ring", 47.289700},
    {"H02_N16_item14_2dims_p2_bipartite", 123.713590},
    {"H03_N14_item14_1dim_p1_ranking", 25.317200},
    {"H04_N24_item15_1dim_p08_smallworld", 175.964720},
    {"H05_N20_item15_3dims_pfree_nested", 138.031850},
    {"H06_N18_item14_2dims_p2_halfmissing", 31.209880},
    {"H07_N9_item15_1dim_p2_threeties", 1.468590},
    {"H08_N20_item14_2dims_pfree_ring_diagonal", 72.466830},
    {"H09_N10_item15_1dim_p1_bipartite_diagonal", 48.092850},
    {"H10_N25_item14_1dim_p2_ranking", 128.265730},
    {"H11_N30_item15_2dims_p1_smallworld", 270.011680},
    {"H12_N15_item14_1dim_p15_nested", 64.326430},
    {"I01_N15_item14_1dim_p2_tree", 16.616530},
    {"I02_N16_item15_2dims_p1_grid", 62.143130},
    {"I03_N12_item14_2dims_pfree_cycle", 1.191260},
    {"I04_N20_item15_1dim_p15_popular_diagonal", 136.567420},
    {"I05_N24_item14_2dims_p3_cliques3", 88.624420},
    {"I06_N14_item14_1dim_p2_twolevels", 13.818970},
    {"I07_N31_item15_2dims_pfree_tree", 85.375150},
    {"I08_N25_item14_2dims_p2_grid", 119.992370},
    {"I09_N30_item15_1dim_p08_cycle", 99.223970},
    {"I10_N10_item14_3dims_p2_popular", 7.953950},
    {"I11_N36_item15_2dims_p1_cliques3_diagonal", 240.214590},
    {"I12_N40_item14_1dim_pfree_twolevels", 325.059790},
    {"J01_N15_item14_2dims_pfree_bowtie", 9.177400},
    {"J02_N24_item15_2dims_pfree_coresend", 30.183300},
    {"J03_N16_item15_1dim_p2_ladder", 54.235490},
    {"J04_N19_item14_2dims_p4_wheel", 67.829400},
    {"J05_N16_item14_2dims_pfree_random05_diagonal", 112.818430},
    {"J06_N10_item15_1dim_p1_isolatehub", 17.196360},
    {"J07_N40_item15_2dims_p15_communities3", 491.228490},
    {"J08_N14_item14_1dim_p2_nextrank", 1.671120},
    {"J09_N21_item15_3dims_p07_bowtie_diagonal", 58.671910},
    {"J10_N8_item15_1dim_p1_wheel", 16.096820},
    {"J11_N30_item15_1dim_p07_random05", 267.354240},
    {"J12_N12_item14_3dims_p15_coresend_diagonal", 3.169450},
    {"K01_N14_item15_2dims_p15_ring", 61.139150},
    {"K02_N18_item14_1dim_pfree_tree", 15.690830},
    {"K03_N22_item14_2dims_p2_clusters_diagonal", 75.818640},
    {"K04_N12_item15_1dim_p08_nested", 42.504750},
    {"K05_N16_item14_3dims_p2_popular", 22.160840},
    {"K06_N20_item15_2dims_pfree_ladder", 8.084870},
    {"K07_N10_item14_1dim_p1_bipartite", 44.562420},
    {"K08_N25_item15_2dims_p2_grid", 81.727690},
    {"K09_N18_item14_2dims_p3_twolevels_diagonal", 49.289490},
    {"K10_N12_item15_1dim_pfree_mutual", 7.535870},
    {"K11_N15_item14_2dims_p07_wheel", 28.545100},
    {"K12_N20_item15_1dim_p2_nextrank", 21.082920},
    {"M01_N14_item15_2dims_pfree_clustersmissing_diagonal", 12.102330},
    {"M02_N10_item14_2dims_p2_blocks_diagonal", 4.031090},
    {"X03_N14_item14_1dim_p1_ranking", 27.646480},
    {"X04_N14_item15_1dim_p2_anchor", 22.475930},
    {"X05_N14_item15_1dim_p2_anchorrenumbered", 22.501080},
    {"X06_N14_item14_1dim_p2_nextrank", 6.872490}};
  return finals;
}
#endif

class SpatialFamily : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(SpatialFamily, EndsNearOptimsBestBelowTheNullModel) {
  const FamilyCase& c = GetParam();
#ifdef KEBO_SANITIZED
  if (c.N >= SANITIZED_MOST) GTEST_SKIP() << "a fit of " << c.N << " persons is tested in a Release build";
#endif
  const std::vector<int> matrix = read_network(c.file, c.group);
  std::vector<int> ego(static_cast<std::size_t>(NETDIM));
  for (int i = 0; i < NETDIM; ++i) ego[static_cast<std::size_t>(i)] = 100 * c.group + i + 1;
  PECKOPTS.reset();
  SIMPOPTS.reset();
  SpaceCall call;
  call.INMATRIX = matrix.data();
  call.N = c.N;
  call.MODEL = c.item;
  call.NETNUM = c.group;
  call.BATCH = true;
  call.MISSVAL = -99.0;
  call.PECKEGO = ego.data();
  call.NDIM = c.ndim;
  call.QUASI = c.quasi;
  call.DICHOT = true;
  call.FIXP = c.fixp;
  // The ends are written only when asked for; the records change nothing in the fit.
  const char* ends = std::getenv("KEBO_FAMILY_ENDS");
  std::ostringstream records;
  SpaceParams end;
  if (ends != nullptr) call.END = &end;
  if (ends != nullptr || c.records) {
    PECKOPTS.INDSCORE = true;
    call.IND = &records;
  }
  ScriptConsole sc("C\n");
  double pfix = c.p, misspct = 0.0;
  const std::clock_t cpu_from = std::clock();  // the process's CPU time, every thread's
  SPACE1(call, pfix, misspct);
  const double cpu = static_cast<double>(std::clock() - cpu_from) / CLOCKS_PER_SEC;
  const std::string log = sc.log_text();
  if (ends != nullptr) {
    EXPECT_TRUE(write_end(ends, c, log, cpu, pfix, end, records.str())) << ends << "/" << c.name << ".end";
  }
  const std::vector<double> final_value = values_after(log, " Final likelihood: ");
  const std::vector<double> null_line = values_after(log, " Likelihood of Null Model: ");
  ASSERT_EQ(final_value.size(), 1u);
  ASSERT_EQ(null_line.size(), 1u);
  // The fit's end against optim's best, for the record (--gtest_output=xml).
  RecordProperty("final", std::to_string(final_value[0]));
  RecordProperty("above_optim", std::to_string(final_value[0] - c.optim));
  EXPECT_NEAR(-null_line[0], c.null, 1e-5);
  EXPECT_LE(final_value[0], c.null);
#ifndef KEBO_SANITIZED
  // (values of a Release build: another build may round its way into another valley)
  const auto before = finals_before().find(c.name);
  if (before != finals_before().end()) {
    EXPECT_LE(final_value[0], before->second + 1e-5) << "above the end of the build before";
  }
#endif
  if (c.reached) {
    EXPECT_LE(final_value[0], c.optim + 0.5);
  }
  if (c.records) {
    // The printed value has five decimals.
    const Persons read = read_records(records.str(), c.N, c.ndim, c.item == 15);
    EXPECT_NEAR(formula_minus_loglik(matrix, c.N, read, pfix, c.item == 15), final_value[0], 1e-5);
  }
  const int converged = count_of(log, " Converged at iteration:");
  // The not-reliable line, in either wording (drifting persons named or not).
  const int short_of = count_of(log, " The fit ended short of a minimum");
  EXPECT_EQ(converged + short_of, 1);
  EXPECT_EQ(count_of(log, " Stopped, at iteration"), short_of);
  if (c.logged != nullptr) {
    EXPECT_NE(log.find(c.logged), std::string::npos) << c.logged;
  }
  RecordProperty("converged", converged);
  // Whether the layout rescaled with its factors refitted led the fit on from
  // where the other descents ended (the end then lies lower).
  RecordProperty("rescaled", count_of(log, " The whole horizontal layout scaled by one factor"));
}

// R: Rscript spatial_dichotomous_family.R A, B and C (cases 1 to 12 of each in this order);
// Rscript spatial_dichotomous_shapes.R D, E, F, G, H, I and J (cases 1 to 12 of each). All 120 end
// within 0.5 of optim's best, 119 below it (B's 30 persons 0.32 above). The two networks of two clusters in one dimension with p 2
// of D and E (D11, E09) ended 0.66 and 8.22 above it before the stretches, each with persons
// of the first cluster (person 1 among them) left out of it with large alphas, the whole end
// at too small a scale; they now end 9.36 and 2.88 below it. At such far-out ends, and at four
// of F's (F07, F09, F10, F12), R's likelihood at the program's end agrees with the program's
// own to 1e-5. Families K and L: Rscript spatial_dichotomous_shapes.R K and L (cases 1 to 12, 1 to
// 16); where every row has the same mass (L08, L16) optim fits one alpha, as the program does.
// Family M: Rscript spatial_dichotomous_shapes.R M (cases 1 and 2).
INSTANTIATE_TEST_SUITE_P(
    Networks, SpatialFamily,
    ::testing::Values(FamilyCase{"A_N6_item14_1dim_pfixed", "fam14fix", 1, 6, 14, 1, true, 0.2593, 17.08108},
                      FamilyCase{"A_N20_item14_2dims_pfixed", "fam14fix", 2, 20, 14, 2, true, 128.5211, 241.31885},
                      FamilyCase{"A_N30_item14_1dim_pfixed", "fam14fix", 3, 30, 14, 1, true, 295.0889, 568.79539},
                      FamilyCase{"A_N10_item14_2dims_pfree", "fam14free", 1, 10, 14, 2, false, 20.7142, 60.14236},
                      FamilyCase{"A_N15_item14_1dim_pfree", "fam14free", 2, 15, 14, 1, false, 50.6009, 126.89802},
                      FamilyCase{"A_N40_item14_2dims_pfree", "fam14free", 3, 40, 14, 2, false, 647.1383, 960.71890},
                      FamilyCase{"A_N10_item15_1dim_pfixed", "fam15fix", 1, 10, 15, 1, true, 33.4458, 55.18611},
                      FamilyCase{"A_N15_item15_2dims_pfixed", "fam15fix", 2, 15, 15, 2, true, 103.2068, 138.47660},
                      FamilyCase{"A_N40_item15_1dim_pfixed", "fam15fix", 3, 40, 15, 1, true, 842.4437, 977.94145},
                      FamilyCase{"A_N6_item15_2dims_pfree", "fam15free", 1, 6, 15, 2, false, 7.9026, 17.39746},
                      FamilyCase{"A_N20_item15_1dim_pfree", "fam15free", 2, 20, 15, 1, false, 186.5867, 246.77720},
                      FamilyCase{"A_N30_item15_2dims_pfree", "fam15free", 3, 30, 15, 2, false, 427.8058, 530.08082},
                      FamilyCase{"B_N8_item14_1dim_pfixed", "famb14fix", 1, 8, 14, 1, true, 22.1070, 38.49420},
                      FamilyCase{"B_N25_item14_2dims_pfixed", "famb14fix", 2, 25, 14, 2, true, 215.7875, 388.75545},
                      FamilyCase{"B_N35_item14_1dim_pfixed", "famb14fix", 3, 35, 14, 1, true, 467.6119, 759.11793},
                      FamilyCase{"B_N12_item14_2dims_pfree", "famb14free", 1, 12, 14, 2, false, 18.5526, 76.04864},
                      FamilyCase{"B_N20_item14_1dim_pfree", "famb14free", 2, 20, 14, 1, false, 133.6258, 235.27852},
                      FamilyCase{"B_N40_item14_2dims_pfree", "famb14free", 3, 40, 14, 2, false, 587.7679, 951.76865},
                      FamilyCase{"B_N15_item15_1dim_pfixed", "famb15fix", 1, 15, 15, 1, true, 91.4428, 128.80796},
                      FamilyCase{"B_N10_item15_2dims_pfixed", "famb15fix", 2, 10, 15, 2, true, 30.7891, 54.13371},
                      FamilyCase{"B_N30_item15_1dim_pfixed", "famb15fix", 3, 30, 15, 1, true, 470.8701, 561.97185},
                      FamilyCase{"B_N8_item15_2dims_pfree", "famb15free", 1, 8, 15, 2, false, 13.0168, 30.34375},
                      FamilyCase{"B_N25_item15_1dim_pfree", "famb15free", 2, 25, 15, 1, false, 302.8336, 372.56140},
                      FamilyCase{"B_N40_item15_2dims_pfree", "famb15free", 3, 40, 15, 2, false, 783.4279, 952.29942},
                      FamilyCase{"C_N12_item14_1dim_pfixed", "famc14fix", 1, 12, 14, 1, true, 31.2623, 86.93930},
                      FamilyCase{"C_N30_item14_2dims_pfixed", "famc14fix", 2, 30, 14, 2, true, 369.3860, 551.88798},
                      FamilyCase{"C_N18_item14_1dim_pfixed", "famc14fix", 3, 18, 14, 1, true, 106.8442, 194.67809},
                      FamilyCase{"C_N25_item14_2dims_pfree", "famc14free", 1, 25, 14, 2, false, 206.8334, 377.23480},
                      FamilyCase{"C_N9_item14_1dim_pfree", "famc14free", 2, 9, 14, 1, false, 15.6763, 46.94659},
                      FamilyCase{"C_N35_item14_2dims_pfree", "famc14free", 3, 35, 14, 2, false, 450.3919, 719.75054},
                      FamilyCase{"C_N22_item15_1dim_pfixed", "famc15fix", 1, 22, 15, 1, true, 241.8217, 301.01597},
                      FamilyCase{"C_N28_item15_2dims_pfixed", "famc15fix", 2, 28, 15, 2, true, 397.7067, 484.04747},
                      FamilyCase{"C_N12_item15_1dim_pfixed", "famc15fix", 3, 12, 15, 1, true, 62.4293, 85.15824},
                      FamilyCase{"C_N16_item15_2dims_pfree", "famc15free", 1, 16, 15, 2, false, 89.5119, 149.87283},
                      FamilyCase{"C_N35_item15_1dim_pfree", "famc15free", 2, 35, 15, 1, false, 652.6948, 756.15050},
                      FamilyCase{"C_N20_item15_2dims_pfree", "famc15free", 3, 20, 15, 2, false, 155.6145, 227.76499},
                      FamilyCase{"D01_N16_item14_2dims_p2_clusters", "famd01", 1, 16, 14, 2, true, 44.3089, 159.82546, true, 2.0, true},
                      FamilyCase{"D02_N12_item15_1dim_p1_star", "famd02", 1, 12, 15, 1, true, 21.0562, 55.64424, true, 1.0, true},
                      FamilyCase{"D03_N15_item14_2dims_pfree_coreperiphery_diagonal", "famd03", 1, 15, 14, 2, false, 46.9489, 120.20935, true, 2.0, false},
                      FamilyCase{"D04_N20_item15_1dim_p2_chain", "famd04", 1, 20, 15, 1, true, 54.4648, 137.34047, true, 2.0, true,
                                 // The moves of many persons at once take it out of the valley where the stages before end.
                                 " Moves of many persons at once (mirrored through a cut, a run reversed, two swapped) lowered"},
                      FamilyCase{"D05_N18_item14_3dims_p2_sparse", "famd05", 1, 18, 14, 3, true, 29.7328, 67.84104, true, 2.0, true},
                      FamilyCase{"D06_N10_item15_2dims_p08_dense", "famd06", 1, 10, 15, 2, true, 7.2078, 21.76118, true, 0.8, true},
                      FamilyCase{"D07_N22_item15_2dims_pfree_missing", "famd07", 1, 22, 15, 2, false, 106.2811, 191.61643, true, 2.0, true},
                      FamilyCase{"D08_N10_item15_3dims_p2_mutual", "famd08", 1, 10, 15, 3, true, 6.3698, 35.05103, true, 2.0, true},
                      FamilyCase{"D09_N14_item15_1dim_p1_clusters", "famd09", 1, 14, 15, 1, true, 34.8537, 122.57985, true, 1.0, true},
                      FamilyCase{"D10_N5_item14_1dim_p08_star", "famd10", 1, 5, 14, 1, true, 0.5002, 12.94893, true, 0.8, true},
                      FamilyCase{"D11_N45_item15_1dim_p2_clusters", "famd11", 1, 45, 15, 1, true, 501.8510, 1332.56020, true, 2.0, true},
                      FamilyCase{"D12_N30_item14_1dim_pfree_chain", "famd12", 1, 30, 14, 1, false, 98.2869, 227.21071, true, 2.0, true},
                      FamilyCase{"E01_N24_item15_2dims_p1_clusters", "fame01", 1, 24, 15, 2, true, 98.8524, 364.27020, true, 1.0, true},
                      FamilyCase{"E02_N15_item14_2dims_p2_star", "fame02", 1, 15, 14, 2, true, 23.7827, 85.65837, true, 2.0, true},
                      FamilyCase{"E03_N20_item15_1dim_pfree_coreperiphery_diagonal", "fame03", 1, 20, 15, 1, false, 117.1235, 176.92557, true, 2.0, false},
                      FamilyCase{"E04_N25_item14_1dim_p2_chain", "fame04", 1, 25, 14, 1, true, 78.0532, 184.82124, true, 2.0, true},
                      FamilyCase{"E05_N12_item15_3dims_p08_sparse", "fame05", 1, 12, 15, 3, true, 1.5115, 17.89391, true, 0.8, true},
                      FamilyCase{"E06_N16_item14_1dim_pfree_dense", "fame06", 1, 16, 14, 1, false, 36.8895, 68.48952, true, 2.0, true},
                      FamilyCase{"E07_N18_item14_2dims_p2_missing", "fame07", 1, 18, 14, 2, true, 63.9586, 131.59038, true, 2.0, true},
                      FamilyCase{"E08_N14_item14_2dims_p1_mutual", "fame08", 1, 14, 14, 2, true, 24.4046, 74.17455, true, 1.0, true},
                      FamilyCase{"E09_N35_item14_1dim_p2_clusters", "fame09", 1, 35, 14, 1, true, 267.3910, 792.12465, true, 2.0, true},
                      FamilyCase{"E10_N8_item15_3dims_p2_star", "fame10", 1, 8, 15, 3, true, 10.2478, 27.52213, true, 2.0, true},
                      FamilyCase{"E11_N40_item15_2dims_p2_chain", "fame11", 1, 40, 15, 2, true, 181.4414, 366.71115, true, 2.0, true},
                      FamilyCase{"E12_N30_item15_1dim_pfree_sparse", "fame12", 1, 30, 15, 1, false, 189.7239, 258.78550, true, 2.0, true},
                      FamilyCase{"F01_N28_item14_1dim_p2_clusters", "famf01", 1, 28, 14, 1, true, 159.5572, 501.35098, true, 2.0, true},
                      FamilyCase{"F02_N20_item15_2dims_pfree_star", "famf02", 1, 20, 15, 2, false, 55.2639, 131.14581, true, 2.0, true},
                      FamilyCase{"F03_N12_item15_1dim_p2_coreperiphery_diagonal", "famf03", 1, 12, 15, 1, true, 42.5973, 81.39967, true, 2.0, false},
                      FamilyCase{"F04_N15_item15_2dims_p1_chain", "famf04", 1, 15, 15, 2, true, 33.8840, 83.71241, true, 1.0, true},
                      FamilyCase{"F05_N22_item14_2dims_p2_sparse", "famf05", 1, 22, 14, 2, true, 66.0859, 128.30012, true, 2.0, true},
                      FamilyCase{"F06_N8_item15_1dim_p2_dense", "famf06", 1, 8, 15, 1, true, 7.1853, 18.83693, true, 2.0, true},
                      FamilyCase{"F07_N30_item15_1dim_p08_missing", "famf07", 1, 30, 15, 1, true, 306.7230, 378.61598, true, 0.8, true},
                      FamilyCase{"F08_N18_item15_1dim_pfree_mutual", "famf08", 1, 18, 15, 1, false, 45.3843, 97.83932, true, 2.0, true},
                      FamilyCase{"F09_N40_item15_1dim_p2_clusters", "famf09", 1, 40, 15, 1, true, 367.4878, 1038.37095, true, 2.0, true},
                      FamilyCase{"F10_N10_item14_1dim_p1_star", "famf10", 1, 10, 14, 1, true, 7.3100, 45.03622, true, 1.0, true},
                      FamilyCase{"F11_N6_item14_2dims_p2_mutual", "famf11", 1, 6, 14, 2, true, 0.8530, 16.02727, true, 2.0, true},
                      FamilyCase{"F12_N35_item14_1dim_p2_chain", "famf12", 1, 35, 14, 1, true, 123.8666, 299.07834, true, 2.0, true},
                      FamilyCase{"G01_N20_item15_3dims_p2_clusters", "famg01", 1, 20, 15, 3, true, 89.5130, 251.24528, true, 2.0, true},
                      FamilyCase{"G02_N25_item14_1dim_p08_star", "famg02", 1, 25, 14, 1, true, 82.6611, 214.12475, true, 0.8, true},
                      FamilyCase{"G03_N16_item14_2dims_p2_coreperiphery_diagonal", "famg03", 1, 16, 14, 2, true, 46.0744, 128.39771, true, 2.0, false},
                      FamilyCase{"G04_N12_item14_3dims_pfree_chain", "famg04", 1, 12, 14, 3, false, 16.3025, 57.66304, true, 2.0, true},
                      FamilyCase{"G05_N14_item15_1dim_p1_sparse", "famg05", 1, 14, 15, 1, true, 11.3688, 32.63621, true, 1.0, true},
                      FamilyCase{"G06_N20_item15_2dims_p2_dense", "famg06", 1, 20, 15, 2, true, 78.2276, 124.72725, true, 2.0, true},
                      FamilyCase{"G07_N15_item14_1dim_pfree_missing", "famg07", 1, 15, 14, 1, false, 22.1294, 76.95649, true, 2.0, true},
                      FamilyCase{"G08_N12_item15_2dims_p08_mutual", "famg08", 1, 12, 15, 2, true, 5.1793, 46.36842, true, 0.8, true},
                      FamilyCase{"G09_N32_item14_1dim_p2_clusters", "famg09", 1, 32, 14, 1, true, 224.6883, 655.96109, true, 2.0, true},
                      FamilyCase{"G10_N22_item15_1dim_pfree_chain", "famg10", 1, 22, 15, 1, false, 67.5248, 148.47230, true, 2.0, true},
                      FamilyCase{"G11_N7_item14_3dims_p1_star", "famg11", 1, 7, 14, 3, true, 1.8912, 22.77700, true, 1.0, true},
                      FamilyCase{"G12_N26_item15_2dims_p2_missing", "famg12", 1, 26, 15, 2, true, 204.0135, 289.66719, true, 2.0, true},
                      FamilyCase{"H01_N12_item15_1dim_p15_ring", "famh01", 1, 12, 15, 1, true, 50.8864, 82.51387, true, 1.5, true},
                      FamilyCase{"H02_N16_item14_2dims_p2_bipartite", "famh02", 1, 16, 14, 2, true, 124.5503, 161.37585, true, 2.0, true},
                      FamilyCase{"H03_N14_item14_1dim_p1_ranking", "famh03", 1, 14, 14, 1, true, 27.4373, 112.35277, true, 1.0, true},
                      FamilyCase{"H04_N24_item15_1dim_p08_smallworld", "famh04", 1, 24, 15, 1, true, 207.9209, 294.68882, true, 0.8, true},
                      FamilyCase{"H05_N20_item15_3dims_pfree_nested", "famh05", 1, 20, 15, 3, false, 161.4415, 237.47038, true, 2.0, true},
                      FamilyCase{"H06_N18_item14_2dims_p2_halfmissing", "famh06", 1, 18, 14, 2, true, 41.2311, 101.02565, true, 2.0, true},
                      FamilyCase{"H07_N9_item15_1dim_p2_threeties", "famh07", 1, 9, 15, 1, true, 1.9290, 12.38442, true, 2.0, true},
                      FamilyCase{"H08_N20_item14_2dims_pfree_ring_diagonal", "famh08", 1, 20, 14, 2, false, 91.1637, 197.97083, true, 2.0, false},
                      FamilyCase{"H09_N10_item15_1dim_p1_bipartite_diagonal", "famh09", 1, 10, 15, 1, true, 49.7065, 59.53428, true, 1.0, false},
                      FamilyCase{"H10_N25_item14_1dim_p2_ranking", "famh10", 1, 25, 14, 1, true, 135.0960, 373.17001, true, 2.0, true},
                      FamilyCase{"H11_N30_item15_2dims_p1_smallworld", "famh11", 1, 30, 15, 2, true, 278.7175, 418.17187, true, 1.0, true},
                      FamilyCase{"H12_N15_item14_1dim_p15_nested", "famh12", 1, 15, 14, 1, true, 67.3560, 129.58043, true, 1.5, true},
                      FamilyCase{"I01_N15_item14_1dim_p2_tree", "fami01", 1, 15, 14, 1, true, 30.6749, 65.94303, true, 2.0, true},
                      FamilyCase{"I02_N16_item15_2dims_p1_grid", "fami02", 1, 16, 15, 2, true, 62.5448, 122.11179, true, 1.0, true},
                      FamilyCase{"I03_N12_item14_2dims_pfree_cycle", "fami03", 1, 12, 14, 2, false, 3.8807, 44.18645, true, 2.0, true},
                      FamilyCase{"I04_N20_item15_1dim_p15_popular_diagonal", "fami04", 1, 20, 15, 1, true, 140.4096, 170.97778, true, 1.5, false},
                      FamilyCase{"I05_N24_item14_2dims_p3_cliques3", "fami05", 1, 24, 14, 2, true, 111.9045, 343.99792, true, 3.0, true},
                      FamilyCase{"I06_N14_item14_1dim_p2_twolevels", "fami06", 1, 14, 14, 1, true, 26.2677, 85.55074, true, 2.0, true},
                      FamilyCase{"I07_N31_item15_2dims_pfree_tree", "fami07", 1, 31, 15, 2, false, 101.1312, 187.72165, true, 2.0, true},
                      FamilyCase{"I08_N25_item14_2dims_p2_grid", "fami08", 1, 25, 14, 2, true, 137.1014, 239.80492, true, 2.0, true},
                      FamilyCase{"I09_N30_item15_1dim_p08_cycle", "fami09", 1, 30, 15, 1, true, 115.8280, 173.18018, true, 0.8, true},
                      FamilyCase{"I10_N10_item14_3dims_p2_popular", "fami10", 1, 10, 14, 3, true, 12.1073, 55.04324, true, 2.0, true},
                      FamilyCase{"I11_N36_item15_2dims_p1_cliques3_diagonal", "fami11", 1, 36, 15, 2, true, 242.0558, 777.97050, true, 1.0, false},
                      FamilyCase{"I12_N40_item14_1dim_pfree_twolevels", "fami12", 1, 40, 14, 1, false, 362.3560, 787.65047, true, 2.0, true},
                      FamilyCase{"J01_N15_item14_2dims_pfree_bowtie", "famj01", 1, 15, 14, 2, false, 22.0892, 140.21344, true, 2.0, true},
                      FamilyCase{"J02_N24_item15_2dims_pfree_coresend", "famj02", 1, 24, 15, 2, false, 43.7376, 212.32985, true, 2.0, true},
                      FamilyCase{"J03_N16_item15_1dim_p2_ladder", "famj03", 1, 16, 15, 1, true, 60.9396, 109.35283, true, 2.0, true},
                      FamilyCase{"J04_N19_item14_2dims_p4_wheel", "famj04", 1, 19, 14, 2, true, 88.4712, 172.07369, true, 4.0, true},
                      FamilyCase{"J05_N16_item14_2dims_pfree_random05_diagonal", "famj05", 1, 16, 14, 2, false, 117.0765, 162.14762, true, 2.0, false},
                      FamilyCase{"J06_N10_item15_1dim_p1_isolatehub", "famj06", 1, 10, 15, 1, true, 21.0167, 53.41280, true, 1.0, true},
                      FamilyCase{"J07_N40_item15_2dims_p15_communities3", "famj07", 1, 40, 15, 2, true, 494.4576, 769.52806, true, 1.5, true},
                      FamilyCase{"J08_N14_item14_1dim_p2_nextrank", "famj08", 1, 14, 14, 1, true, 15.4853, 38.56333, true, 2.0, true},
                      FamilyCase{"J09_N21_item15_3dims_p07_bowtie_diagonal", "famj09", 1, 21, 15, 3, true, 66.1268, 283.39142, true, 0.7, false},
                      FamilyCase{"J10_N8_item15_1dim_p1_wheel", "famj10", 1, 8, 15, 1, true, 16.7732, 37.39290, true, 1.0, true},
                      FamilyCase{"J11_N30_item15_1dim_p07_random05", "famj11", 1, 30, 15, 1, true, 277.9775, 316.07511, true, 0.7, true},
                      FamilyCase{"J12_N12_item14_3dims_p15_coresend_diagonal", "famj12", 1, 12, 14, 3, true, 6.0402, 71.68023, true, 1.5, false},
                      FamilyCase{"K01_N14_item15_2dims_p15_ring", "famk01", 1, 14, 15, 2, true, 61.4800, 108.20769, true, 1.5, true},
                      FamilyCase{"K02_N18_item14_1dim_pfree_tree", "famk02", 1, 18, 14, 1, false, 34.8564, 83.54728, true, 2.0, true},
                      FamilyCase{"K03_N22_item14_2dims_p2_clusters_diagonal", "famk03", 1, 22, 14, 2, true, 90.6218, 306.34417, true, 2.0, false},
                      FamilyCase{"K04_N12_item15_1dim_p08_nested", "famk04", 1, 12, 15, 1, true, 47.1020, 66.99317, true, 0.8, true},
                      FamilyCase{"K05_N16_item14_3dims_p2_popular", "famk05", 1, 16, 14, 3, true, 41.7719, 124.94687, true, 2.0, true},
                      FamilyCase{"K06_N20_item15_2dims_pfree_ladder", "famk06", 1, 20, 15, 2, false, 66.8966, 150.65148, true, 2.0, true},
                      FamilyCase{"K07_N10_item14_1dim_p1_bipartite", "famk07", 1, 10, 14, 1, true, 45.1580, 60.17622, true, 1.0, true},
                      FamilyCase{"K08_N25_item15_2dims_p2_grid", "famk08", 1, 25, 15, 2, true, 94.3827, 167.87822, true, 2.0, true},
                      FamilyCase{"K09_N18_item14_2dims_p3_twolevels_diagonal", "famk09", 1, 18, 14, 2, true, 66.3198, 156.81818, true, 3.0, false},
                      FamilyCase{"K10_N12_item15_1dim_pfree_mutual", "famk10", 1, 12, 15, 1, false, 17.3115, 54.23464, true, 2.0, true},
                      FamilyCase{"K11_N15_item14_2dims_p07_wheel", "famk11", 1, 15, 14, 2, true, 42.3301, 122.11776, true, 0.7, true},
                      FamilyCase{"K12_N20_item15_1dim_p2_nextrank", "famk12", 1, 20, 15, 1, true, 35.7619, 59.72741, true, 2.0, true},
                      FamilyCase{"X01_N24_item14_2dims_pfree_circulant", "famx01", 1, 24, 14, 2, false, 232.2708, 316.82840, true, 2.0, true, nullptr, true},
                      FamilyCase{"X02_N24_item15_2dims_pfree_circulant", "famx02", 1, 24, 15, 2, false, 246.0407, 316.82840, true, 2.0, true, nullptr, true},
                      FamilyCase{"X03_N14_item14_1dim_p1_ranking", "famx03", 1, 14, 14, 1, true, 34.2021, 102.89065, true, 1.0, true},
                      FamilyCase{"X04_N14_item15_1dim_p2_anchor", "famx04", 1, 14, 15, 1, true, 25.8134, 109.78795, true, 2.0, true},
                      FamilyCase{"X05_N14_item15_1dim_p2_anchorrenumbered", "famx05", 1, 14, 15, 1, true, 25.7522, 109.78795, true, 2.0, true},
                      FamilyCase{"X06_N14_item14_1dim_p2_nextrank", "famx06", 1, 14, 14, 1, true, 20.0257, 54.17782, true, 2.0, true},
                      FamilyCase{"L01_N14_item15_2dims_p2_twostars", "faml01", 1, 14, 15, 2, true, 39.1065, 81.28279, true, 2.0, true},
                      FamilyCase{"L02_N12_item14_1dim_pfree_nearbipartite", "faml02", 1, 12, 14, 1, false, 72.9813, 88.66033, true, 2.0, true},
                      FamilyCase{"L03_N16_item15_2dims_p1_trilattice", "faml03", 1, 16, 15, 2, true, 73.3917, 133.50438, true, 1.0, true},
                      FamilyCase{"L04_N15_item14_2dims_p2_isolatescore", "faml04", 1, 15, 14, 2, true, 14.3861, 121.50057, true, 2.0, true},
                      FamilyCase{"L05_N18_item15_1dim_pfree_club5", "faml05", 1, 18, 15, 1, false, 75.6410, 127.29766, true, 2.0, true},
                      FamilyCase{"L06_N13_item14_1dim_p15_orderreversals", "faml06", 1, 13, 14, 1, true, 40.8159, 105.72504, true, 1.5, true},
                      FamilyCase{"L07_N20_item15_2dims_pfree_twocycles", "faml07", 1, 20, 15, 2, false, 68.4729, 139.70744, true, 2.0, true},
                      FamilyCase{"L08_N12_item14_2dims_p2_regular", "faml08", 1, 12, 14, 2, true, 54.6843, 86.52359, true, 2.0, true},
                      FamilyCase{"L09_N14_item15_2dims_p2_twostars_renumbered", "faml09", 1, 14, 15, 2, true, 42.4063, 81.28279, true, 2.0, true},
                      FamilyCase{"L10_N12_item14_1dim_pfree_nearbipartite_renumbered", "faml10", 1, 12, 14, 1, false, 73.2614, 88.66033, true, 2.0, true},
                      FamilyCase{"L11_N16_item15_2dims_p1_trilattice_renumbered", "faml11", 1, 16, 15, 2, true, 69.1874, 133.50438, true, 1.0, true},
                      FamilyCase{"L12_N15_item14_2dims_p2_isolatescore_renumbered", "faml12", 1, 15, 14, 2, true, 14.6744, 121.50057, true, 2.0, true},
                      FamilyCase{"L13_N18_item15_1dim_pfree_club5_renumbered", "faml13", 1, 18, 15, 1, false, 73.0362, 127.29766, true, 2.0, true},
                      FamilyCase{"L14_N13_item14_1dim_p15_orderreversals_renumbered", "faml14", 1, 13, 14, 1, true, 43.2557, 105.72504, true, 1.5, true},
                      FamilyCase{"L15_N20_item15_2dims_pfree_twocycles_renumbered", "faml15", 1, 20, 15, 2, false, 66.7561, 139.70744, true, 2.0, true},
                      FamilyCase{"L16_N12_item14_2dims_p2_regular_renumbered", "faml16", 1, 12, 14, 2, true, 54.4256, 86.52359, true, 2.0, true},
                      FamilyCase{"M01_N14_item15_2dims_pfree_clustersmissing_diagonal", "famm01", 1, 14, 15, 2, false, 21.8069, 86.60848, true, 2.0, false},
                      FamilyCase{"M02_N10_item14_2dims_p2_blocks_diagonal", "famm02", 1, 10, 14, 2, true, 10.1951, 51.15210, true, 2.0, false}),
    [](const ::testing::TestParamInfo<FamilyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kebo::testing
