// A study larger than the store (15000 records) and than the 25 001
// records a data file's table keeps at once, whose group 1 has a late
// answer as the file's last line: group 1 of persons 1-4 short of 4 -> 3,
// groups 2 to 36 of 30 persons (100g+1 to 100g+30, 870 records each), then
// group 1's 4 -> 3 (record 30 462). Each record's values are VALUES, on the
// record's line or, with TWO_LINES, on a line of their own. The records
// only: a count line goes before them.
#pragma once

#include <string>

namespace kebo::testing {

inline std::string late_answer_study(const std::string& VALUES, bool TWO_LINES = false) {
  std::string text;
  auto record = [&](int g, int e, int a) {
    text += std::to_string(g) + " " + std::to_string(e) + " " + std::to_string(a) + (TWO_LINES ? "\n" : " ") + VALUES +
            "\n";
  };
  for (int e = 1; e <= 4; ++e)
    for (int a = 1; a <= 4; ++a)
      if (a != e && !(e == 4 && a == 3)) record(1, e, a);
  for (int g = 2; g <= 36; ++g)
    for (int e = 1; e <= 30; ++e)
      for (int a = 1; a <= 30; ++a)
        if (a != e) record(g, 100 * g + e, 100 * g + a);
  record(1, 4, 3);
  return text;
}

}  // namespace kebo::testing
