// Shared pieces of the variable-creation tests: the fixture of two groups of
// 3 and 4 persons, and a host that records what a run asks and says.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "create/findname.h"
#include "create/machine.h"
#include "data/dyadstore.h"
#include "kebo_limits.h"
#include "options.h"

namespace kebo::testing {

constexpr double MISS = -99.0;

// The fixture's matrices, ego in the rows; the diagonal is never stored.
// Group 1 has persons 1-3, group 2 persons 4-7. X has one missing value, in
// group 2 from its third person to its fourth. AGE is a person's value.
inline const std::vector<std::vector<double>> X1 = {{0, 1, 2}, {3, 0, 4}, {5, 6, 0}};
inline const std::vector<std::vector<double>> X2 = {{0, 3, 1, 4}, {1, 0, 5, 9}, {2, 6, 0, MISS}, {5, 3, 5, 0}};
inline const std::vector<std::vector<double>> Y1 = {{0, 2, 0}, {1, 0, 3}, {1, 2, 0}};
inline const std::vector<std::vector<double>> Y2 = {{0, 1, 0, 2}, {3, 0, 1, 1}, {0, 2, 0, 4}, {1, 1, 2, 0}};
inline const std::vector<double> AGE1 = {30, 25, 41};
inline const std::vector<double> AGE2 = {50, 22, 35, 35};

// The fixture as a data file.
inline const std::string FIXTURE_FILE =
    "$NVAR:  3\n"
    "Group Ego Alter X Y AGE\n"
    "1 1 2 1 2 30\n1 1 3 2 0 30\n1 2 1 3 1 25\n1 2 3 4 3 25\n1 3 1 5 1 41\n1 3 2 6 2 41\n"
    "2 4 5 3 1 50\n2 4 6 1 0 50\n2 4 7 4 2 50\n2 5 4 1 3 22\n2 5 6 5 1 22\n2 5 7 9 1 22\n"
    "2 6 4 2 0 35\n2 6 5 6 2 35\n2 6 7 -99 4 35\n2 7 4 5 1 35\n2 7 5 3 1 35\n2 7 6 5 2 35\n";

// Fills the stores with the fixture: 18 records, variables X, Y and AGE.
inline void fill_fixture() {
  DYADSTOR.reset();
  DATAOPTS.reset();
  DATASET.reset();
  reset_all_options();
  FINDMEM.reset();
  DyadStor& st = DYADSTOR;
  int d = 0;
  auto group = [&](int g, int first_id, const std::vector<std::vector<double>>& x,
                   const std::vector<std::vector<double>>& y, const std::vector<double>& age) {
    const int n = static_cast<int>(age.size());
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        if (i == j) continue;
        ++d;
        const std::size_t k = static_cast<std::size_t>(d);
        st.COMID[k] = g;
        st.EGO[k] = first_id + i;
        st.ALTER[k] = first_id + j;
        st.VARS(1, d) = x[i][j];
        st.VARS(2, d) = y[i][j];
        st.VARS(3, d) = age[i];
      }
    }
    st.COMTOT[static_cast<std::size_t>(g)] = n;
    DATASET.GROUPIN[static_cast<std::size_t>(g)] = true;
  };
  group(1, 1, X1, Y1, AGE1);
  group(2, 4, X2, Y2, AGE2);
  st.NDYADS = d;
  st.NGROUPS = 2;
  st.NVARS = 3;
  const char* names[] = {"X", "Y", "AGE"};
  for (int v = 1; v <= 3; ++v) {
    st.CAPSNAME[static_cast<std::size_t>(v)] = names[v - 1];
    DATASET.VARNAME[static_cast<std::size_t>(v)] = names[v - 1];
  }
  DATASET.HAVENAMES = true;
}

// The values of variable v on the records of group g (1 or 2) as a matrix,
// the diagonal 0.
inline std::vector<std::vector<double>> group_values(int v, int g) {
  const int n = g == 1 ? 3 : 4;
  int d = g == 1 ? 0 : 6;
  std::vector<std::vector<double>> m(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n)));
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      if (i != j) m[i][j] = DYADSTOR.VARS(v, ++d);
    }
  }
  return m;
}

