#include "network/netfiles.h"

#include <algorithm>
#include <cmath>

#include "matrix/view.h"

namespace kebo {

GroupFileNames group_file_names(std::string_view WORD, int G) {
  GroupFileNames names;
  names.group_text = std::to_string(G);
  const std::string stem = std::string(WORD) + names.group_text;
  names.raw = stem + ".dat";
  names.dl = stem + ".dl";
  names.kp = stem + ".kp";
  names.title = ("G" + names.group_text + ": " + std::string(WORD)).substr(0, 12);
  return names;
}

std::string not_written_over_line(std::string_view NAME, bool FOLDER) {
  const std::string name(NAME);
  if (FOLDER) return name + " is a folder, so no file of that name can be written.";
  return name + " is there already and was not made in this run, so it is not written over.";
}

std::vector<std::string> node_labels(const int* EGO, const int* ALTER, int FIRSTDY, int N) {
  std::vector<std::string> labels;
  if (N < 1) return labels;
  labels.reserve(N);
  auto label = [](int person) {
    std::string l = "P";
    l += std::to_string(person);
    return l;
  };
  labels.push_back(label(EGO[FIRSTDY]));
  for (int k = 1; k <= N - 1; ++k) labels.push_back(label(ALTER[FIRSTDY + k - 1]));
  return labels;
}

int net_field_width(int LARGEST) {
  // Below 90 the fields are (LARGEST div 10) + 1 wide, at most 9 columns.
  // From 90 on that rule would make a file grow with the size of one value
  // (10 columns a cell for 90, a hundred million for 10^9), so the field
  // starts at one column and `written_field_width` widens it to the digits
  // and sign of the widest value.
  constexpr int WIDEST_BY_VALUE = 89;
  return LARGEST <= WIDEST_BY_VALUE ? LARGEST / 10 + 1 : 1;
}

int written_field_width(const int* OUTMAT, int LD, int N, int WIDTH) {
  if (N < 1) return WIDTH;
  MatrixView<const int> m(OUTMAT, LD, N, N);
  int w = WIDTH;
  for (int j = 1; j <= N; ++j)
    for (int i = 1; i <= N; ++i) w = std::max(w, static_cast<int>(std::to_string(m(i, j)).size()));
  return w;
}

int write_net_rows(std::ostream& out, const int* OUTMAT, int LD, int N, int W, int MISSING) {
  if (N < 1) return 0;
  MatrixView<const int> m(OUTMAT, LD, N, N);
  int missing = 0;
  for (int i = 1; i <= N; ++i) {
    std::string line;
    for (int j = 1; j <= N; ++j) {
      const std::string v = std::to_string(m(i, j));
      if (static_cast<int>(v.size()) < W) line.append(W - v.size(), ' ');
      line += v;
      line += ' ';
      if (i != j && m(i, j) == MISSING) ++missing;
    }
    out << line << '\n';
  }
  return missing;
}

int fraction_cells(const double* MAT, int LD, int N, double MISSVAL) {
  if (N < 1) return 0;
  MatrixView<const double> m(MAT, LD, N, N);
  int cells = 0;
  for (int j = 1; j <= N; ++j)
    for (int i = 1; i <= N; ++i)
      if (i != j && m(i, j) != MISSVAL && m(i, j) != std::trunc(m(i, j))) ++cells;
  return cells;
}

std::string fraction_line(int G, int CELLS, std::string_view FILE) {
  return "Group " + std::to_string(G) + ": " + std::to_string(CELLS) +
         " cell(s) with a fraction written as their whole part in " + std::string(FILE);
}

void write_dl_header(std::ostream& out, int N, const std::vector<std::string>& LABELS) {
  // N right-aligned in the header's columns 6 and 7, or in the digits it needs.
  std::string count = std::to_string(N);
  if (count.size() < 2) count.insert(0, 2 - count.size(), ' ');
  out << " dl n=" << count << '\n';
  out << " format=fullmatrix\n";
  out << " labels:\n";
  std::string line;
  int p = 1;
  for (std::size_t k = 0; k < LABELS.size(); ++k) {
    if (!line.empty()) line += ' ';
    line += LABELS[k];
    p += static_cast<int>(LABELS[k].size()) + 1;
    if (k > 0 && p >= 71) {
      out << ' ' << line << '\n';
      line.clear();
      p = 1;
    }
  }
  if (!line.empty()) out << ' ' << line << '\n';
  out << " data:\n";
}

}  // namespace kebo
