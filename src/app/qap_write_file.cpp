/*
 * Writes the design matrix as text, one formatted record per row, through a callback handed to
 * write_result_file. The layout is built once from NCOL, and one row buffer is refilled for each
 * record.
 */
#include "app/qap_write_file.h"

#include <vector>

#include "data/logfile.h"
#include "data/result_file.h"
#include "platform/edit_list.h"
#include "platform/files/files.h"
#include "platform/text_tokens.h"

namespace kebo {

std::string write_model_format(int NCOL) {
  std::string fmt = "(   (F15.5,1x))";
  // Overwrites the three blanks after the parenthesis: 7 columns give "(  7(F15.5,1x))".
  fmt.replace(1, 3, format_I(NCOL, 3));
  return fmt;
}

bool write_model_file(std::string_view DVNAME, const double* X, int LDX, int NOBS, int NCOL, std::string& FILENAME) {
  FILENAME = output_file_name(safe_file_part(trimmed(DVNAME)), "dat", clock_now());
  const std::string fmt = write_model_format(NCOL);
  std::vector<EditValue> row(static_cast<std::size_t>(std::max(NCOL, 0)), EditValue(0.0));
  auto write = [&](std::ostream& unit) {
    for (int i = 1; i <= NOBS; ++i) {
      for (int j = 1; j <= NCOL; ++j) {
        // X is stored by columns, so a step along the row skips LDX values; the wider type keeps
        // the offset from overflowing int.
        row[static_cast<std::size_t>(j - 1)] = EditValue(X[(i - 1) + static_cast<std::ptrdiff_t>(j - 1) * LDX]);
      }
      // The 1x after the last value positions nothing: a record ends with its
      // last value, as formatted output has always written it.
      for (std::string line : edit(fmt, row).lines) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        unit << line << '\n';
      }
    }
  };
  return write_result_file(FILENAME, write, "Design", count_of(std::max(NOBS, 0), "row", "rows"));
}

}  // namespace kebo