// The top n by n block of stack matrix k.
inline std::vector<std::vector<double>> stack_matrix(StackMachine& M, int k, int n) {
  std::vector<std::vector<double>> m(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n)));
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) m[i][j] = M.view(k)(i + 1, j + 1);
  }
  return m;
}

// A host that looks names up exactly (first word, case-blind), serves one
// menu, and records messages ("#164" for numbered ones, the text otherwise)
// and the trace.
class RecordingHost : public RunHost {
 public:
  MenuTables menu;
  bool menu_missing = false;
  int menu_reads = 0;
  std::vector<std::string> said;
  std::vector<std::string> trace;

  bool find_name(std::string& NAME, std::span<const std::string> LIST, int N, int& ICHOICE) override {
    std::string word = NAME.substr(0, NAME.find(' '));
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (word.size() > 8) {
      said.push_back("#163");
      return true;
    }
    for (int i = 0; i < N; ++i) {
      std::string entry = LIST[static_cast<std::size_t>(i)];
      entry = entry.substr(0, entry.find(' '));
      if (entry == word) {
        ICHOICE = i + 1;
        return false;
      }
    }
    said.push_back("#164");
    return true;
  }
  bool read_menu(MenuTables& MENU) override {
    ++menu_reads;
    if (menu_missing) {
      said.push_back("#177");
      return true;
    }
    MENU = menu;
    return false;
  }
  void message(const RunMessage& m) override {
    std::string s = m.number ? "#" + std::to_string(m.number) : m.text;
    if (m.buzz == RunMessage::Buzz::BEFORE) s = "buzz " + s;
    if (m.buzz == RunMessage::Buzz::AFTER) s += " buzz";
    said.push_back(s);
  }
  void trace_command(char c) override { trace.push_back(std::string(1, c)); }
  void trace_stack(StackMachine& M, int) override { trace.push_back("stack " + std::to_string(M.NSTACK)); }
};

// A menu of effects: each entry a name and a program.
inline MenuTables menu_of(const std::vector<std::pair<std::string, std::string>>& entries) {
  MenuTables t;
  int i = 0;
  for (const auto& [name, prog] : entries) {
    ++i;
    std::string n = name, p = prog;
    n.resize(8, ' ');
    p.resize(255, ' ');
    t.PNAME[static_cast<std::size_t>(i)] = n;
    std::string caps = n;
    for (char& c : caps) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    t.CAPSMENU[static_cast<std::size_t>(i)] = caps;
    t.PPROG[static_cast<std::size_t>(i)] = p;
    t.PLABEL[static_cast<std::size_t>(i)] = std::string(45, ' ');
  }
  t.NMENU = i;
  return t;
}

}  // namespace kebo::testing

namespace kebo::testing {

// One run of PROG on group g of the fixture (the loader's cursor set to it).
struct OneRun {
  std::string prog;
  bool ierr = false;
  bool zeromiss = false;
};
inline OneRun run_on_group(StackMachine& M, RecordingHost& host, const std::string& prog, int g, bool zeromiss = false,
                           bool debug = false, const std::string& basename = "--------") {
  DATAOPTS.FIRSTDY = g == 1 ? 1 : 7;
  DATAOPTS.LASTDY = g == 1 ? 6 : 18;
  RunInput in;
  in.CAPSNAME = std::span<const std::string>(DYADSTOR.CAPSNAME.data() + 1, static_cast<std::size_t>(DYADSTOR.NVARS));
  in.NVARS = DYADSTOR.NVARS;
  in.NPERS = g == 1 ? 3 : 4;
  in.BASENAME = basename;
  in.DEBUG = debug;
  in.MISSVAL = MISS;
  in.IGROUP = g;
  OneRun r{prog, false, zeromiss};
  run_program(r.prog, r.ierr, in, r.zeromiss, M, host);
  return r;
}

}  // namespace kebo::testing
